// The image attributes the blits use: the mask colour (also the display
// surfaces' source colour key), the storage drawn to, and their getters.
#include "orvane/ov_vm.h"
#include "vm/gfx/display.h"
#include "vm/gfx/gfx.h"
#include "vm/gfx/surface_checks.h"

using namespace ovm::gfx;

extern "C" {

int32_t OV_ImageMaskColour(int32_t image, uint32_t colour) {
  ImageRecord* img = ImageOf(image);
  if (!img) return 0;
  if (img->videoPresent == 1) DisplaySetColourKey(img->videoSurface, colour);
  if (img->texturePresent == 1) DisplaySetColourKey(img->texture, colour);
  img->maskColour = colour;
  return 1;
}

uint32_t OV_ImageGetMaskColour(int32_t image) {
  const ImageRecord* img = ImageOf(image);
  return img ? img->maskColour : 0;
}

// Switches drawing to another storage the image was created with; a
// current image is made current again so the commands see the new kind.
int32_t OV_ImageRenderTo(int32_t image, int32_t kind) {
  ImageRecord* img = ImageOf(image);
  // StoragePresent holds only for the storage kinds 1, 2 and 4, which are
  // also their creation flag bits.
  if (!img || !StoragePresent(*img, kind) || (img->type.flags & kind) == 0) return 0;
  if (img->lock.locked != 0) OV_UnLockSurface(image);
  img->type.kind = kind;
  if (g_surface.current == image) OV_SetCurrentSurface(image);
  return 0;
}

int32_t OV_ImageGetType(int32_t image) {
  const ImageRecord* img = ImageOf(image);
  return img ? img->type.flags : 0;
}

int32_t OV_ImageGetRenderTo(int32_t image) {
  const ImageRecord* img = ImageOf(image);
  return img ? img->type.kind : 0;
}

}  // extern "C"
