// A rasteriser that exports only a few of the names OV_VM binds: the
// destination, the viewport, the source and a box that fills its rectangle
// of a 32-bit destination with one mark, whatever the colour.
// RAST_Blit, RAST_FastDot and the rest are missing.
#include <cstdint>
#include <cstring>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
uint8_t* g_pixels = nullptr;
int32_t g_pitch = 0;
}  // namespace

STUB_API void RAST_SetBuffer(void* pixels, int32_t pitch, int32_t) {
  g_pixels = static_cast<uint8_t*>(pixels);
  g_pitch = pitch;
}
STUB_API void RAST_SetSrcBuffer(void*, int32_t, int32_t) {}
STUB_API void RAST_SetBufferViewPort(int32_t, int32_t, int32_t, int32_t) {}
STUB_API void RAST_Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t, int32_t) {
  const uint32_t mark = 0x5EB0A7;
  for (int32_t y = y1; g_pixels && y < y2; ++y) {
    for (int32_t x = x1; x < x2; ++x) std::memcpy(g_pixels + y * g_pitch + 4 * x, &mark, 4);
  }
}
