// The same host in C++: the headers must compile as C++ too.
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <cstdio>

#include "draw_check.h"

int main() {
  VM_Program* p = VM_AllocProgram(2, 4, 1, 1);
  if (!p) return 1;
  VM_PokeProgramMemory(p, 0, OP_GOTO);
  VM_PokeProgramMemory(p, 1, 0);
  int pos = VM_Execute(p, 0, 7);
  int cycles = VM_GetExecutedCycles(p);
  VM_DeleteProgram(p);
  if (pos != 0 || cycles != 7) return 2;
  if (RAST_Init_Lib() != 1) return 3;
  const int drawn = DrawsOnAnFXImage();
  if (drawn != 0) return drawn;
  std::printf("consumer ok %s\n", ORVANE_VERSION_STRING);
  return 0;
}
