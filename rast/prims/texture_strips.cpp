// Texture strips along a row or a column: texels copied unchanged along a
// straight path of 16.16 texel coordinates, clipped to the viewport.
#include <algorithm>
#include <cstring>
#include <utility>

#include "orvane/ov_rast.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

struct TextureRun {
  int32_t first = 0, end = 0;
  int64_t u = 0, v = 0, du = 0, dv = 0;
};

int64_t Clamp64(int64_t x, int64_t hi) { return x < 0 ? 0 : (x > hi ? hi : x); }

// Orders the ends, clamps u to 0 .. (width - 1) * 65536 and v to
// 0 .. (height - 1) * 65536, steps by (end - start) / (right - left) and
// clips to [lo, hi), advancing a clipped start by its skipped steps.
bool PlanTexture(const SurfaceDesc* tex, int32_t p1, int32_t u1, int32_t v1, int32_t p2, int32_t u2,
                 int32_t v2, int32_t lo, int32_t hi, TextureRun* run) {
  if (p1 > p2) {
    std::swap(p1, p2);
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const int64_t n = int64_t{p2} - p1;
  if (p1 > hi || p2 < lo || !tex || n < 1) return false;
  if (!tex->pixels || tex->width <= 0 || tex->height <= 0) return false;
  const int64_t uMax = (int64_t{tex->width} - 1) * 65536, vMax = (int64_t{tex->height} - 1) * 65536;
  const int64_t uL = Clamp64(u1, uMax), uR = Clamp64(u2, uMax);
  const int64_t vL = Clamp64(v1, vMax), vR = Clamp64(v2, vMax);
  run->du = (uR - uL) / n;
  run->dv = (vR - vL) / n;
  run->u = uL;
  run->v = vL;
  run->first = p1;
  run->end = std::min(p2, hi);
  if (p1 < lo) {
    const int64_t skip = int64_t{lo} - p1;
    run->u += run->du * skip;
    run->v += run->dv * skip;
    run->first = lo;
  }
  return run->first < run->end;
}

// Copies the texel at column u >> 16, row v >> 16 to each pixel, moving by
// `stride` bytes per pixel.
template <int Bytes>
void CopyTexels(TextureRun run, const SurfaceDesc* tex, uint8_t* p, intptr_t stride) {
  for (int32_t i = run.first; i < run.end; ++i, p += stride) {
    const uint8_t* t =
        PixelAddress(tex->pixels, tex->pitch, Bytes, static_cast<int32_t>(run.u >> 16),
                     static_cast<int32_t>(run.v >> 16));
    std::memcpy(p, t, Bytes);
    run.u += run.du;
    run.v += run.dv;
  }
}

using TexelCopier = void (*)(TextureRun run, const SurfaceDesc* tex, uint8_t* p, intptr_t stride);
constexpr TexelCopier kTexelCopiers[6] = {
    nullptr, &CopyTexels<2>, &CopyTexels<2>, &CopyTexels<3>, &CopyTexels<4>, &CopyTexels<4>,
};

// The texture must have the destination's pixel size: its bytes are copied
// as destination pixels, and a narrower texture would be read past its rows.
bool TextureFits(const SurfaceDesc* tex) {
  const RenderTarget& d = gState.dest;
  return tex && ValidFormat(d.format) && d.pixels &&
         BytesPerPixel(tex->format) == BytesPerPixel(d.format);
}

// A strip along row `line` (vertical false) or column `line` (true).
void TextureStrip(const SurfaceDesc* tex, int32_t p1, int32_t u1, int32_t v1, int32_t p2,
                  int32_t u2, int32_t v2, int32_t line, bool vertical) {
  const Viewport& v = gState.view;
  const int32_t lineLo = vertical ? v.left : v.top, lineHi = vertical ? v.right : v.bottom;
  TextureRun run;
  if (line < lineLo || line >= lineHi || !TextureFits(tex)) return;
  if (!PlanTexture(tex, p1, u1, v1, p2, u2, v2, vertical ? v.top : v.left,
                   vertical ? v.bottom : v.right, &run))
    return;
  const RenderTarget& d = gState.dest;
  const int32_t bytes = BytesPerPixel(d.format);
  uint8_t* p = vertical ? PixelAddress(d.pixels, d.pitch, bytes, line, run.first)
                        : PixelAddress(d.pixels, d.pitch, bytes, run.first, line);
  kTexelCopiers[d.format](run, tex, p, vertical ? d.pitch : bytes);
}

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API void RAST_HoriTextureStrip(const SurfaceDesc* tex, int32_t x1, int32_t tu1, int32_t tv1,
                                       int32_t x2, int32_t tu2, int32_t tv2, int32_t y) {
  TextureStrip(tex, x1, tu1, tv1, x2, tu2, tv2, y, false);
}

OV_RAST_API void RAST_VertTextureStrip(const SurfaceDesc* tex, int32_t y1, int32_t tu1, int32_t tv1,
                                       int32_t y2, int32_t tu2, int32_t tv2, int32_t x) {
  TextureStrip(tex, y1, tu1, tv1, y2, tu2, tv2, x, true);
}

}  // extern "C"
