/* minimal_host: loads a ten-word loop into a program, runs it with
 * VM_Execute in slices of a few counted instructions, and performs the two
 * commands the core hands back: 2000 prints a variable, 2001 ends. */
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>

enum { kPrint = 2000, kEnd = 2001, kSlice = 4 };

/* i:0 counts 1..10 (bounds in i:20 and i:21), i:1 sums them, then prints. */
static const int32_t kCode[] = {
    OP_MOVE,    VM_TAG_INT, 0, VM_TAG_INT, 20,    /*  0: i:0 = i:20     */
    OP_ADD_INT, 1,          0, 1,                 /*  5: i:1 = i:0+i:1  */
    OP_NEXT,    VM_TAG_INT, 0, VM_TAG_INT, 21, 5, /*  9: next i:0, to 5 */
    kPrint,     VM_TAG_INT, 1,                    /* 15: print i:1      */
    kEnd,                                         /* 18: end            */
};

int main(void) {
  const int32_t words = (int32_t)(sizeof kCode / sizeof kCode[0]);
  VM_Program* program = VM_AllocProgram(words, 16, 32, 0);
  if (program == NULL) return 1;
  for (int32_t k = 0; k < words; ++k) VM_PokeProgramMemory(program, k, kCode[k]);
  VM_PokeIntVariable(program, 20, 1);
  VM_PokeIntVariable(program, 21, 10);

  int32_t pc = 0;
  int status = 0;
  for (;;) {
    pc = VM_Execute(program, pc, kSlice);
    if (VM_GetLastExecutionState(program) == VM_STATE_BUDGET) continue; /* pump, present */
    const int32_t command = VM_PeekProgramMemory(program, pc);
    if (command == kPrint && VM_PeekProgramMemory(program, pc + 1) == VM_TAG_INT) {
      printf("i:%d = %d\n", VM_PeekProgramMemory(program, pc + 2),
             VM_PeekIntVariable(program, VM_PeekProgramMemory(program, pc + 2)));
      pc += 3;
    } else if (command == kEnd) {
      break;
    } else {
      fprintf(stderr, "minimal_host: unknown command %d at %d\n", command, pc);
      status = 1;
      break;
    }
  }
  VM_DeleteProgram(program);
  return status;
}
