// RAST_DrawPixel: one pixel of the destination target in an ink mode.
#include "orvane/ov_rast.h"
#include "rast/core/span_fill.h"

namespace ovr {

// Unlike the span fillers, a single pixel in mode 16 blends at every alpha
// from 1 to 254, and the MMX switch changes none of its bytes.
void DrawPixel(int32_t x, int32_t y, uint32_t value, int32_t mode) {
  const int32_t format = gState.dest.format;
  int32_t op = InkOpOf(mode);
  if (!ValidFormat(format) || op < 0 || !gState.dest.pixels) return;
  FillJob job = JobForDest();
  job.mmxTop = false;
  if (op == kOpAlpha) {
    if (job.alpha == 0) return;
    if (job.alpha == 255) op = kOpCopy;
  }
  const SpanRecord span{y, x, 0, 0, 0, x + 1, 0, 0, 0};
  if (const FlatSpanFn fn = FindFlatFiller(false, format, op, false)) fn(job, &span, 1, value);
}

}  // namespace ovr

extern "C" OV_RAST_API void RAST_DrawPixel(int32_t x, int32_t y, int32_t value, int32_t mode) {
  ovr::DrawPixel(x, y, static_cast<uint32_t>(value), mode);
}
