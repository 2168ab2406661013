// The host may rewrite code words between two budgeted calls: every call
// must run the words as they stand then, at the loop's hottest seam too
// (an integer body instruction followed by its OP_NEXT, and OP_NEXT's jump
// back to the body), with nothing of the previous call's code kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vm_core/vm_fixture.h"

namespace {

using vmtest::Vm;

// i:2 += i:3 (or -= after a rewrite) while i:0 counts from 1 up to i:1.
constexpr const char* kLoop =
    "loop: OP_ADD_INT 2 3 2\n"
    "next: OP_NEXT i:0 i:1 @loop\n"
    "      .word 0\n";

// A host edit between two slices: the code word at `label` + offset
// becomes `word` (plus the position of `wordLabel`, for a jump target).
struct Edit {
  const char* label;
  int32_t offset;
  int32_t word;
  const char* wordLabel = nullptr;
};

void Apply(Vm& vm, const Edit& e) {
  const int32_t word = e.word + (e.wordLabel != nullptr ? vm.At(e.wordLabel) : 0);
  VM_PokeProgramMemory(vm.p(), vm.At(e.label) + e.offset, word);
}

struct RewriteCase {
  const char* name;
  std::vector<Edit> edits;  // one per slice boundary, in order
};

// One pass of the body `body` (an integer opcode) on the accumulator.
int32_t Step(int32_t body, int32_t acc, int32_t step) {
  const auto a = static_cast<uint32_t>(acc), s = static_cast<uint32_t>(step);
  return static_cast<int32_t>(body == OP_ADD_INT ? a + s : body == OP_SUB_INT ? a - s : a * s);
}

TEST(RewrittenCode, EachSliceRunsTheBodyAsItStands) {
  const RewriteCase cases[] = {
      {"body becomes a subtraction", {{"loop", 0, OP_SUB_INT}}},
      {"body flips twice",
       {{"loop", 0, OP_SUB_INT}, {"loop", 0, OP_ADD_INT}, {"loop", 0, OP_MUL_INT}}},
      {"step operand rewritten", {{"loop", 2, 4}}},
  };
  constexpr int32_t kSlice = 5, kLimit = 40;
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vm vm(kLoop, 16, 8);
    vm.I(0) = 1;
    vm.I(1) = kLimit;
    vm.I(2) = 3;
    vm.I(3) = 7;
    vm.I(4) = -2;
    int32_t body = OP_ADD_INT, stepVar = 3, acc = 3, counter = 1;
    int32_t pc = vm.At("loop");
    for (std::size_t slice = 0; slice <= c.edits.size(); ++slice) {
      pc = vm.Run(kSlice, pc);
      // Each counted OP_NEXT ends one pass of the body and loops back.
      for (int32_t k = 0; k < kSlice; ++k) {
        acc = Step(body, acc, vm.I(stepVar));
        ++counter;
      }
      ASSERT_EQ(vm.State(), VM_STATE_BUDGET);
      ASSERT_EQ(pc, vm.At("loop")) << "slice " << slice;
      EXPECT_EQ(vm.I(0), counter) << "slice " << slice;
      EXPECT_EQ(vm.I(2), acc) << "slice " << slice;
      if (slice == c.edits.size()) break;
      const Edit& e = c.edits[slice];
      Apply(vm, e);
      if (e.offset == 0) body = e.word;
      if (e.offset == 2) stepVar = e.word;
    }
  }
}

// An edit at the seam between the body and its OP_NEXT, or at OP_NEXT's
// jump back, takes effect on the very next pass over the edited word.
TEST(RewrittenCode, EditsAtTheLoopSeamTakeEffectOnTheNextPass) {
  struct SeamCase {
    const char* name;
    Edit edit;
    const char* from;    // where the second call starts
    const char* stopAt;  // label it hands back at
    int32_t stopOffset;
    int32_t counted;  // OP_NEXT passes the second call makes
  };
  const SeamCase cases[] = {
      // OP_NEXT becomes a word outside the opcode list: the free body runs,
      // then the call hands back on the rewritten word.
      {"successor hands back", {"next", 0, -1}, "loop", "next", 0, 0},
      // The jump target moves to the trailing word, which hands back.
      {"target moved", {"next", 5, 6, "next"}, "loop", "next", 6, 1},
      // The body opcode becomes a word outside the list: OP_NEXT's jump
      // lands on it and hands back there.
      {"target word hands back", {"loop", 0, -1}, "next", "loop", 0, 1},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vm vm(kLoop);
    vm.I(0) = 1;
    vm.I(1) = 100;
    vm.I(3) = 1;
    ASSERT_EQ(vm.Run(3, vm.At("loop")), vm.At("loop"));
    ASSERT_EQ(vm.State(), VM_STATE_BUDGET);
    const int32_t counter = vm.I(0);
    Apply(vm, c.edit);
    EXPECT_EQ(vm.RunFrom(c.from, 4), vm.At(c.stopAt) + c.stopOffset);
    EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
    EXPECT_EQ(vm.Cycles(), c.counted);
    EXPECT_EQ(vm.I(0), counter + c.counted);
  }
}

}  // namespace
