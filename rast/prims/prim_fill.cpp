// Point writer and filler job of the primitives.
#include "rast/prims/prim_fill.h"

namespace ovr {
namespace {

uint32_t ClampedInkAlpha() {
  const int32_t a = gState.inkAlpha;
  return static_cast<uint32_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
}

}  // namespace

FillJob DestJob() {
  return {gState.dest.pixels, static_cast<intptr_t>(gState.dest.pitch), ClampedInkAlpha(),
          gState.mmx != 0};
}

// The rule of a single pixel: mode 16 draws nothing at alpha 0, copies at
// 255 and blends in between; the top byte never follows the MMX rule.
InkPixel ResolveInkPixel(uint32_t value, int32_t mode) {
  InkPixel pixel;
  const int32_t format = gState.dest.format;
  int32_t op = InkOpOf(mode);
  if (!ValidFormat(format) || op < 0 || !gState.dest.pixels) return pixel;
  pixel.job = DestJob();
  pixel.job.mmxTop = false;
  if (op == kOpAlpha) {
    if (pixel.job.alpha == 0) return pixel;
    if (pixel.job.alpha == 255) op = kOpCopy;
  }
  pixel.fn = FindFlatFiller(false, format, op, false);
  pixel.value = value;
  return pixel;
}

}  // namespace ovr
