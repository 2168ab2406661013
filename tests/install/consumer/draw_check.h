/* What both consumers check of the installed libraries, compiled once as C
 * and once as C++. */
#ifndef ORVANE_CONSUMER_DRAW_CHECK_H
#define ORVANE_CONSUMER_DRAW_CHECK_H

#include <orvane/ov_vm.h>
#include <stdint.h>
#include <string.h>

/* A jump to itself (1034 = OP_GOTO) run with a budget: the budget alone ends
 * the call, at position 0 after budget counted instructions. 0 when it does. */
static int RunsToItsBudget(int32_t budget) {
  VM_Program* p = VM_AllocProgram(2, 4, 1, 1);
  if (!p) return 1;
  VM_PokeProgramMemory(p, 0, OP_GOTO);
  VM_PokeProgramMemory(p, 1, 0);
  const int32_t pos = VM_Execute(p, 0, budget);
  const int32_t cycles = VM_GetExecutedCycles(p);
  VM_DeleteProgram(p);
  return pos == 0 && cycles == budget ? 0 : 2;
}

/* Opening the bank manager binds the rasteriser installed beside
 * libOV_VM.so, and a command then draws through it on an FX image. 0 when
 * it does. */
static int DrawsOnAnFXImage(void) {
  if (VM_OpenMemoryManager(64) != 1) return 10;
  const int32_t screen = VM_TypedAlloc((int32_t)sizeof(ScreenRecord), 8, 0);
  ScreenRecord* s = (ScreenRecord*)VM_BankPtr(screen);
  if (!s) return 11;
  s->size.width = 64;
  s->size.height = 64;
  s->size.depth = 32;
  s->viewport.right = 64;
  s->viewport.bottom = 64;
  s->lock.format = 4;
  s->type.kind = OV_KIND_VIDEO;
  const int32_t image = OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_FX);
  if (image <= 0) return 12;
  OV_SetCurrentSurface(image);
  OV_Box(1, 1, 5, 5, 0x123456, 2);
  const OV_FXBlock* fx = OV_GetFXImagePtr(image);
  uint32_t inside = 0, outside = 1;
  memcpy(&inside, (const uint8_t*)fx->fxPixels + 2 * fx->fxPitch + 2 * 4, 4);
  memcpy(&outside, (const uint8_t*)fx->fxPixels + 6 * fx->fxPitch + 6 * 4, 4);
  OV_SetCurrentSurface(0);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  return inside == 0x123456 && outside == 0 ? 0 : 13;
}

#endif
