// Surface descriptors: heap records describing one buffer with its own
// viewport and mask colour, and the private buffers of the rectangle effects.
#include <cstdlib>

#include "rast/core/render_state.h"

namespace ovr {
namespace {

// log2(pitch) when pitch is 2^k for k in 0..23, else 0.
int32_t PitchShift(int32_t pitch) {
  // Doubling from 1 finds the exponent: 4096 gives 12, while 2560 matches no probe and gives 0.
  // Pitch 1 also gives 0.
  int32_t probe = 1;
  for (int32_t k = 0; k < 24; ++k, probe *= 2) {
    if (probe == pitch) return k;
  }
  return 0;
}

}  // namespace

SurfaceDesc* CreateSurface(int32_t format, int32_t pitch, int32_t width, int32_t height) {
  if (pitch <= 0 || width <= 0 || height <= 0) return nullptr;
  // Widening before the multiply keeps a large product out of 32-bit overflow: 65536 * 32768 is
  // already 2^31.
  void* pixels = std::malloc(static_cast<size_t>(pitch) * static_cast<size_t>(height));
  if (!pixels) return nullptr;
  SurfaceDesc* desc = RAST_AllocSurfaceDesc(format, pixels, pitch, width, height);
  // No descriptor took the buffer over, so it is released here.
  if (!desc) std::free(pixels);
  return desc;
}

// Only for descriptors whose pixels came from malloc, as in CreateSurface; the pixels go first
// because their pointer lives in the record.
int32_t DestroySurface(SurfaceDesc* desc) {
  if (!desc) return 0;
  std::free(desc->pixels);
  std::free(desc);
  return 1;
}

}  // namespace ovr

extern "C" {

// The record keeps the caller's pixel pointer and copies no pixels.
OV_RAST_API SurfaceDesc* RAST_AllocSurfaceDesc(int32_t format, void* pixels, int32_t pitch,
                                               int32_t width, int32_t height) {
  auto* desc = static_cast<SurfaceDesc*>(std::malloc(sizeof(SurfaceDesc)));
  if (!desc) return nullptr;
  *desc = SurfaceDesc{format, static_cast<uint8_t*>(pixels),
                      pitch,  ovr::PitchShift(pitch),
                      width,  height,
                      0,      0,
                      0,      width,
                      height};
  return desc;
}

// Frees the record alone, leaving the pixel buffer to its owner; null also returns 1, unlike
// DestroySurface.
OV_RAST_API int32_t RAST_FreeSurfaceDesc(SurfaceDesc* desc) {
  std::free(desc);
  return 1;
}

OV_RAST_API SurfaceDesc* RAST_SetSurfaceDescVP(SurfaceDesc* desc, int32_t x1, int32_t y1,
                                               int32_t x2, int32_t y2) {
  if (!desc) return desc;
  // Corners may come in either order: x1 = 50, x2 = 10 stores left 10, right 50.
  desc->viewLeft = x1 < x2 ? x1 : x2;
  desc->viewRight = x1 < x2 ? x2 : x1;
  desc->viewTop = y1 < y2 ? y1 : y2;
  desc->viewBottom = y1 < y2 ? y2 : y1;
  return desc;
}

OV_RAST_API SurfaceDesc* RAST_SetSurfaceDescMaskColour(SurfaceDesc* desc, uint32_t colour) {
  if (desc) desc->maskColour = colour;
  return desc;
}

OV_RAST_API int32_t RAST_GetSurfaceDescType(const SurfaceDesc* desc) {
  return desc ? desc->format : 0;
}

}  // extern "C"
