// The program record, the host accessors and the value stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "orvane/ov_vm.h"
#include "tests/vm_core/vm_fixture.h"
#include "vm/core/program.h"

namespace {

using vmtest::Item;

// Holds one record for the length of a test. The destructor frees it even when a failed ASSERT
// returns early, so a test must not delete `p` itself.
struct Program {
  VM_Program* p;
  // Each record has four code words. `capacity` counts stack items, and `vars` sizes both the
  // integer and the float table.
  explicit Program(int32_t capacity, int32_t vars = 8)
      : p(VM_AllocProgram(4, capacity, vars, vars)) {}
  ~Program() { VM_DeleteProgram(p); }
  std::vector<Item> Stack() const { return vmtest::StackItems(p); }
};

TEST(ProgramRecord, NewRecordIsZeroedAndNeverRun) {
  Program prog(5, 3);
  VM_Program* p = prog.p;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(VM_GetStackCurrentSize(p), 0);
  EXPECT_EQ(VM_GetStackMaxSize(p), 5);
  EXPECT_EQ(VM_GetExecutedCycles(p), 0);
  // A state of -1 tells a record that has never run from one with a recorded result.
  EXPECT_EQ(VM_GetLastExecutionState(p), -1);
  EXPECT_EQ(VM_GetPC(p), 0);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(VM_PeekProgramMemory(p, k), 0);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(VM_PeekIntVariable(p, k), 0);
    EXPECT_EQ(VM_PeekFloatVariable(p, k), 0.0f);
  }
  // An item takes three words, so a capacity of 5 gives 15. Peeking is tested here past the
  // current size of 0, and unused slots must read 0.
  for (int32_t w = 0; w < 15; ++w) EXPECT_EQ(VM_Stack_Peek(p, w), 0);
}

TEST(ProgramRecord, AccessorsReadBackWhatWasPoked) {
  Program prog(2, 4);
  VM_Program* p = prog.p;
  VM_PokeProgramMemory(p, 3, -77);
  VM_PokeIntVariable(p, 2, 123456);
  VM_PokeFloatVariable(p, 1, -2.5f);
  EXPECT_EQ(VM_PeekProgramMemory(p, 3), -77);
  EXPECT_EQ(VM_PeekIntVariable(p, 2), 123456);
  EXPECT_EQ(VM_PeekFloatVariable(p, 1), -2.5f);
  // The setter returns the position it stored. 42 lies beyond the four code words, so storing a
  // position does not check it against the program's length.
  EXPECT_EQ(VM_SetPC(p, 42), 42);
  EXPECT_EQ(VM_GetPC(p), 42);
  EXPECT_EQ(p->pc, 42);
}

TEST(ProgramRecord, ZeroCountsGiveValidEmptyArraysAndBadCountsFail) {
  VM_Program* p = VM_AllocProgram(0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->code, nullptr);
  // A push returns the item count after the call, so a push that finds no room here returns 0.
  EXPECT_EQ(VM_Stack_Push_Address(p, 1), 0);  // no room at all
  EXPECT_EQ(VM_Stack_Pop_Addr(p), 0);
  VM_DeleteProgram(p);
  // Each row makes just one count negative, so every argument's check is tested on its own.
  for (const auto& counts : std::vector<std::vector<int32_t>>{
           {-1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, -1, 1}, {1, 1, 1, -1}})
    EXPECT_EQ(VM_AllocProgram(counts[0], counts[1], counts[2], counts[3]), nullptr);
  VM_DeleteProgram(nullptr);
}

TEST(ProgramRecord, CallsWithoutARecordDoNothing) {
  EXPECT_EQ(VM_PeekProgramMemory(nullptr, 0), 0);
  EXPECT_EQ(VM_Stack_Push_Address(nullptr, 3), 0);
  EXPECT_EQ(VM_Stack_Pop_INT(nullptr), 0);
  // Without a record the start position comes back unchanged: 7, not 0.
  EXPECT_EQ(VM_Execute(nullptr, 7, 10), 7);
  VM_Stack_Push_Variable(nullptr, VM_TAG_INT, 0);
}

TEST(ValueStack, PushesBeyondCapacityAreDropped) {
  Program prog(3);
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(VM_Stack_Push_Address(prog.p, 10 * k), k);
  // A full stack drops the new item and returns the unchanged count, 3. The variable push below
  // returns nothing, so only the final content check shows that it was dropped too.
  EXPECT_EQ(VM_Stack_Push_Address(prog.p, 99), 3);
  VM_Stack_Push_Variable(prog.p, VM_TAG_INT, 0);
  EXPECT_EQ(prog.Stack(), (std::vector<Item>{{1, 10}, {1, 20}, {1, 30}}));
}

TEST(ValueStack, PeekReadsRawItemWords) {
  Program prog(4);
  VM_Stack_Push_Address(prog.p, 17);
  prog.p->ints[0] = -5;
  VM_Stack_Push_Variable(prog.p, VM_TAG_INT, 0);
  // Word 3 * n + f is field f of item n: field 1 is the kind and field 2 the value, while field 0
  // reads 0 here. Word 5 is thus the second item's value, -5.
  const int32_t expected[] = {0, VM_ITEM_ADDRESS, 17, 0, VM_ITEM_INT, -5};
  for (int32_t w = 0; w < 6; ++w) EXPECT_EQ(VM_Stack_Peek(prog.p, w), expected[w]) << "word " << w;
}

// Which pops take which item kinds: each row pushes one item and tries one
// pop; a refused pop returns 0 and leaves the item in place.
TEST(ValueStack, PopsTakeOnlyTheirKinds) {
  struct Row {
    int32_t kind;
    int which;  // 0 Pop_Addr, 1 Pop_INT, 2 Pop_Float
    bool taken;
  };
  // Kinds are not converted on a pop. The one overlap is that the integer pop also takes an
  // address.
  const Row rows[] = {
      {VM_ITEM_ADDRESS, 0, true}, {VM_ITEM_INT, 0, false},    {VM_ITEM_FLOAT, 0, false},
      {VM_ITEM_OPAQUE, 0, false}, {VM_ITEM_ADDRESS, 1, true}, {VM_ITEM_INT, 1, true},
      {VM_ITEM_FLOAT, 1, false},  {VM_ITEM_OPAQUE, 1, false}, {VM_ITEM_ADDRESS, 2, false},
      {VM_ITEM_INT, 2, false},    {VM_ITEM_FLOAT, 2, true},   {VM_ITEM_OPAQUE, 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "kind " << r.kind << " pop " << r.which);
    Program prog(2);
    // Pushes the kind directly, without going through a variable. The value 41 is nonzero so that
    // a successful pop cannot be mistaken for the 0 of a refused one.
    ovm::PushItem(prog.p, r.kind, r.kind == VM_ITEM_OPAQUE ? 0 : 41);
    double got = 0;
    if (r.which == 0) got = VM_Stack_Pop_Addr(prog.p);
    if (r.which == 1) got = VM_Stack_Pop_INT(prog.p);
    if (r.which == 2) got = static_cast<double>(ovm::VM_Stack_Pop_Float(prog.p));
    EXPECT_EQ(got, r.taken ? 41 : 0);
    EXPECT_EQ(VM_GetStackCurrentSize(prog.p), r.taken ? 0 : 1);
  }
  Program empty(2);
  EXPECT_EQ(ovm::VM_Stack_Top_Kind(empty.p), -1);
  EXPECT_EQ(VM_Stack_Pop_Addr(empty.p), 0);
  EXPECT_EQ(VM_Stack_Pop_INT(empty.p), 0);
  EXPECT_EQ(ovm::VM_Stack_Pop_Float(empty.p), 0.0f);
}

TEST(ValueStack, PushVariableBuildsItemsFromTheTables) {
  Program prog(8);
  prog.p->ints[1] = -9;
  prog.p->floats[2] = 3.9f;
  prog.p->floats[3] = -2.75f;
  VM_Stack_Push_Variable(prog.p, VM_TAG_INT, 1);
  VM_Stack_Push_Variable(prog.p, VM_TAG_FLOAT, 2);
  VM_Stack_Push_Variable(prog.p, VM_TAG_FLOAT, 3);
  VM_Stack_Push_Variable(prog.p, VM_TAG_OPAQUE, 2);
  VM_Stack_Push_Variable(prog.p, 4242, 1);  // not a tag: a placeholder too
  // Floats are cut toward zero: 3.9 gives 3 and -2.75 gives -2, not -3. Placeholders carry 0 and
  // not the variable's value, so the push with tag 4242 does not show the -9 at index 1.
  EXPECT_EQ(prog.Stack(), (std::vector<Item>{{2, -9}, {3, 3}, {3, -2}, {4, 0}, {4, 0}}));
  // Placeholders block every pop.
  EXPECT_EQ(VM_Stack_Pop_INT(prog.p), 0);
  EXPECT_EQ(VM_Stack_Pop_Addr(prog.p), 0);
  EXPECT_EQ(ovm::VM_Stack_Pop_Float(prog.p), 0.0f);
  EXPECT_EQ(prog.p->stackCount, 5);
}

TEST(ValueStack, FloatCrossesAsItsIntegralPart) {
  Program prog(2);
  prog.p->floats[0] = 3.9f;
  VM_Stack_Push_Variable(prog.p, VM_TAG_FLOAT, 0);
  // The value is already integral, but the item keeps its float kind, so the integer pop refuses
  // it and leaves it for the float pop.
  EXPECT_EQ(VM_Stack_Pop_INT(prog.p), 0);
  EXPECT_EQ(prog.p->stackCount, 1);
  EXPECT_EQ(ovm::VM_Stack_Pop_Float(prog.p), 3.0f);
  EXPECT_EQ(prog.p->stackCount, 0);
}

// Truncation keeps the low 32 bits of the value truncated to 64 bits.
TEST(ValueConversion, TruncationWrapsAndGuardsTheRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float in;
    int64_t truncated64;  // what the value truncates to (as an int64), if in range
    bool inRange;
  };
  // Worked values: 3.0e9 wraps to 3000000000 - 2^32 = -1294967296, and 2^32 itself to 0. The
  // 64-bit range is half open: -2^63 still converts (its low 32 bits are 0), while 2^63, the
  // infinities and NaN take the guard's 0.
  const Row rows[] = {
      {2.75f, 2, true},
      {-2.75f, -2, true},
      {0.4f, 0, true},
      {-0.0f, 0, true},
      {2147483648.0f, 2147483648LL, true},
      {-2147483648.0f, -2147483648LL, true},
      {3.0e9f, 3000000000LL, true},
      {-5.0e9f, -5000000000LL, true},
      {4294967296.0f, 4294967296LL, true},
      {-0x1p63f, INT64_MIN, true},
      {0x1p63f, 0, false},
      {1.0e19f, 0, false},
      {-1.0e19f, 0, false},
      {inf, 0, false},
      {-inf, 0, false},
      {nan, 0, false},
  };
  for (const Row& r : rows) {
    const int32_t expected =
        r.inRange
            ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r.truncated64)))
            : 0;
    EXPECT_EQ(ovm::TruncToInt(static_cast<double>(r.in)), expected) << "value " << r.in;
    Program prog(1);
    prog.p->floats[0] = r.in;
    // Sends the same input through a float push, which must agree with the direct conversion. Word
    // 2 is the value of the only item.
    VM_Stack_Push_Variable(prog.p, VM_TAG_FLOAT, 0);
    EXPECT_EQ(VM_Stack_Peek(prog.p, 2), expected) << "pushed " << r.in;
  }
}

}  // namespace
