/* surfaces_images: a screen, an FX image and a video image; drawing on the
 * current surface, a viewport, a masked blit, a lock, and the images'
 * deletion. */
#include <orvane/ov_memdisplay.h>
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kFormat = 5 };

static const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

int main(void) {
  if (VM_OpenMemoryManager(256) != 1) return 1;
  RAST_Init_Lib();
  OV_DisplayDevice* device = OVMD_CreateDevice(kFormat);
  OV_DisplaySurface* back = device ? OVMD_CreateSurface(device, 64, 48, 0) : NULL;
  const int32_t screen = VM_TypedAlloc((int32_t)sizeof(ScreenRecord), 8, 0);
  ScreenRecord* s = screen > 0 ? (ScreenRecord*)VM_BankPtr(screen) : NULL;
  if (back == NULL || s == NULL) return 1;
  s->size.width = 64;
  s->size.height = 48;
  s->size.depth = 32;
  s->viewport.right = 64;
  s->viewport.bottom = 48;
  s->lock.format = kFormat; /* the images made for the screen take its format */
  s->type.kind = OV_KIND_VIDEO;
  s->directDraw = device;
  s->backSurface = back;

  /* An FX image: its pixels are a bank, drawn by the rasteriser. */
  const int32_t image = OV_ImageCreate(screen, 16, 16, 32, OV_IMAGE_FX);
  printf("image %d: %d x %d, kind %d\n", image, OV_SurfaceWidth(image), OV_SurfaceHeight(image),
         OV_GetImageTypePtr(image)->kind);

  /* Every drawing command draws on the current surface. */
  OV_SetCurrentSurface(image);
  OV_Cls(kRed);
  /* A new viewport reaches the rasteriser when the surface is made current. */
  OV_SurfaceSetViewport(image, 4, 4, 12, 12);
  OV_SetCurrentSurface(image);
  OV_Cls(kBlue);
  printf("image (0, 0) = 0x%08X, (4, 4) = 0x%08X\n", (unsigned)OV_Point(0, 0),
         (unsigned)OV_Point(4, 4));

  /* Back to the screen: a blit that leaves out the image's mask colour. */
  OV_SetCurrentSurface(screen);
  OV_Cls(0xFF000000u);
  OV_ImageMaskColour(image, kRed);
  OV_ImageBlt(image, 10, 10, 1);
  printf("screen (10, 10) = 0x%08X, (14, 14) = 0x%08X\n", (unsigned)OV_Point(10, 10),
         (unsigned)OV_Point(14, 14));

  /* A lock hands out the pixels; what the host locks it unlocks. */
  if (OV_LockSurface(image) == 1) {
    const uint8_t* pixels = (const uint8_t*)OV_SurfacePTR(image);
    const uint32_t* row8 = (const uint32_t*)(pixels + 8 * (ptrdiff_t)OV_SurfacePitch(image));
    printf("locked: format %d, (0, 0) = 0x%08X, (8, 8) = 0x%08X\n", OV_SurfaceFormat(image),
           (unsigned)((const uint32_t*)pixels)[0], (unsigned)row8[8]);
    OV_UnLockSurface(image);
  }

  /* A video image makes its own display surface and releases it when deleted. */
  const int32_t video = OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_VIDEO);
  printf("display surfaces: %d with the video image, ", OVMD_LiveSurfaces(device));
  OV_ImageDelete(video);
  OV_ImageDelete(image);
  printf("%d after; image valid: %d\n", OVMD_LiveSurfaces(device), OV_ValidSurface(image));

  OV_SetCurrentSurface(0);
  back->ops->Release(back);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  OVMD_DestroyDevice(device);
  return 0;
}
