// Whole-surface effects on an image or a screen: fade, grey scale, mirror,
// colour mask, phong-map and light spots and the 3 x 3 wrap-around blur,
// each run on the surface made current for the call; and the two that
// remake an image: the resize and the wrap-around scroll.
#include "vm/gfx/image_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/gfx/commands.h"
#include "vm/gfx/display.h"

namespace ovm::gfx {

int32_t ScaledSide(float f) {
  if (!(f >= 1.0f)) return 0;
  if (f >= static_cast<float>(kMaxScaledSide)) return kMaxScaledSide;
  return static_cast<int32_t>(f);
}

int64_t BlurWorkBytes(const OV_Viewport& v) {
  if (v.right < 0 || v.bottom < 0) return -1;
  // right x 4 x bottom <= 2^31 - 2, tested by division so nothing overflows.
  const int64_t row = int64_t{v.right} * 4;
  if (v.bottom != 0 && row > (int64_t{INT32_MAX} - 1) / v.bottom) return -1;
  return row * v.bottom + 1;
}

ScaleQuad ScaleQuadFor(int32_t w, int32_t h, int32_t nw, int32_t nh) {
  const int32_t right = std::max(nw, 2), bottom = std::max(nh - 1, 1);
  const int32_t u = std::max(w - 1, 0), v = std::max(h - 1, 0);
  return {{0, right, right, 0}, {0, 0, bottom, bottom}, {0, u, u, 0}, {0, 0, v, v}};
}

namespace {

// ---- The effect bracket --------------------------------------------------------

// Makes surface current, runs effect(target) inside the lock bracket, and
// makes the surface that was current before current again (which gives the
// rasteriser back its viewport). Nothing runs for a surface that is not
// valid, for a kind other than 1, 2 or 4 when anyKind is false, or when
// the surface cannot be locked.
template <class Effect>
void EffectBracket(int32_t surface, bool anyKind, Effect&& effect) {
  const int32_t saved = OV_GetCurrentSurface();
  OV_SetCurrentSurface(surface);
  const Target t = CurrentTarget();
  if (t.valid && (anyKind || DrawableKind(t.kind))) LockBracket(t, [&] { effect(t); });
  OV_SetCurrentSurface(saved);
}

// An effect on a description of the current surface, freed after it; a
// description that cannot be made skips the effect.
template <class Effect>
void Described(Effect&& effect) {
  SurfaceDesc* desc = DescribeSurface(g_surface.current);
  if (!desc) return;
  effect(desc);
  FreeDescription(desc);
}

// The bracketed effects that call one rasteriser function on a description.
template <class Effect>
void DescribedEffect(int32_t surface, bool bound, Effect&& effect) {
  if (bound) EffectBracket(surface, false, [&](const Target&) { Described(effect); });
}

// ---- The blur --------------------------------------------------------------------

// The largest sum of nine 8-bit channel values, and its table of results.
constexpr int32_t kMaxNineSum = 9 * 255;

// table[s] = trunc(s / divisor) clamped to 0 .. 255, the quotient in single
// precision and clamped before the conversion.
void FillDivisionTable(float divisor, uint8_t (&table)[kMaxNineSum + 1]) {
  for (int32_t s = 0; s <= kMaxNineSum; ++s) {
    const float q = static_cast<float>(s) / divisor;
    table[s] = q >= 255.0f ? uint8_t{255} : q > 0.0f ? static_cast<uint8_t>(q) : uint8_t{0};
  }
}

// The sums of column x of three work rows (the row above y, y and the row
// below, wrapping around inside the viewport) at index 1 + x - left, with
// the last column's sums also at 0 and the first's after the last, so that
// each pixel's three columns lie side by side. Red and blue are summed
// together in their own 16-bit halves (p AND 0xFF00FF: no carry reaches the
// other half, 9 x 255 < 2^16), green apart.
struct ColumnSums {
  uint32_t* redBlue;
  uint32_t* green;
};

void SumColumns(const OV_Viewport& v, int32_t y, const uint32_t* work, int64_t stride,
                const ColumnSums& sums) {
  const int32_t above = y == v.top ? v.bottom - 1 : y - 1;
  const int32_t below = y + 1 == v.bottom ? v.top : y + 1;
  const uint32_t* a = work + above * stride + v.left;
  const uint32_t* m = work + y * stride + v.left;
  const uint32_t* b = work + below * stride + v.left;
  const int32_t width = v.right - v.left;
  uint32_t* rb = sums.redBlue + 1;
  uint32_t* g = sums.green + 1;
  for (int32_t i = 0; i < width; ++i) {
    rb[i] = (a[i] & 0xFF00FFu) + (m[i] & 0xFF00FFu) + (b[i] & 0xFF00FFu);
    g[i] = ((a[i] >> 8) & 0xFFu) + ((m[i] >> 8) & 0xFFu) + ((b[i] >> 8) & 0xFFu);
  }
  sums.redBlue[0] = rb[width - 1];
  sums.green[0] = g[width - 1];
  rb[width] = rb[0];
  g[width] = g[0];
}

// One blurred row from its column sums: each pixel the sum of its three
// columns (summed in place first, a loop the compiler can widen), through
// the table, as a colour word with alpha 0.
void BlurRow(const ColumnSums& sums, int32_t width, const uint8_t (&table)[kMaxNineSum + 1],
             uint32_t* out) {
  uint32_t* rb = sums.redBlue;
  uint32_t* g = sums.green;
  for (int32_t i = 0; i < width; ++i) {
    rb[i] = rb[i] + rb[i + 1] + rb[i + 2];
    g[i] = g[i] + g[i + 1] + g[i + 2];
  }
  for (int32_t i = 0; i < width; ++i) {
    out[i] =
        uint32_t{table[rb[i] >> 16]} << 16 | uint32_t{table[g[i]]} << 8 | table[rb[i] & 0xFFFF];
  }
}

// The scratch bank of the blur beside its work bank: two rows of width + 2
// column sums and an output row of width words, or -1 beyond 2^31 - 1 bytes.
int64_t BlurScratchBytes(int32_t width) {
  const int64_t bytes = (int64_t{width} + 2) * 8 + int64_t{width} * 4;
  return bytes > INT32_MAX ? -1 : bytes;
}

// The work bank (right x 4 x bottom + 1 bytes) and a scratch bank: the
// viewport's rows read once each with one strip read, then each blurred
// row written back with one solid blit of its colour words (format 5, alpha
// 0), which stores each pixel as a copy-ink dot of that word would.
void Blur(const Target& t, float divisor) {
  const OV_Viewport& v = t.v;
  if (v.right <= v.left || v.bottom <= v.top) return;
  const int32_t width = v.right - v.left;
  const int64_t bytes = BlurWorkBytes(v), scratchBytes = BlurScratchBytes(width);
  if (bytes < 0 || scratchBytes < 0) return;
  Described([&](SurfaceDesc* desc) {
    // Left unset: every word read is written first (the strips, the sums).
    const int32_t bank = AllocBankForOverwrite(static_cast<int32_t>(bytes));
    const int32_t scratch =
        bank > 0 ? AllocBankForOverwrite(static_cast<int32_t>(scratchBytes)) : 0;
    auto* work = reinterpret_cast<uint32_t*>(BankData(bank));
    auto* words = reinterpret_cast<uint32_t*>(BankData(scratch));
    if (work && words) {
      const ptrdiff_t row = ptrdiff_t{width} + 2;
      const ColumnSums sums{words, words + row};
      uint32_t* out = words + 2 * row;
      const int64_t stride = v.right;
      for (int32_t y = v.top; y < v.bottom; ++y) {
        g_rast.RAST_PeekPixelStrip(desc, v.left, v.right, y, work + y * stride + v.left);
      }
      uint8_t table[kMaxNineSum + 1];
      FillDivisionTable(divisor, table);
      g_rast.RAST_SetSrcBuffer(out, width * 4, 5);
      for (int32_t y = v.top; y < v.bottom; ++y) {
        SumColumns(v, y, work, stride, sums);
        BlurRow(sums, width, table, out);
        g_rast.RAST_Blit(0, 0, width, 1, v.left, y, 0, 0);
      }
    }
    if (scratch > 0) VM_Free(scratch);
    if (bank > 0) VM_Free(bank);
  });
}

// ---- The resize ---------------------------------------------------------------------

// What a resize makes before it changes anything: a new image holding the
// storages the old one owns at the new size, and, to draw the old FX buffer
// onto the new one, a texture description of it and a plain draw mode.
struct Resized {
  int32_t image = 0;
  SurfaceDesc* texture = nullptr;
  SpriteDrawMode* drawMode = nullptr;
};

void Release(const Resized& r) {
  if (r.drawMode) g_rast.TPD_Free(r.drawMode);
  FreeDescription(r.texture);
  if (r.image > 0) OV_ImageDelete(r.image);
}

// The creation flags of the storages the image owns, with 0x100.
int32_t OwnedStorages(const ImageRecord& image) {
  return (image.videoPresent == 1 ? OV_IMAGE_VIDEO : 0) |
         (image.fx.fxPresent == 1 ? OV_IMAGE_FX : 0) |
         (image.texturePresent == 1 ? OV_IMAGE_TEXTURE : 0) |
         (image.type.flags & OV_IMAGE_SYSTEMMEMORY);
}

// Everything the resize of image n to nw x nh needs, or nothing at all.
bool MakeResized(int32_t n, int32_t nw, int32_t nh, Resized* out) {
  const ImageRecord& old = *ImageOf(n);
  const int32_t flags = OwnedStorages(old);
  const bool copiesFX =
      (flags & OV_IMAGE_FX) != 0 && FXBufferSound(old) && old.size.width > 0 && old.size.height > 0;
  if (copiesFX && (!g_rast.RAST_AllocSurfaceDesc || !g_rast.RAST_QuadT || !g_rast.TPD_Alloc ||
                   !g_rast.TPD_Free || !g_rast.RAST_SetBuffer || !g_rast.RAST_SetBufferViewPort)) {
    return false;
  }
  const ScreenRecord* screen = ScreenOf(old.screen);
  // The new FX buffer takes the screen's format: it must still be the old one's.
  if (!screen || ((flags & OV_IMAGE_FX) && screen->lock.format != old.fx.fxFormat)) return false;
  Resized r;
  r.image = OV_ImageCreate(old.screen, nw, nh, old.size.depth, flags);
  if (r.image > 0 && copiesFX) {
    const ImageRecord& from = *ImageOf(n);
    r.texture = g_rast.RAST_AllocSurfaceDesc(from.fx.fxFormat, from.fx.fxPixels, from.fx.fxPitch,
                                             from.size.width, from.size.height);
    if (r.texture) r.drawMode = g_rast.TPD_Alloc();
  }
  if (r.image <= 0 || (copiesFX && !r.drawMode)) {
    Release(r);
    return false;
  }
  *out = r;
  return true;
}

// The old storages' pixels drawn onto the new ones: display storages by a
// stretching display blit of the whole surface, the FX buffer as one
// textured quad.
void CopyResized(const ImageRecord& from, const Resized& r) {
  ImageRecord& to = *ImageOf(r.image);
  const OV_Rect src{0, 0, from.size.width, from.size.height};
  const OV_Rect dst{0, 0, to.size.width, to.size.height};
  const bool pixels = from.size.width > 0 && from.size.height > 0;
  if (pixels && from.videoPresent == 1 && to.videoPresent == 1) {
    DisplayBlt(to.videoSurface, &dst, from.videoSurface, &src, OV_BLT_WAIT, 0);
  }
  if (pixels && from.texturePresent == 1 && to.texturePresent == 1) {
    DisplayBlt(to.texture, &dst, from.texture, &src, OV_BLT_WAIT, 0);
  }
  if (r.drawMode) {
    const ScaleQuad q = ScaleQuadFor(from.size.width, from.size.height, dst.right, dst.bottom);
    g_rast.RAST_SetBufferViewPort(0, 0, dst.right, dst.bottom);
    g_rast.RAST_SetBuffer(to.fx.fxPixels, to.fx.fxPitch, to.fx.fxFormat);
    g_rast.RAST_QuadT(r.texture, q.x[0], q.y[0], q.u[0], q.v[0], q.x[1], q.y[1], q.u[1], q.v[1],
                      q.x[2], q.y[2], q.u[2], q.v[2], q.x[3], q.y[3], q.u[3], q.v[3], r.drawMode);
  }
}

// Exchanges the storages of two image records, so that deleting the second
// releases what the first owned.
void SwapStorages(ImageRecord& a, ImageRecord& b) {
  std::swap(a.videoPresent, b.videoPresent);
  std::swap(a.videoSurface, b.videoSurface);
  std::swap(a.fx, b.fx);
  std::swap(a.texturePresent, b.texturePresent);
  std::swap(a.texture, b.texture);
  std::swap(a.size, b.size);
}

}  // namespace
}  // namespace ovm::gfx

using namespace ovm;
using namespace ovm::gfx;

extern "C" {

void OV_ImageFade(int32_t surface, float percent) {
  DescribedEffect(surface, g_rast.RAST_FillRect_Fade != nullptr,
                  [&](SurfaceDesc* d) { g_rast.RAST_FillRect_Fade(d, percent); });
}

void OV_ImageGreyScale(int32_t surface) {
  DescribedEffect(surface, g_rast.RAST_FillRect_GreyScale != nullptr,
                  [&](SurfaceDesc* d) { g_rast.RAST_FillRect_GreyScale(d); });
}

void OV_ImagePhongMap(int32_t surface, int32_t cx, int32_t cy, uint32_t colour, float intensity,
                      float falloff) {
  DescribedEffect(surface, g_rast.RAST_FillRect_PhongMap != nullptr, [&](SurfaceDesc* d) {
    g_rast.RAST_FillRect_PhongMap(d, cx, cy, colour, intensity, falloff, 0);
  });
}

void OV_ImageLight(int32_t surface, int32_t cx, int32_t cy, float intensity, float falloff) {
  DescribedEffect(surface, g_rast.RAST_FillRect_Light != nullptr, [&](SurfaceDesc* d) {
    g_rast.RAST_FillRect_Light(d, cx, cy, intensity, falloff, 0);
  });
}

void OV_ImageMirror(int32_t surface, int32_t horizontal, int32_t vertical) {
  if (!g_rast.RAST_MirrorRect) return;
  EffectBracket(surface, false, [&](const Target& t) {
    const int32_t rect[4] = {t.v.left, t.v.top, t.v.right, t.v.bottom};
    g_rast.RAST_MirrorRect(rect, horizontal, vertical);
  });
}

void OV_ImageRGBMask(int32_t surface, uint32_t colour, int32_t mode) {
  if (!g_rast.RAST_Box) return;
  EffectBracket(surface, false, [&](const Target& t) {
    g_rast.RAST_Box(t.v.left, t.v.top, t.v.right, t.v.bottom, colour, mode);
  });
}

void OV_ImageBlur(int32_t surface, float divisor) {
  // A NaN divisor fails both tests and does nothing, like 0.
  if (!(divisor < 0.0f || divisor > 0.0f) || !g_rast.RAST_PeekPixelStrip ||
      !g_rast.RAST_SetSrcBuffer || !g_rast.RAST_Blit) {
    return;
  }
  divisor = std::clamp(divisor, -255.0f, 255.0f);
  EffectBracket(surface, true, [&](const Target& t) { Blur(t, divisor); });
}

int32_t OV_ImageScale(int32_t image, float sx, float sy, int32_t mode) {
  const ImageRecord* record = ImageOf(image);
  if (!record) return 0;
  const float w = static_cast<float>(record->size.width);
  const float h = static_cast<float>(record->size.height);
  const int32_t nw = ScaledSide(mode == 0 ? w * sx : std::floor(sx));
  const int32_t nh = ScaledSide(mode == 0 ? h * sy : std::floor(sy));
  if (nw < 1 || nh < 1) return 0;
  const int32_t saved = OV_GetCurrentSurface();
  // Everything is made before anything changes: a failure leaves the image
  // as it was, lock included.
  Resized r;
  if (!MakeResized(image, nw, nh, &r)) {
    OV_SetCurrentSurface(saved);
    return 0;
  }
  // A locked display surface may refuse the blits out of it.
  if (record->lock.locked != 0) OV_UnLockSurface(image);
  ImageRecord& target = *ImageOf(image);
  CopyResized(target, r);
  // The new storages and size into the image; deleting the new image then
  // releases the old storages and frees the old FX bank.
  SwapStorages(target, *ImageOf(r.image));
  Release(r);
  OV_SurfaceSetViewport(image, 0, 0, nw, nh);
  OV_ImageMaskColour(image, target.maskColour);
  OV_SetCurrentSurface(saved);
  return 1;
}

void OV_ImageScroll(int32_t image, int32_t dx, int32_t dy, int32_t mode) {
  const ImageRecord* record = ImageOf(image);
  if (!record || record->size.width <= 0 || record->size.height <= 0) return;
  // Remainders with the sign of the dividend.
  const int32_t xs = dx % record->size.width, ys = dy % record->size.height;
  if (xs == 0 && ys == 0) return;
  const int32_t saved = OV_GetCurrentSurface();
  OV_SetCurrentSurface(image);
  const int32_t copy = OV_ImageClone(image);
  if (copy > 0) {
    OV_ImageBltTile(copy, xs, ys, mode);
    OV_ImageDelete(copy);
  }
  OV_SetCurrentSurface(saved);
}

}  // extern "C"
