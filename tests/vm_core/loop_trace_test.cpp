// Counting loops at both levels (the plain loop and the traced one): the
// NaN rule of OP_NEXT, and which loop bodies the trace builder takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/cpu_level.h"
#include "tests/vm_core/vm_fixture.h"
#include "vm/core/trace.h"
#include "vm/memory/cpu.h"

namespace {

using vmtest::TraceLevel;
using vmtest::Vm;

// A float counter or limit that is NaN is never past the limit, so the
// loop stores counter + 1 and jumps back until the budget ends it; an
// integer counter takes a NaN limit as 0. Every row runs the body i:2 += 1
// from `body` under a budget of 1 + 2 * 12 (the jump in, then twelve
// passes of two counted instructions when the loop does not end).
TEST(LoopTrace, NextWithNaNGoesOn) {
  struct Row {
    const char* name;
    const char* next;  // the OP_NEXT line
    float counter, limit;
    int32_t passes;  // i:2 afterwards
    bool ends;       // reaches `after` (a hand-back)
    float counterAfter;
  };
  const Row rows[] = {
      {"NaN limit", "OP_NEXT f:0 f:1 @body-1", 1.0f, NAN, 12, false, 13.0f},
      {"NaN counter", "OP_NEXT f:0 f:1 @body-1", NAN, 5.0f, 12, false, NAN},
      {"NaN both", "OP_NEXT f:0 f:1 @body-1", NAN, NAN, 12, false, NAN},
      {"infinite limit", "OP_NEXT f:0 f:1 @body-1", 1.0f, INFINITY, 12, false, 13.0f},
      {"finite limit ends", "OP_NEXT f:0 f:1 @body-1", 1.0f, 5.0f, 5, true, 5.0f},
      {"-inf limit ends at once", "OP_NEXT f:0 f:1 @body-1", 1.0f, -INFINITY, 1, true, 1.0f},
      {"integer counter, NaN limit is 0", "OP_NEXT i:0 f:1 @body", 0.0f, NAN, 1, true, 0.0f},
      {"integer counter below NaN's 0", "OP_NEXT i:0 f:1 @body", -9.0f, NAN, 10, true, 0.0f},
  };
  for (const bool traces : {false, true}) {
    const ov_test::CpuScope level(ovm::Cpu(), TraceLevel(traces));
    for (const Row& r : rows) {
      const std::string where = std::string(r.name) + (traces ? " (traced)" : " (plain)");
      Vm vm(std::string("       OP_GOTO @body\n"
                        "body:  OP_INC i:2\n       ") +
            r.next + "\nafter: .word 0\n");
      vm.F(0) = r.counter;
      vm.I(0) = std::isnan(r.counter) ? 0 : static_cast<int32_t>(r.counter);
      vm.F(1) = r.limit;
      const int32_t end = vm.Run(1 + 2 * 12);
      EXPECT_EQ(vm.I(2), r.passes) << where;
      if (r.ends) {
        EXPECT_EQ(end, vm.At("after")) << where;
        EXPECT_EQ(vm.State(), VM_STATE_HANDBACK) << where;
      } else {
        EXPECT_EQ(end, vm.At("body")) << where;
        EXPECT_EQ(vm.State(), VM_STATE_BUDGET) << where;
        EXPECT_EQ(vm.Cycles(), 1 + 2 * 12) << where;
      }
      if (std::isnan(r.counterAfter))
        EXPECT_TRUE(std::isnan(vm.F(0))) << where;
      else if (r.next[8] == 'f')
        EXPECT_EQ(vm.F(0), r.counterAfter) << where;
      else
        EXPECT_EQ(vm.I(0), 0) << where;
    }
  }
}

// Comparisons inside a loop body compare at single precision, whichever
// tables the operands come from: integers that differ only beyond 24 bits
// are equal. Each row is checked at both levels against the relation on
// the single-precision values.
TEST(LoopTrace, ComparisonsInLoopBodiesKeepSinglePrecision) {
  struct Pair {
    int32_t a, b;
  };
  const Pair pairs[] = {{16777217, 16777216},
                        {INT32_MAX, INT32_MAX - 1},
                        {-16777217, -16777216},
                        {3, 2},
                        {2, 3},
                        {-5, -5}};
  const char* ops[] = {"OP_CMP_EQUAL", "OP_CMP_NOTEQUAL", "OP_CMP_LOW",
                       "OP_CMP_GRT",   "OP_CMP_LOWE",     "OP_CMP_GRTE"};
  const char* operands[] = {"i:2 i:3", "i:2 f:3", "f:2 i:3", "f:2 f:3"};
  const auto holds = [](int k, float x, float y) {
    const bool r[] = {x == y, x != y, x<y, x> y, x <= y, x >= y};
    return r[k] ? 1 : 0;
  };
  for (const bool traces : {false, true}) {
    const ov_test::CpuScope level(ovm::Cpu(), TraceLevel(traces));
    for (int k = 0; k < 6; ++k) {
      for (const char* ab : operands) {
        Vm vm(std::string("body: ") + ops[k] + " i:4 " + ab +
              "\n OP_NEXT i:0 i:1 @body\n.word 0\n");
        for (const Pair& pr : pairs) {
          vm.I(0) = 0;
          vm.I(1) = 4;  // five passes: the trace runs from the second
          vm.I(2) = pr.a;
          vm.I(3) = pr.b;
          vm.F(2) = static_cast<float>(pr.a);
          vm.F(3) = static_cast<float>(pr.b);
          vm.I(4) = -1;
          vm.Run(100);
          EXPECT_EQ(vm.I(4), holds(k, static_cast<float>(pr.a), static_cast<float>(pr.b)))
              << ops[k] << " " << ab << " of " << pr.a << ", " << pr.b
              << (traces ? " (traced)" : " (plain)");
        }
      }
    }
  }
}

// The bodies a trace takes: moves, typed and integer arithmetic, logic,
// comparisons and jumps inside the body or out of it; and those it leaves
// to the plain cases: the stack, calls, hand-backs, nested loops, indices
// outside the tables, bodies that do not fit.
TEST(LoopTrace, BuilderTakesFreeAndCountedBodiesButNotTheStack) {
  struct Row {
    const char* body;  // the lines between `body:` and the OP_NEXT
    bool traced;
  };
  std::string wide;  // more distinct variables than a trace has slots
  for (int32_t k = 0; k < ovm::kTraceSlots + 1; ++k) wide += "OP_INC i:" + std::to_string(k) + "\n";
  std::string longBody;  // more words than a trace takes
  for (int32_t k = 0; k * 3 <= ovm::kTraceWords; ++k) longBody += "OP_INC i:1\n";
  const Row rows[] = {
      {"", true},
      {"OP_ADD_INT 2 3 2", true},
      {"OP_ADD f:2 f:2 f:3\n OP_MUL f:4 i:2 f:5\n OP_SUB i:6 f:4 f:3\n OP_DIV f:7 i:1 i:2", true},
      {"OP_MOVE i:2 f:3\n OP_MOVE f:3 i:2\n OP_MOVE f:1 f:2\n OP_MOVE i:1 i:2", true},
      {"OP_CMP_LOW i:4 i:0 f:1\n OP_IFNOT i:4 @skip\n OP_INC i:5\nskip: OP_DEC f:6", true},
      {"OP_AND f:1 i:2 i:3\n OP_XOR i:1 f:2 i:3\n OP_NOT f:2 i:1\n OP_CMP_GRTE f:3 i:1 f:2", true},
      {"OP_JUMP_IF_GRT i:0 f:1 @out\n OP_JUMPZ f:2 @next\n OP_GOTO @next", true},
      {"OP_JUMP_IF_NOTNEG f:0 h:9 @body\n OP_JUMP_IF_LOW i:1 i:2 @body+1", true},
      {"OP_PUSH i:2\n OP_POP_INT i:3", false},
      {"OP_GOSUB @out", false},
      {"OP_MOVE i:2 h:3", false},
      {".word 2000", false},
      {"OP_NEXT i:8 i:9 @body", false},
      {"OP_ON_JUMP i:2 1 @out", false},
      {"OP_INC i:64", false},
      {"OP_INC f:64", false},
      {"OP_ADD_INT 1 2 99", false},
      {wide.c_str(), false},
      {longBody.c_str(), false},
  };
  for (const Row& r : rows) {
    Vm vm(std::string("body: ") + r.body + "\nnext: OP_NEXT i:0 i:1 @body\nout: .word 0\n", 16, 64);
    const VM_Program* p = vm.p();
    const ovm::TraceVars vars{p->ints, p->floats, 64, 64};
    ovm::Trace trace;
    EXPECT_EQ(ovm::BuildTrace(trace, p->code, vars, vm.At("next"), vm.At("body")), r.traced)
        << r.body;
    EXPECT_EQ(trace.next, r.traced ? vm.At("next") : -1) << r.body;
  }
}

}  // namespace
