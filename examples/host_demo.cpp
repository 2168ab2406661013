// host_demo: a minimal host. It builds a small program, runs it with
// VM_Execute in budgeted slices, and performs the one command the core hands
// back to it ("print", code 2000, one variable operand). Command 2001 ends
// the program.
#include <cstdint>
#include <cstdio>
#include <string>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "tools/asm/asm.h"

namespace {

// Assembles the source text into words, pokes them into a program and runs it in small slices
// until it reaches the end command. VM_Execute returns the position to go on from, and
// VM_GetLastExecutionState tells why it stopped: on a spent budget the loop resumes there,
// otherwise the word at that position is a command for the host. The host moves past a command's
// words itself before the next call.
constexpr int32_t kPrint = 2000;
constexpr int32_t kEnd = 2001;
constexpr int32_t kSlice = 4;  // counted instructions per VM_Execute call

// Variables: i:20 = 1, i:21 = 10 (loop bounds), i:22 = 2 (divisor).
const char* const kSource = R"(
        OP_MOVE i:0 i:20            # n = 1
loop:   OP_ADD_INT 1 0 1            # sum = sum + n
        OP_NEXT i:0 i:21 @loop      # n = 2 .. 10
        .word 2000 1069 1           # print sum
        OP_GOSUB @square            # sq = sum * sum
        .word 2000 1069 2           # print sq
        OP_CALL 2 1 i:1 i:2 @mean   # m = mean(sum, sq)
        OP_POP_LIST 1 f:3
        .word 2000 1070 3           # print m
        .word 2001                  # end
square: OP_MUL_INT 1 1 2
        OP_RETURN
mean:   OP_POP_LIST 2 i:11 i:10     # i:10 = first argument, i:11 = second
        OP_ADD f:12 i:10 i:11
        OP_DIV f:12 f:12 i:22
        OP_CALL_RETURN f:12
)";

// The name lives in one static buffer that the next call overwrites, so use each result before
// asking for another. A tag other than VM_TAG_INT gives the f: prefix.
const char* VariableName(int32_t tag, int32_t index) {
  static char name[32];
  std::snprintf(name, sizeof name, "%s%d", tag == VM_TAG_INT ? "i:" : "f:", index);
  return name;
}

}  // namespace

int main() {
  const ov_asm::Assembly code = ov_asm::Assemble(kSource);
  if (!code.ok()) {
    std::fprintf(stderr, "host_demo: %s\n", code.error.c_str());
    return 1;
  }
  RAST_Init_Lib();

  const auto words = static_cast<int32_t>(code.words.size());
  VM_Program* program = VM_AllocProgram(words, 32, 32, 32);
  if (program == nullptr) return 1;
  for (int32_t k = 0; k < words; ++k)
    VM_PokeProgramMemory(program, k, code.words[static_cast<size_t>(k)]);
  // Set before the first slice, because the program's first instruction already reads i:20.
  VM_PokeIntVariable(program, 20, 1);
  VM_PokeIntVariable(program, 21, 10);
  VM_PokeIntVariable(program, 22, 2);

  std::printf("program (%d words):\n%s\n", words,
              ov_asm::Disassemble(code.words.data(), words).c_str());

  int32_t pc = 0;
  int slices = 0, commands = 0;
  long counted = 0;
  for (;;) {
    pc = VM_Execute(program, pc, kSlice);
    // Added before the state test, so slices cut short by a command are counted too.
    counted += VM_GetExecutedCycles(program);
    if (VM_GetLastExecutionState(program) == VM_STATE_BUDGET) {
      ++slices;  // a real host would pump messages and present here
      continue;
    }
    const int32_t command = VM_PeekProgramMemory(program, pc);
    if (command == kPrint) {
      const int32_t tag = VM_PeekProgramMemory(program, pc + 1);
      const int32_t index = VM_PeekProgramMemory(program, pc + 2);
      if (tag == VM_TAG_INT)
        std::printf("print %s = %d\n", VariableName(tag, index),
                    VM_PeekIntVariable(program, index));
      else
        std::printf("print %s = %g\n", VariableName(tag, index),
                    static_cast<double>(VM_PeekFloatVariable(program, index)));
      ++commands;
      // Steps over the command, tag and index words; without this the same print would be handed
      // back again.
      pc += 3;
    } else if (command == kEnd) {
      break;
    } else {
      std::fprintf(stderr, "host_demo: unknown command %d at %d\n", command, pc);
      VM_DeleteProgram(program);
      return 1;
    }
  }
  // The variables are read before the program is deleted. The sum is 55, its square 3025 and the
  // mean (55 + 3025) / 2 = 1540.
  std::printf("\nsum of 1..10 = %d, its square = %d, their mean = %g\n",
              VM_PeekIntVariable(program, 1), VM_PeekIntVariable(program, 2),
              static_cast<double>(VM_PeekFloatVariable(program, 3)));
  std::printf("%ld counted instructions in %d budget slices of %d, %d print commands handed back\n",
              counted, slices, kSlice, commands);
  VM_DeleteProgram(program);
  return 0;
}
