// The same host in C++: the headers must compile as C++ too.
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <cstdio>

#include "draw_check.h"

int main() {
  const int ran = RunsToItsBudget(7);
  if (ran != 0) return ran;
  if (RAST_Init_Lib() != 1) return 3;
  const int drawn = DrawsOnAnFXImage();
  if (drawn != 0) return drawn;
  std::printf("consumer ok %s\n", ORVANE_VERSION_STRING);
  return 0;
}
