/* A host written in C against the installed headers and libraries. */
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stdio.h>

#include "draw_check.h"

int main(void) {
  const int ran = RunsToItsBudget(10);
  if (ran != 0) return ran;
  if (RAST_Init_Lib() != 1) return 3;
  const int drawn = DrawsOnAnFXImage();
  if (drawn != 0) return drawn;
  printf("consumer ok %s\n", ORVANE_VERSION_STRING);
  return 0;
}
