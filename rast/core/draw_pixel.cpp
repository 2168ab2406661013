// RAST_DrawPixel: one pixel of the destination target in an ink mode.
#include "orvane/ov_rast.h"
#include "rast/core/span_fill.h"

namespace ovr {

int32_t SinglePixelOp(int32_t mode, uint32_t* alpha) {
  int32_t op = InkOpOf(mode);
  if (!ValidFormat(gState.dest.format) || op < 0 || !gState.dest.pixels) return -1;
  *alpha = JobForDest().alpha;
  if (op == kOpAlpha) {
    if (*alpha == 0) return -1;
    if (*alpha == 255) op = kOpCopy;
  }
  return op;
}

// A single pixel: the rule above, and the MMX switch changes none of its bytes.
void DrawPixel(int32_t x, int32_t y, uint32_t value, int32_t mode) {
  uint32_t alpha = 0;
  const int32_t op = SinglePixelOp(mode, &alpha);
  if (op < 0) return;
  FillJob job = JobForDest();
  job.mmxTop = false;
  const SpanRecord span{y, x, 0, 0, 0, x + 1, 0, 0, 0};
  if (const FlatSpanFn fn = FindFlatFiller(0, gState.dest.format, op, false))
    fn(job, &span, 1, value);
}

}  // namespace ovr

extern "C" OV_RAST_API void RAST_DrawPixel(int32_t x, int32_t y, int32_t value, int32_t mode) {
  ovr::DrawPixel(x, y, static_cast<uint32_t>(value), mode);
}
