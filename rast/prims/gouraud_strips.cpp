// Gouraud strips along a row or a column, clipped to the viewport, solid.
#include <algorithm>
#include <utility>

#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

// A strip after ordering and clipping: first and end position (exclusive),
// the 16.16 channels at the first pixel and their per-pixel steps.
struct GouraudRun {
  int32_t first = 0, end = 0;
  int64_t acc[3] = {0, 0, 0}, step[3] = {0, 0, 0};
  bool clipped = false;
  uint32_t colourFirst = 0, colourLast = 0;  // the ordered end colours
};

// Orders the ends and clips them to [lo, hi): nothing (false) when the strip
// is empty or lies outside. Each channel starts at cL * 65536 and steps by
// (cR - cL) * 65536 / (right - left); a strip clipped at its start advances
// by step * (lo - left).
bool PlanGouraud(int32_t p1, uint32_t c1, int32_t p2, uint32_t c2, int32_t lo, int32_t hi,
                 GouraudRun* run) {
  if (p1 > p2) {
    std::swap(p1, p2);
    std::swap(c1, c2);
  }
  const int64_t n = int64_t{p2} - p1;
  if (p1 > hi || p2 < lo || n <= 0) return false;
  run->colourFirst = c1;
  run->colourLast = c2;
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const int64_t l = (c1 >> shift) & 0xFF, r = (c2 >> shift) & 0xFF;
    run->acc[k] = l * 65536;
    run->step[k] = (r - l) * 65536 / n;
  }
  run->first = p1;
  run->end = p2;
  if (p1 < lo) {
    for (int k = 0; k < 3; ++k) run->acc[k] += run->step[k] * (int64_t{lo} - p1);
    run->first = lo;
    run->clipped = true;
  }
  if (p2 > hi) {
    run->end = hi;
    run->clipped = true;
  }
  return run->first < run->end;
}

// Writes the run at p, moving by `stride` bytes per pixel.
template <int Fmt>
void WriteGouraud(GouraudRun run, uint8_t* p, intptr_t stride) {
  for (int32_t i = run.first; i < run.end; ++i, p += stride) {
    const uint32_t rgb = (static_cast<uint32_t>(run.acc[0] >> 16) << 16) |
                         (static_cast<uint32_t>(run.acc[1] >> 16) << 8) |
                         static_cast<uint32_t>(run.acc[2] >> 16);
    StorePixel<Fmt>(p, GouraudPixel(rgb, Fmt));
    for (int k = 0; k < 3; ++k) run.acc[k] += run.step[k];
  }
}

using GouraudWriter = void (*)(GouraudRun run, uint8_t* p, intptr_t stride);
constexpr GouraudWriter kGouraudWriters[6] = {
    nullptr,
    &WriteGouraud<kFormat565>,
    &WriteGouraud<kFormat555>,
    &WriteGouraud<kFormat888>,
    &WriteGouraud<kFormatX888>,
    &WriteGouraud<kFormatA888>,
};

bool DestReady() { return ValidFormat(gState.dest.format) && gState.dest.pixels; }

// One strip: along x on row `at` (horizontal) or along y on column `at`,
// from p1 in colour c1 to p2 in colour c2.
void GouraudStrip(bool horizontal, int32_t p1, uint32_t c1, int32_t p2, uint32_t c2, int32_t at) {
  const Viewport& v = gState.view;
  const int32_t atLo = horizontal ? v.top : v.left, atHi = horizontal ? v.bottom : v.right;
  GouraudRun run;
  if (at < atLo || at >= atHi || !DestReady()) return;
  if (!PlanGouraud(p1, c1, p2, c2, horizontal ? v.left : v.top, horizontal ? v.right : v.bottom,
                   &run))
    return;
  const RenderTarget& d = gState.dest;
  if (horizontal && !run.clipped) {
    // The whole strip is one Gouraud span: the core's (wide) copy filler
    // walks the same 16.16 steps.
    const FillJob job = JobForDest();
    if (const GouraudSpanFn fn =
            FindGouraudFiller(Cpu().Features(), d.format, kOpCopy, job.mmxTop)) {
      const SpanRecord span{at, run.first, static_cast<int32_t>(run.colourFirst), 0,
                            0,  run.end,   static_cast<int32_t>(run.colourLast),  0,
                            0};
      fn(job, &span, 1);
      return;
    }
  }
  const int32_t bytes = BytesPerPixel(d.format);
  uint8_t* const first = horizontal ? PixelAddress(d.pixels, d.pitch, bytes, run.first, at)
                                    : PixelAddress(d.pixels, d.pitch, bytes, at, run.first);
  kGouraudWriters[d.format](run, first, horizontal ? bytes : d.pitch);
}

}  // namespace
}  // namespace ovr

extern "C" {

OV_RAST_API void RAST_HoriGouraudStrip(int32_t x1, uint32_t colour1, int32_t x2, uint32_t colour2,
                                       int32_t y) {
  ovr::GouraudStrip(true, x1, colour1, x2, colour2, y);
}

OV_RAST_API void RAST_VertGouraudStrip(int32_t y1, uint32_t colour1, int32_t y2, uint32_t colour2,
                                       int32_t x) {
  ovr::GouraudStrip(false, y1, colour1, y2, colour2, x);
}

}  // extern "C"
