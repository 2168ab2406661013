// Jumps, counting loops, sub-routines, calls and the list instructions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/vm_core/vm_fixture.h"

namespace {

using vmtest::Item;
using vmtest::Vm;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Each row: a one-instruction test that either jumps to "yes" or falls
// through to "no"; i:0/i:1 and f:0/f:1 hold the operands.
TEST(Jumps, ConditionsTable) {
  struct Row {
    const char* ins;
    int32_t i0, i1;
    float f0, f1, f2;
    bool jumps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {"OP_JUMPZ i:0 @yes", 0, 0, 0, 0, 0, true},
      {"OP_JUMPZ i:0 @yes", -1, 0, 0, 0, 0, false},
      {"OP_JUMPZ f:0 @yes", 0, 0, 0.5f, 0, 0, true},  // 0.5 truncates to 0
      {"OP_JUMPZ2 f:0 @yes", 0, 0, -0.9f, 0, 0, true},
      {"OP_JUMPZ2 f:0 @yes", 0, 0, 1.0f, 0, 0, false},
      {"OP_IFNOT f:0 @yes", 0, 0, 0.5f, 0, 0, false},  // exact test
      {"OP_IFNOT f:0 @yes", 0, 0, -0.0f, 0, 0, true},
      {"OP_IFNOT i:0 @yes", 0, 0, 0, 0, 0, true},
      {"OP_IFNOT i:0 @yes", 3, 0, 0, 0, 0, false},
      {"OP_JUMP_IF_GRT i:0 f:0 @yes", 3, 0, 2.5f, 0, 0, true},
      {"OP_JUMP_IF_GRT i:0 f:0 @yes", 2, 0, 2.5f, 0, 0, false},
      {"OP_JUMP_IF_GRT i:0 i:1 @yes", 16777217, 16777216, 0, 0, 0, false},  // single precision
      {"OP_JUMP_IF_LOW f:0 f:1 @yes", 0, 0, -1.0f, 0.0f, 0, true},
      {"OP_JUMP_IF_LOW f:0 f:1 @yes", 0, 0, nan, 0.0f, 0, false},
      {"OP_JUMP_IF_NOTNEG f:0 f:1 @yes", 0, 0, -0.0f, -5.0f, 0, true},
      {"OP_JUMP_IF_NOTNEG f:0 f:1 @yes", 0, 0, -0.5f, 5.0f, 0, false},  // B is not used
      {"OP_JUMP_IF_NOTNEG i:0 f:1 @yes", 0, 0, 0, -5.0f, 0, true},
      // step, counter, limit
      {"OP_JUMP_IF_PAST f:0 f:1 f:2 @yes", 0, 0, 1.0f, 5.0f, 4.0f, true},
      {"OP_JUMP_IF_PAST f:0 f:1 f:2 @yes", 0, 0, 0.0f, 4.0f, 4.0f, false},
      {"OP_JUMP_IF_PAST f:0 f:1 f:2 @yes", 0, 0, -1.0f, 3.0f, 4.0f, true},
      {"OP_JUMP_IF_PAST f:0 f:1 f:2 @yes", 0, 0, -1.0f, 5.0f, 4.0f, false},
      {"OP_JUMP_IF_PAST f:0 f:1 f:2 @yes", 0, 0, nan, 5.0f, 4.0f, false},
      {"OP_JUMP_IF_PAST i:0 i:1 f:2 @yes", -2, 3, 0, 0, 3.5f, true},
  };
  for (const Row& r : rows) {
    Vm vm(std::string(r.ins) + "\nno: .word 0\nyes: .word 0\n");
    vm.I(0) = r.i0;
    vm.I(1) = r.i1;
    vm.F(0) = r.f0;
    vm.F(1) = r.f1;
    vm.F(2) = r.f2;
    EXPECT_EQ(vm.Run(10), vm.At(r.jumps ? "yes" : "no")) << r.ins << " " << r.i0 << " " << r.f0;
  }
}

TEST(Jumps, OnJumpPicksTargetByIndex) {
  const char* text =
      "OP_ON_JUMP i:0 3 @t0 @t1 @t2\n"
      "none: .word 0\n t0: .word 0\n t1: .word 0\n t2: .word 0\n";
  const struct {
    int32_t v;
    const char* at;
  } rows[] = {{0, "t0"}, {1, "t1"}, {2, "t2"}, {3, "none"}, {-1, "none"}, {INT32_MIN, "none"}};
  for (const auto& r : rows) {
    Vm vm(text);
    vm.I(0) = r.v;
    EXPECT_EQ(vm.Run(10), vm.At(r.at)) << r.v;
  }
  // A float index is truncated; a count of 0 or below skips only itself.
  Vm vf("OP_ON_JUMP f:0 3 @t0 @t0 @t0\nnone: .word 0\nt0: .word 0\n");
  vf.F(0) = 1.9f;
  EXPECT_EQ(vf.Run(10), vf.At("t0"));
  for (const char* n : {"0", "-4"}) {
    Vm z(std::string("OP_ON_JUMP i:0 ") + n + "\nnext: .word 0\n");
    EXPECT_EQ(z.Run(10), z.At("next")) << n;
  }
}

TEST(CountingLoop, IntegerLoopEndsAtItsLastValue) {
  Vm vm(
      "      OP_MOVE i:0 i:5\n"        // counter = 1
      "loop: OP_ADD_INT 1 0 1\n"       // sum += counter
      "      OP_NEXT i:0 i:6 @loop\n"  // to 10
      "      .word 0\n");
  vm.I(5) = 1;
  vm.I(6) = 10;
  vm.Run(1000);
  EXPECT_EQ(vm.I(0), 10);
  EXPECT_EQ(vm.I(1), 55);
  EXPECT_EQ(vm.Cycles(), 10);
}

TEST(CountingLoop, NextStepCases) {
  // Integer counter equal to its limit: falls through, counter unchanged.
  Vm eq("OP_NEXT i:0 f:0 @back\nafter: .word 0\nback: .word 0\n");
  eq.I(0) = 4;
  eq.F(0) = 4.9f;  // float limit truncated to 4
  EXPECT_EQ(eq.Run(5), eq.At("after"));
  EXPECT_EQ(eq.I(0), 4);

  // Limit 2147483647: the counter wraps, so the loop never ends.
  Vm wrap("loop: OP_NEXT i:0 i:1 @loop\n.word 0\n");
  wrap.I(0) = kMax - 1;
  wrap.I(1) = kMax;
  EXPECT_EQ(wrap.Run(3), 0);
  EXPECT_EQ(wrap.I(0), INT32_MIN + 1);
  EXPECT_EQ(wrap.State(), VM_STATE_BUDGET);

  // Float counter: stores counter + 1.0 and lands one word past the target.
  Vm fl("OP_NEXT f:0 f:1 @t\nafter: .word 0\nt: .word 0 0\n");
  fl.F(0) = 1.0f;
  fl.F(1) = 3.0f;
  EXPECT_EQ(fl.Run(1), fl.At("t") + 1);
  EXPECT_EQ(fl.F(0), 2.0f);
  fl.F(0) = 2.5f;  // 3.5 > 3.0: falls through unchanged
  EXPECT_EQ(fl.Run(1), fl.At("after"));
  EXPECT_EQ(fl.F(0), 2.5f);
  fl.F(0) = 2.0f;  // integer limit converted: 3.0 <= 3
  fl.I(1) = 3;
  Vm fi("OP_NEXT f:0 i:1 @t\nafter: .word 0\nt: .word 0 0\n");
  fi.F(0) = 2.0f;
  fi.I(1) = 3;
  EXPECT_EQ(fi.Run(1), fi.At("t") + 1);
  EXPECT_EQ(fi.F(0), 3.0f);
}

// A float FOR loop written the way a compiler lays it out: the target word
// before the body, which the float step skips.
TEST(CountingLoop, FloatLoopSumsItsBody) {
  Vm vm(
      "      OP_MOVE f:0 f:5\n"
      "top:  .word 0\n"  // never executed by the float step
      "      OP_ADD f:1 f:1 f:0\n"
      "      OP_NEXT f:0 f:6 @top\n"
      "      .word 0\n");
  vm.F(5) = 0.5f;
  vm.F(6) = 4.0f;
  const int32_t start = vm.At("top") + 1;
  VM_Execute(vm.p(), 0, 1);  // the move only: hand back at "top"
  EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
  vm.Run(100, start);
  EXPECT_EQ(vm.F(0), 3.5f);
  EXPECT_EQ(vm.F(1), 0.5f + 1.5f + 2.5f + 3.5f);
}

TEST(SubRoutines, GosubPushesTheReturnAndReturnPopsIt) {
  Vm vm(
      "      OP_GOSUB @sub\n"
      "back: OP_GOSUB @sub\n"
      "      .word 0\n"
      "sub:  OP_INC i:0\n"
      "      OP_RETURN\n");
  // Stop inside the first call to see the pushed return position.
  const int32_t inside = vm.Run(2);
  EXPECT_EQ(inside, vm.At("sub") + 3);
  EXPECT_EQ(vm.Stack(), (std::vector<Item>{{VM_ITEM_ADDRESS, vm.At("back")}}));
  EXPECT_EQ(vm.Run(1, inside), vm.At("back"));
  EXPECT_EQ(vm.Run(100, vm.At("back")), vm.At("back") + 2);
  EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
  EXPECT_EQ(vm.I(0), 2);
  EXPECT_TRUE(vm.Stack().empty());
}

// A return with no usable return position on top hands back at the return,
// with the stack untouched.
TEST(SubRoutines, ReturnWithoutAnAddressHandsBackSafely) {
  for (const char* ret : {"OP_RETURN", "OP_CALL_RETURN i:0"}) {
    // 0 empty, 1 an integer on top, 2 a position outside the code, 3 (calls
    // only) a count with no return position below it
    for (int variant = 0; variant < 4; ++variant) {
      if (variant == 3 && std::string(ret) == "OP_RETURN") continue;
      Vm vm(std::string("OP_INC i:1\nret: ") + ret + "\n.word 0\n");
      if (variant == 1) VM_Stack_Push_Variable(vm.p(), VM_TAG_INT, 1);
      if (variant == 2) VM_Stack_Push_Address(vm.p(), 1000000);
      if (variant == 3) {
        VM_Stack_Push_Variable(vm.p(), VM_TAG_INT, 1);
        VM_Stack_Push_Address(vm.p(), 0);
      }
      if (variant == 2 && std::string(ret) != "OP_RETURN") VM_Stack_Push_Address(vm.p(), 0);
      const std::vector<Item> before = vm.Stack();
      EXPECT_EQ(vm.Run(10), vm.At("ret")) << ret << " variant " << variant;
      EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
      EXPECT_EQ(vm.Cycles(), 1);
      EXPECT_EQ(vm.Stack(), before);
    }
  }
}

TEST(SubRoutines, CallsThatCannotPushTheirReturnHandBack) {
  Vm g("OP_INC i:0\ncall: OP_GOSUB @sub\n.word 0\nsub: OP_RETURN\n", 2);
  VM_Stack_Push_Address(g.p(), 5);
  VM_Stack_Push_Address(g.p(), 6);
  EXPECT_EQ(g.Run(10), g.At("call"));
  EXPECT_EQ(g.State(), VM_STATE_HANDBACK);
  EXPECT_EQ(g.Stack().size(), 2u);

  // OP_CALL needs room for the two bookkeeping items and every argument.
  Vm c("call: OP_CALL 2 0 i:0 i:1 @fn\n.word 0\nfn: .word 0\n", 4);
  VM_Stack_Push_Address(c.p(), 9);
  EXPECT_EQ(c.Run(10), c.At("call"));
  EXPECT_EQ(c.State(), VM_STATE_HANDBACK);
  EXPECT_EQ(c.Stack(), (std::vector<Item>{{VM_ITEM_ADDRESS, 9}}));
  VM_Stack_Pop_Addr(c.p());
  EXPECT_EQ(c.Run(10), c.At("fn"));
  EXPECT_EQ(c.Stack().size(), 4u);

  // An argument count near 2^31 leaves no room either (and must not wrap
  // the room test into a pass).
  Vm huge("call: OP_CALL 0 0 @fn\n.word 0\nfn: .word 0\n", 4);
  VM_PokeProgramMemory(huge.p(), huge.At("call") + 1, INT32_MAX);
  EXPECT_EQ(huge.Run(10), huge.At("call"));
  EXPECT_EQ(huge.State(), VM_STATE_HANDBACK);
  EXPECT_TRUE(huge.Stack().empty());
}

// Two arguments, one result: the callee takes its arguments with
// OP_POP_LIST (its first variable receives the last argument) and returns
// one value; the caller pops it.
TEST(Calls, TwoArgumentsOneResult) {
  Vm vm(
      "       OP_CALL 2 1 i:0 f:1 @fn\n"
      "after: OP_POP_LIST 1 f:2\n"
      "       .word 0\n"
      "fn:    OP_POP_LIST 2 f:5 i:6\n"  // f:5 <- last argument, i:6 <- first
      "       OP_SUB f:7 f:5 i:6\n"
      "       OP_CALL_RETURN f:7\n");
  vm.I(0) = 10;
  vm.F(1) = 2.75f;  // crosses as 2
  // Stop at the callee's entry to see the bookkeeping.
  EXPECT_EQ(vm.Run(1), vm.At("fn"));
  EXPECT_EQ(vm.Stack(), (std::vector<Item>{{VM_ITEM_ADDRESS, vm.At("after")},
                                           {VM_ITEM_ADDRESS, 1},
                                           {VM_ITEM_INT, 10},
                                           {VM_ITEM_FLOAT, 2}}));
  // Run to the return, then one more instruction: back at "after" with
  // the result alone on the stack.
  EXPECT_EQ(vm.Run(2, vm.At("fn")), vm.At("after"));
  EXPECT_EQ(vm.Stack(), (std::vector<Item>{{VM_ITEM_FLOAT, -8}}));
  vm.Run(10, vm.At("after"));
  EXPECT_EQ(vm.F(2), -8.0f);
  EXPECT_TRUE(vm.Stack().empty());
  EXPECT_EQ(vm.I(6), 10);
  EXPECT_EQ(vm.F(5), 2.0f);
}

TEST(Calls, NestedCallsUnwindInOrder) {
  // fact(n) = n <= 1 ? 1 : n * fact(n - 1), recursively, with the locals
  // saved around the inner call.
  Vm vm(
      "       OP_CALL 1 1 i:0 @fact\n"
      "       OP_POP_LIST 1 i:1\n"
      "       .word 0\n"
      "fact:  OP_POP_LIST 1 i:2\n"
      "       OP_CMP_LOWE i:3 i:2 i:9\n"  // i:9 = 1
      "       OP_JUMPZ i:3 @rec\n"
      "       OP_CALL_RETURN i:9\n"
      "rec:   OP_SAVE_LIST @locals\n"
      "       OP_SUB_INT 2 9 4\n"
      "       OP_CALL 1 1 i:4 @fact\n"
      "       OP_POP_LIST 1 i:5\n"
      "       OP_RESTORE_LIST @locals\n"
      "       OP_MUL_INT 2 5 6\n"
      "       OP_CALL_RETURN i:6\n"
      "locals: .list i:2\n",
      64);
  vm.I(0) = 10;
  vm.I(9) = 1;
  vm.Run(100000);
  EXPECT_EQ(vm.I(1), 3628800);
  EXPECT_TRUE(vm.Stack().empty());
}

TEST(Lists, PopListConvertsByTopKind) {
  struct Row {
    const char* var;
    int32_t kind;  // item pushed by the host (0 = none)
    int32_t value;
    double want;  // the variable afterwards (starts at 7)
    bool popped;
  };
  const Row rows[] = {
      {"i:0", VM_ITEM_INT, -3, -3, true},
      {"i:0", VM_ITEM_FLOAT, 16777217, 16777217, true},
      {"f:0", VM_ITEM_INT, 16777217, 16777216.0, true},
      {"f:0", VM_ITEM_FLOAT, -2, -2.0, true},
      {"i:0", VM_ITEM_ADDRESS, 5, 7, false},
      {"f:0", VM_ITEM_ADDRESS, 5, 7, false},
      {"i:0", 0, 0, 7, false},
      {"h:0", VM_ITEM_INT, 5, 7, false},
      {"h:0", VM_ITEM_OPAQUE, 0, 7, true},
      {"i:0", VM_ITEM_OPAQUE, 0, 7, false},
  };
  for (const Row& r : rows) {
    Vm vm(std::string("OP_POP_LIST 1 ") + r.var + "\n.word 0\n");
    vm.I(0) = 7;
    vm.F(0) = 7.0f;
    if (r.kind) {
      vm.p()->stackItems[0] = VM_StackItem{0, r.kind, r.value};
      vm.p()->stackCount = 1;
    }
    vm.Run(10);
    const double got =
        r.var[0] == 'f' ? static_cast<double>(vm.F(0)) : static_cast<double>(vm.I(0));
    EXPECT_EQ(got, r.want) << r.var << " kind " << r.kind;
    EXPECT_EQ(vm.Stack().empty(), r.popped || !r.kind) << r.var << " kind " << r.kind;
  }
}

TEST(Lists, PushListAndPopListAreInverse) {
  Vm vm(
      "OP_PUSH_LIST 3 i:0 f:0 i:1\n"
      "OP_POP_LIST 3 i:3 f:3 i:2\n"
      "OP_PUSH_LIST 0\n"
      "OP_POP_LIST 0\n"
      ".word 0\n");
  vm.I(0) = 11;
  vm.F(0) = -4.5f;
  vm.I(1) = 13;
  vm.Run(10);
  EXPECT_EQ(vm.I(3), 13);  // the first listed receives the top item
  EXPECT_EQ(vm.F(3), -4.0f);
  EXPECT_EQ(vm.I(2), 11);
  EXPECT_TRUE(vm.Stack().empty());
  EXPECT_EQ(vm.Cycles(), 4);
}

// Pushes of a list onto a stack that fills up: the first items land until
// it is full and the rest are dropped, whether the list is pushed or
// returned as results.
TEST(Lists, PushesStopWhenTheStackIsFull) {
  Vm push("OP_PUSH_LIST 3 i:0 i:1 i:2\n.word 0\n", 3);
  push.I(0) = 10;
  push.I(1) = 11;
  push.I(2) = 12;
  VM_Stack_Push_Address(push.p(), 7);
  push.Run(10);
  EXPECT_EQ(push.Stack(),
            (std::vector<Item>{{VM_ITEM_ADDRESS, 7}, {VM_ITEM_INT, 10}, {VM_ITEM_INT, 11}}));

  // the call's two bookkeeping items leave room for two of three results
  Vm ret(
      "OP_CALL 0 3 @fn\n"
      ".word 0\n"
      "fn: OP_CALL_RETURN i:0 f:0 i:1\n",
      3);
  ret.I(0) = 20;
  ret.F(0) = -2.5f;
  ret.I(1) = 21;
  VM_Stack_Push_Address(ret.p(), 7);
  EXPECT_EQ(ret.Run(10), 4);
  EXPECT_EQ(ret.State(), VM_STATE_HANDBACK);
  EXPECT_EQ(ret.Stack(),
            (std::vector<Item>{{VM_ITEM_ADDRESS, 7}, {VM_ITEM_INT, 20}, {VM_ITEM_FLOAT, -2}}));
}

// Save then restore the same list restores every value (floats by their
// integral part), host-managed entries included, and leaves the stack as
// it was.
TEST(Lists, SaveAndRestoreRoundTrip) {
  Vm vm(
      "OP_SAVE_LIST @l\n"
      "OP_CLEAR_LIST @l\n"
      "cleared: OP_RESTORE_LIST @l\n"
      ".word 0\n"
      "l: .list i:0 f:1 h:2 i:3 f:0\n");
  VM_Stack_Push_Address(vm.p(), 3);
  vm.I(0) = -6;
  vm.F(1) = 9.75f;
  vm.I(3) = kMax;
  vm.F(0) = -1.5f;
  vm.I(2) = 44;  // host-managed entry: neither cleared nor restored
  vm.F(2) = 55.0f;
  EXPECT_EQ(vm.Run(2), vm.At("cleared"));
  EXPECT_EQ(vm.I(0), 0);
  EXPECT_EQ(vm.F(1), 0.0f);
  EXPECT_EQ(vm.I(3), 0);
  EXPECT_EQ(vm.I(2), 44);
  EXPECT_EQ(vm.F(2), 55.0f);
  EXPECT_EQ(vm.Stack().size(), 6u);
  vm.Run(10, vm.At("cleared"));
  EXPECT_EQ(vm.I(0), -6);
  EXPECT_EQ(vm.F(1), 9.0f);
  EXPECT_EQ(vm.I(3), kMax);
  EXPECT_EQ(vm.F(0), -1.0f);
  EXPECT_EQ(vm.Stack(), (std::vector<Item>{{VM_ITEM_ADDRESS, 3}}));
}

// Unbalanced stacks: a restore or pop that finds nothing stores 0 and
// leaves the stack alone; list counts below 1 do nothing.
TEST(Lists, UnbalancedStacksAndEmptyLists) {
  Vm vm(
      "OP_RESTORE_LIST @l\n"
      "OP_POP_INT i:5\n"
      "OP_POP_FLOAT f:5\n"
      "OP_CLEAR_LIST @empty\n"
      "OP_SAVE_LIST @neg\n"
      "OP_RESTORE_LIST @neg\n"
      ".word 0\n"
      "l: .list i:0 f:0\n"
      "empty: .list\n"
      "neg: .word -3 1069 0\n");
  vm.I(0) = 8;
  vm.F(0) = 8.0f;
  vm.I(5) = 8;
  vm.F(5) = 8.0f;
  VM_Stack_Push_Variable(vm.p(), VM_TAG_OPAQUE, 0);
  vm.Run(10);
  EXPECT_EQ(vm.I(0), 0);
  EXPECT_EQ(vm.F(0), 0.0f);
  EXPECT_EQ(vm.I(5), 0);
  EXPECT_EQ(vm.F(5), 0.0f);
  EXPECT_EQ(vm.Stack(), (std::vector<Item>{{VM_ITEM_OPAQUE, 0}}));
  EXPECT_EQ(vm.Cycles(), 6);
}

TEST(Lists, PushAndPopSingleValues) {
  Vm vm(
      "OP_PUSH f:0\n OP_PUSH i:0\n OP_PUSH h:0\n"
      "OP_POP_INT i:1\n"  // placeholder on top: nothing, stores 0
      ".word 0\n");
  vm.F(0) = -7.5f;
  vm.I(0) = 3;
  vm.I(1) = 9;
  vm.Run(10);
  EXPECT_EQ(vm.I(1), 0);
  EXPECT_EQ(vm.Stack(),
            (std::vector<Item>{{VM_ITEM_FLOAT, -7}, {VM_ITEM_INT, 3}, {VM_ITEM_OPAQUE, 0}}));
  Vm pops("OP_POP_INT f:1\n OP_POP_FLOAT i:1\n OP_POP_FLOAT f:2\n .word 0\n");
  VM_Stack_Push_Variable(pops.p(), VM_TAG_FLOAT, 0);  // 0.0 -> float item 0
  pops.F(0) = 0;
  pops.p()->floats[3] = 0;
  VM_Stack_Push_Address(pops.p(), 21);  // POP_INT takes an address too
  pops.p()->stackItems[0].value = -5;
  pops.Run(10);
  EXPECT_EQ(pops.F(1), 21.0f);
  EXPECT_EQ(pops.I(1), -5);
  EXPECT_EQ(pops.F(2), 0.0f);
  EXPECT_TRUE(pops.Stack().empty());
}

}  // namespace
