// RAST_DrawStrip: one row of pixels in an ink mode, with its own alpha rule.
#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

// The strip's inks are the ink modes less 4096, which draws nothing here.
// Mode 2048 multiplies on every format, as the span fill does.
int32_t StripOpOf(int32_t mode) { return mode == kInkRevSub ? -1 : InkOpOf(mode); }

// Mode 16 on a strip: alpha 0 draws nothing and 255 copies; 16-bit targets
// draw nothing below alpha 15 and blend from 15 to 254, the others blend
// from 1 to 254.
int32_t StripAlphaOp(int32_t format, uint32_t alpha) {
  if (alpha == 0) return -1;
  if (alpha == 255) return kOpCopy;
  if (BytesPerPixel(format) == 2 && alpha < 15) return -1;
  return kOpAlpha;
}

}  // namespace

void DrawStrip(int32_t y, int32_t x1, int32_t x2, uint32_t value, int32_t mode) {
  const int32_t format = gState.dest.format;
  int32_t op = StripOpOf(mode);
  if (x2 <= x1 || !ValidFormat(format) || op < 0 || !gState.dest.pixels) return;
  const FillJob job = JobForDest();
  if (op == kOpAlpha) op = StripAlphaOp(format, job.alpha);
  if (op < 0) return;
  const FlatSpanFn fn = FindFlatFiller(Cpu().Features(), format, op, job.mmxTop);
  const SpanRecord span{y, x1, 0, 0, 0, x2, 0, 0, 0};
  if (fn) fn(job, &span, 1, value);
}

}  // namespace ovr

extern "C" OV_RAST_API void RAST_DrawStrip(int32_t y, int32_t x1, int32_t x2, int32_t value,
                                           int32_t mode) {
  ovr::DrawStrip(y, x1, x2, static_cast<uint32_t>(value), mode);
}
