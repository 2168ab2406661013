// The global render state, its setters and the shared span buffer.
#include "rast/core/render_state.h"

#include <cstdlib>

namespace ovr {

RenderState gState;

namespace {

// The span buffer: grown on demand, never shrunk, released with the process.
SpanRecord* gSpans = nullptr;
int32_t gSpanCapacity = 0;

void SetTarget(RenderTarget& target, void* pixels, int32_t pitch, int32_t format) {
  target.pixels = static_cast<uint8_t*>(pixels);
  target.pitch = pitch;
  target.format = format;
}

}  // namespace

SpanRecord* BorrowSpans(int32_t n) {
  if (n <= gSpanCapacity) return gSpans;
  // Old contents are discarded, so free first: the peak stays at one buffer.
  std::free(gSpans);
  gSpans = static_cast<SpanRecord*>(std::malloc(static_cast<size_t>(n) * sizeof(SpanRecord)));
  gSpanCapacity = gSpans ? n : 0;
  return gSpans;
}

}  // namespace ovr

using ovr::gState;

extern "C" {

OV_RAST_API void RAST_SetBuffer(void* pixels, int32_t pitch, int32_t format) {
  ovr::SetTarget(gState.dest, pixels, pitch, format);
}

OV_RAST_API void RAST_SetSrcBuffer(void* pixels, int32_t pitch, int32_t format) {
  ovr::SetTarget(gState.src, pixels, pitch, format);
}

OV_RAST_API void RAST_SetSrcBlendBuffer(void* pixels, int32_t pitch, int32_t format) {
  ovr::SetTarget(gState.srcBlend, pixels, pitch, format);
}

OV_RAST_API void RAST_SetBufferViewPort(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  gState.view = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
}

// Touching test against the stored bounds: a rectangle starting exactly at
// right or bottom, or ending exactly at left or top, still counts.
OV_RAST_API int32_t RAST_ImageInViewPort(int32_t x, int32_t y, int32_t w, int32_t h) {
  const ovr::Viewport& v = gState.view;
  // 64-bit sums: x + w and y + h must not wrap for extreme arguments.
  if (x > v.right || y > v.bottom || int64_t{x} + w < v.left) return 0;
  return int64_t{y} + h >= v.top ? 1 : 0;
}

OV_RAST_API int32_t RAST_GetMMXState(void) { return gState.mmx; }

OV_RAST_API int32_t RAST_SetMMXState(int32_t v) {
  if (!CPU_CheckMMX()) return 0;
  gState.mmx = v & 1;
  return gState.mmx;
}

}  // extern "C"
