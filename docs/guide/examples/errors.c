/* errors: what failing calls return. Nothing is printed or logged by the
 * libraries; the host looks at each result. */
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>

int main(void) {
  /* Before the manager is open no bank can be made. */
  printf("VM_Alloc before open: %d\n", VM_Alloc(16));
  if (VM_OpenMemoryManager(64) != 1) {
    fprintf(stderr, "errors: the rasteriser library was not bound\n");
    return 1;
  }
  RAST_Init_Lib();

  printf("VM_AllocProgram(-1, ...): %s\n", VM_AllocProgram(-1, 16, 8, 8) ? "a program" : "null");
  printf("VM_Alloc(-5): %d\n", VM_Alloc(-5));
  printf("VM_BankPtr(0): %s, VM_BankSize(999): %d\n", VM_BankPtr(0) ? "an address" : "null",
         VM_BankSize(999));
  printf("VM_NewStrFromPtr(\"\"): %d\n", VM_NewStrFromPtr(""));

  /* Files and pictures: null or 0 when the name does not open. */
  const int32_t missing = VM_NewStrFromPtr("/nonexistent/picture.png");
  printf("VM_FileRead: %s, VM_Image_Load: %d\n", VM_FileRead(missing) ? "a handle" : "null",
         VM_Image_Load(missing));
  VM_Free(missing);

  /* Surfaces: an invalid number does nothing and reads 0. */
  printf("OV_ValidSurface(12345): %d, OV_ImageCreate on it: %d\n", OV_ValidSurface(12345),
         OV_ImageCreate(12345, 8, 8, 32, OV_IMAGE_FX));
  OV_SetCurrentSurface(12345);
  OV_Box(0, 0, 8, 8, 0xFFFFFFFFu, 2); /* no current surface: nothing is drawn */
  printf("current surface: %d, OV_Point: %u\n", OV_GetCurrentSurface(), (unsigned)OV_Point(1, 1));

  /* A screen record with no display objects still makes FX images. */
  const int32_t screen = VM_TypedAlloc((int32_t)sizeof(ScreenRecord), 8, 0);
  ScreenRecord* s = (ScreenRecord*)VM_BankPtr(screen);
  if (s == NULL) return 1;
  s->size.width = s->viewport.right = 32;
  s->size.height = s->viewport.bottom = 32;
  s->size.depth = 32;
  s->lock.format = 5;
  const int32_t image = OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_FX);
  printf("video image without a device: %d\n", OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_VIDEO));

  /* Locks: 1 only for the call that changed the state. */
  const int32_t lock1 = OV_LockSurface(image), lock2 = OV_LockSurface(image);
  const int32_t unlock1 = OV_UnLockSurface(image), unlock2 = OV_UnLockSurface(image);
  printf("lock %d then %d, unlock %d then %d\n", lock1, lock2, unlock1, unlock2);
  const int32_t delete1 = OV_ImageDelete(image), delete2 = OV_ImageDelete(image);
  printf("OV_ImageDelete: %d, again: %d\n", delete1, delete2);

  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  printf("VM_Alloc after close: %d\n", VM_Alloc(16));
  return 0;
}
