// The execute loop: budget, free instructions, hand-back positions, and the
// agreement between the loop and the operand decoder on every opcode.
#include <gtest/gtest.h>

#include <string>

#include "tests/vm_core/vm_fixture.h"
#include "vm/core/opcodes.h"

namespace {

using vmtest::Vm;

TEST(ExecuteLoop, BudgetBelowOneRunsNothing) {
  for (int32_t budget : {0, -1, INT32_MIN}) {
    Vm vm("OP_INC i:0\n OP_GOTO 0\n");
    vm.p()->executedCycles = 77;
    EXPECT_EQ(vm.Run(budget, 3), 3);
    EXPECT_EQ(vm.Cycles(), 0);
    EXPECT_EQ(vm.State(), VM_STATE_BUDGET);
    EXPECT_EQ(vm.I(0), 0);
  }
}

TEST(ExecuteLoop, UnknownOpcodeAtTheStartHandsBackAtOnce) {
  for (int32_t word : {0, 1002, 1004, 1124, -1, INT32_MIN, INT32_MAX, 1069}) {
    Vm vm("OP_INC i:0\nstart: .word " + std::to_string(word) + "\n");
    EXPECT_EQ(vm.RunFrom("start", 100), vm.At("start")) << word;
    EXPECT_EQ(vm.Cycles(), 0);
    EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
  }
}

TEST(ExecuteLoop, BudgetEndsASelfJump) {
  Vm vm("OP_GOTO 0\n");
  EXPECT_EQ(vm.Run(1000), 0);
  EXPECT_EQ(vm.Cycles(), 1000);
  EXPECT_EQ(vm.State(), VM_STATE_BUDGET);
  // The record reports the latest call only.
  EXPECT_EQ(vm.Run(3), 0);
  EXPECT_EQ(vm.Cycles(), 3);
}

// With budget 1, the free instructions before the first counted one all run,
// then the counted one, and the call stops where that one leaves ip.
TEST(ExecuteLoop, BudgetOneRunsLeadingFreeInstructionsAndOneCounted) {
  struct Row {
    const char* counted;
    const char* stopsAt;
  };
  const Row rows[] = {
      {"OP_INC i:5", "after"}, {"OP_GOTO @far", "far"}, {"OP_JUMPZ i:6 @far", "far"}};
  for (const Row& r : rows) {
    Vm vm(
        std::string("OP_MOVE i:1 i:0\n OP_ADD_INT 1 1 2\n OP_ADD f:0 i:2 i:2\n OP_IFNOT i:3 @skip\n"
                    " .word 0\nskip: ") +
        r.counted + "\nafter: OP_INC i:5\n .word 0\nfar: OP_INC i:5\n .word 0\n");
    vm.I(0) = 3;
    EXPECT_EQ(vm.Run(1), vm.At(r.stopsAt)) << r.counted;
    EXPECT_EQ(vm.Cycles(), 1);
    EXPECT_EQ(vm.State(), VM_STATE_BUDGET);
    EXPECT_EQ(vm.I(2), 6);
    EXPECT_EQ(vm.F(0), 12.0f);
  }
}

// A loop of free instructions only: the budget cannot stop it, so it runs to
// its own end (here after 100000 rounds) within a budget of 1.
TEST(ExecuteLoop, BudgetDoesNotStopAFreeLoop) {
  Vm vm(
      "top: OP_SUB_INT 0 1 0\n"
      "     OP_ADD_INT 2 1 2\n"
      "     OP_IFNOT i:0 @done\n"
      "     OP_IFNOT i:3 @top\n"
      "done: OP_INC i:4\n"
      "     .word 0\n");
  vm.I(0) = 100000;
  vm.I(1) = 1;
  EXPECT_EQ(vm.Run(1), vm.At("done") + 3);
  EXPECT_EQ(vm.I(2), 100000);
  EXPECT_EQ(vm.Cycles(), 1);
  EXPECT_EQ(vm.State(), VM_STATE_BUDGET);
}

// The host's side: at each hand-back it reads the command, performs it and
// resumes after it; between budget slices it resumes where the call stopped.
TEST(ExecuteLoop, HostResumesAfterHandBacksAndSlices) {
  Vm vm(
      "      OP_MOVE i:0 i:9\n"
      "loop: OP_INC i:7\n"
      "      OP_INC i:7\n"
      "      .word 5000 1069 1\n"  // host command: ints[1] += ints[0]
      "      OP_NEXT i:0 i:8 @loop\n"
      "      .word 5001\n");  // host command: stop
  vm.I(8) = 10;
  vm.I(9) = 1;
  int32_t pc = 0, handbacks = 0, slices = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    pc = vm.Run(2, pc);
    if (vm.State() == VM_STATE_BUDGET) {
      ++slices;
      continue;
    }
    const int32_t command = VM_PeekProgramMemory(vm.p(), pc);
    if (command == 5001) break;
    ASSERT_EQ(command, 5000);
    const int32_t index = VM_PeekProgramMemory(vm.p(), pc + 2);
    vm.I(index) += vm.I(0);
    ++handbacks;
    pc += 3;
  }
  EXPECT_EQ(vm.I(1), 55);
  EXPECT_EQ(handbacks, 10);
  EXPECT_GT(slices, 0);
  EXPECT_EQ(vm.I(7), 20);
  EXPECT_EQ(vm.I(0), 10);
}

// For every opcode that does not jump: run it once, followed by a word that
// hands back. The hand-back position must equal the length the decoder
// (and so the disassembler) gives, so loop and listing can never disagree.
TEST(ExecuteLoop, EveryStraightOpcodeAdvancesByItsDecodedLength) {
  for (const ovm::OpcodeInfo& op : ovm::kOpcodes) {
    const std::string shape = op.operands;
    std::string text = std::string(op.name);
    bool jumps = false;
    for (std::size_t k = 0; k < shape.size(); ++k) {
      switch (shape[k]) {
        case 'v':
          text += " i:1";
          break;
        case 'i':
          text += " 1";
          break;
        case 'c':
          text += " 0";
          break;
        case 'n':
          text += " 2";
          break;
        case 'l':
          text += " @list";
          break;
        case 't':
          jumps = true;
          break;
        case '*':
        case '?': {
          const char rep = shape[++k];
          if (rep == 't') jumps = true;
          if (shape[k - 1] == '?') jumps = true;  // run-time counts return
          text += rep == 'v' ? " i:2 f:3" : " 4 5";
          break;
        }
      }
    }
    if (jumps || op.code == OP_RETURN) continue;
    Vm vm(text + "\nend: .word 0\nlist: .list i:1 f:2\n");
    vm.I(1) = 1;  // never zero: OP_MOVE and friends need no special value
    EXPECT_EQ(vm.Run(1), vm.At("end")) << op.name;
    ov_asm::Instruction ins;
    const int32_t w0 = VM_PeekProgramMemory(vm.p(), 0);
    EXPECT_EQ(w0, op.code);
    std::vector<int32_t> words(static_cast<size_t>(vm.At("end") + 1));
    for (std::size_t k = 0; k < words.size(); ++k)
      words[k] = VM_PeekProgramMemory(vm.p(), int32_t(k));
    ASSERT_TRUE(ov_asm::Decode(words.data(), int32_t(words.size()), 0, ins)) << op.name;
    EXPECT_EQ(ins.length, vm.At("end")) << op.name;
  }
}

}  // namespace
