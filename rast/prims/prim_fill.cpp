// Point writer of the primitives.
#include "rast/prims/prim_fill.h"

namespace ovr {

// The top byte of a single pixel never follows the MMX rule.
InkPixel ResolveInkPixel(uint32_t value, int32_t mode) {
  InkPixel pixel;
  uint32_t alpha = 0;
  const int32_t op = SinglePixelOp(mode, &alpha);
  if (op < 0) return pixel;
  pixel.job = JobForDest();
  pixel.job.mmxTop = false;
  pixel.fn = FindFlatFiller(0, gState.dest.format, op, false);
  pixel.value = value;
  return pixel;
}

}  // namespace ovr
