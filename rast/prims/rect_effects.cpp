// Rectangle effects over a descriptor's viewport: fade, grey scale, light
// spot, phong-map spot, 3 x 3 blur, mirror, scaled copy, map-block copy and
// the 32-bit alpha copy that the blend blits read.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "orvane/ov_rast.h"
#include "rast/core/bilinear.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"
#include "rast/prims/pixel_access.h"
#include "rast/prims/rect_rows.h"

namespace ovr {
namespace {

constexpr int32_t kBlurTableSize = 2304;  // 9 * 255 + 9: every sum of nine bytes

int32_t BytesOf(int32_t format) { return format == 3 ? 3 : (format >= 4 ? 4 : 2); }

// The first pixel of row y of the viewport.
uint8_t* ViewRow(const SurfaceDesc* desc, int32_t y) {
  return PixelAddress(static_cast<uint8_t*>(desc->pixels), desc->pitch, BytesOf(desc->format),
                      desc->viewLeft, y);
}

// Applies op(colour, x, y) -> colour to every pixel of the viewport, row by
// row, stored as RAST_PokeSurface stores it.
template <int F, typename Op>
void EachViewPixelAs(SurfaceDesc* desc, const Op& op) {
  for (int32_t y = desc->viewTop; y < desc->viewBottom; ++y) {
    uint8_t* p = ViewRow(desc, y);
    for (int32_t x = desc->viewLeft; x < desc->viewRight; ++x, p += kBpp<F>) {
      const uint32_t c = op(LoadColour<F>(p), x, y);
      StorePixel<F>(p, kBpp<F> == 4 ? c : RGBForFormat(c, F));
    }
  }
}

template <typename Op>
void EachViewPixel(SurfaceDesc* desc, const Op& op) {
  using Rows = void (*)(SurfaceDesc*, const Op&);
  static constexpr Rows kRows[6] = {nullptr,
                                    &EachViewPixelAs<kFormat565, Op>,
                                    &EachViewPixelAs<kFormat555, Op>,
                                    &EachViewPixelAs<kFormat888, Op>,
                                    &EachViewPixelAs<kFormatX888, Op>,
                                    &EachViewPixelAs<kFormatA888, Op>};
  if (ValidFormat(desc->format)) kRows[desc->format](desc, op);
}

// Hands every row of the viewport to rowFn(first byte, pixels).
template <typename RowFn>
void EachViewRow(const SurfaceDesc* desc, RowFn rowFn) {
  if (desc->viewRight <= desc->viewLeft) return;
  const int64_t w = static_cast<int64_t>(desc->viewRight) - desc->viewLeft;
  for (int32_t y = desc->viewTop; y < desc->viewBottom; ++y) rowFn(ViewRow(desc, y), w);
}

// Byte k of a colour word.
uint32_t ByteOf(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

// lum = (intensity - falloff * sqrt(dx^2 + dy^2)) / 255, dx from viewLeft + cx, dy absolute
double SpotLum(const SurfaceDesc* desc, int32_t x, int32_t y, int32_t cx, int32_t cy,
               float intensity, float falloff) {
  const double dx = static_cast<double>(static_cast<int64_t>(x) - desc->viewLeft - cx);
  const double dy = static_cast<double>(static_cast<int64_t>(cy) - y);
  const double d = std::sqrt(dx * dx + dy * dy);
  return (static_cast<double>(intensity) - static_cast<double>(falloff) * d) / 255.0;
}

// The pixel at (x, y) of a buffer, read directly as a colour word.
uint32_t RawColour(const SurfaceDesc* desc, int32_t x, int32_t y) {
  return ReadColour(
      PixelAddress(static_cast<uint8_t*>(desc->pixels), desc->pitch, BytesOf(desc->format), x, y),
      desc->format);
}

void RawWrite(SurfaceDesc* desc, int32_t x, int32_t y, uint32_t colour) {
  WriteColour(
      PixelAddress(static_cast<uint8_t*>(desc->pixels), desc->pitch, BytesOf(desc->format), x, y),
      desc->format, colour);
}

// Per byte: (p00 wa + p10 wb + p01 wc + p11 wd) >> 8, with
// wa = (256-fx)(256-fy) >> 8, wb = (256-fy) fx >> 8, wc = (256 fy - fx fy) >> 8, wd = fx fy / 256
uint32_t WeightedBilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                          uint32_t fy) {
  const uint32_t wa = ((256 - fx) * (256 - fy)) >> 8, wb = ((256 - fy) * fx) >> 8;
  const uint32_t wc = (fy * 256 - fx * fy) >> 8, wd = (fx * fy) / 256;
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t sum =
        ByteOf(p00, s) * wa + ByteOf(p10, s) * wb + ByteOf(p01, s) * wc + ByteOf(p11, s) * wd;
    out |= ((sum >> 8) & 0xFFu) << s;
  }
  return out;
}

// Calls fn(i) once for every i in lo .. hi - 1 that lies in a0 .. a1 - 1 or
// in b0 .. b1 - 1.
template <typename Fn>
void EachInEither(int64_t lo, int64_t hi, int64_t a0, int64_t a1, int64_t b0, int64_t b1,
                  const Fn& fn) {
  for (int64_t i = std::max(lo, a0); i < std::min(hi, a1); ++i) fn(i);
  for (int64_t i = std::max(lo, b0); i < std::min(hi, b1); ++i)
    if (i < a0 || i >= a1) fn(i);
}

// Exchanges n pixels of format F: p[k] with q[k * step bytes], each stored
// as a copy dot stores the colour word the other reads back as (5-5-5
// loses bit 15).
template <int F>
void SwapRunAs(uint8_t* p, uint8_t* q, int64_t step, int64_t n) {
  constexpr uint32_t kKept = F == kFormat555 ? 0x7FFFu : 0xFFFFFFFFu;
  for (int64_t k = 0; k < n; ++k, p += kBpp<F>, q += step) {
    const uint32_t a = LoadPixel<F>(p), b = LoadPixel<F>(q);
    StorePixel<F>(p, b & kKept);
    StorePixel<F>(q, a & kKept);
  }
}
using SwapRunFn = void (*)(uint8_t* p, uint8_t* q, int64_t step, int64_t n);
constexpr SwapRunFn kSwapRuns[6] = {nullptr,
                                    &SwapRunAs<kFormat565>,
                                    &SwapRunAs<kFormat555>,
                                    &SwapRunAs<kFormat888>,
                                    &SwapRunAs<kFormatX888>,
                                    &SwapRunAs<kFormatA888>};

// The blur table as a multiply and shift, when one gives every entry a sum
// of nine bytes can reach: min(255, ((j * mul) >> 16) >> shift) = table[j].
// The candidates are the rounded-up and rounded-down 2^(16 + shift) / a that
// fit 16 bits, the largest shift first; a non-positive a has the table 0.
BlurDivide BlurDivideFor(const uint8_t* table, double a) {
  BlurDivide d{table, 0, 0, false};
  const auto matches = [table](uint32_t mul, int shift) {
    for (uint32_t j = 0; j <= 9 * 255; ++j) {
      const uint32_t q = ((j * mul) >> 16) >> shift;
      if ((q > 255 ? 255 : q) != table[j]) return false;
    }
    return true;
  };
  if (!(a > 0.0)) {
    d.fits = matches(0, 0);
    return d;
  }
  for (int shift = 7; shift >= 0; --shift) {
    const double exact = std::ldexp(1.0, 16 + shift) / a;
    for (const double m : {std::ceil(exact), std::floor(exact)}) {
      if (!(m >= 1.0 && m < 65536.0)) continue;
      const auto mul = static_cast<uint32_t>(m);
      if (matches(mul, shift)) return {table, mul, shift, true};
    }
  }
  return d;
}

// The scaled copy row by row over the part of dst inside its viewport (where
// its pokes land), with the source reader and destination writer given:
// format-specific ones for the plain qualities, generic ones otherwise. The
// nearest sample reads 0 outside src's viewport, as its peek does.
template <typename Read, typename Write>
void ScaleRows(const SurfaceDesc* src, SurfaceDesc* dst, int32_t quality, Read read, Write write) {
  const int64_t stepX = static_cast<int64_t>(src->width) * 65536 / dst->width;
  const int64_t stepY = static_cast<int64_t>(src->height) * 65536 / dst->height;
  const int32_t j0 = dst->viewLeft > 0 ? dst->viewLeft : 0;
  const int32_t j1 = dst->viewRight < dst->width ? dst->viewRight : dst->width;
  const int32_t i0 = dst->viewTop > 0 ? dst->viewTop : 0;
  const int32_t i1 = dst->viewBottom < dst->height ? dst->viewBottom : dst->height;
  const int32_t srcBytes = BytesOf(src->format), dstBytes = BytesOf(dst->format);
  auto* const srcPixels = static_cast<uint8_t*>(src->pixels);
  const auto at = [&](int32_t x, int32_t y) {
    return read(PixelAddress(srcPixels, src->pitch, srcBytes, x, y));
  };
  for (int32_t i = i0; i < i1; ++i) {
    const int64_t v = i * stepY;
    const int32_t iy = static_cast<int32_t>(v >> 16);
    const auto fy = static_cast<uint32_t>((v >> 8) & 0xFF);
    const bool rowIn = iy >= src->viewTop && iy < src->viewBottom;
    const int32_t y1 = iy + 1 < src->height ? iy + 1 : iy;
    const int32_t vy1 = iy + 1 < src->viewBottom - 1 ? iy + 1 : src->viewBottom - 1;
    uint8_t* out = PixelAddress(static_cast<uint8_t*>(dst->pixels), dst->pitch, dstBytes, j0, i);
    for (int32_t j = j0; j < j1; ++j, out += dstBytes) {
      const int64_t u = j * stepX;
      const int32_t ix = static_cast<int32_t>(u >> 16);
      const auto fx = static_cast<uint32_t>((u >> 8) & 0xFF);
      uint32_t c = 0;
      if (quality == 0) {
        c = rowIn && ix >= src->viewLeft && ix < src->viewRight ? at(ix, iy) : 0;
      } else if (quality == 1) {
        const int32_t x1 = ix + 1 < src->width ? ix + 1 : ix;
        const uint32_t p00 = at(ix, iy), p10 = at(x1, iy), p01 = at(ix, y1), p11 = at(x1, y1);
        c = (p00 == p10 && p00 == p01 && p00 == p11) ? p00 : Bilinear(p00, p10, p01, p11, fx, fy);
      } else {
        const int32_t x1 = ix + 1 < src->viewRight - 1 ? ix + 1 : src->viewRight - 1;
        c = WeightedBilinear(RAST_PeekSurface(src, ix, iy), RAST_PeekSurface(src, x1, iy),
                             RAST_PeekSurface(src, ix, vy1), RAST_PeekSurface(src, x1, vy1), fx,
                             fy);
      }
      write(out, c);
    }
  }
}

// The bytes a descriptor's rows span, from the lowest address to past the
// highest (the pitch may be negative), as addresses.
struct ByteSpan {
  uintptr_t lo, hi;
};
ByteSpan SpanOf(const SurfaceDesc* d) {
  const auto base = reinterpret_cast<uintptr_t>(d->pixels);
  const int64_t rows = d->height > 0 ? d->height - 1 : 0;
  const int64_t first = std::min<int64_t>(0, rows * d->pitch);
  const int64_t last = std::max<int64_t>(0, rows * d->pitch);
  const int64_t row = static_cast<int64_t>(d->width > 0 ? d->width : 0) * BytesOf(d->format);
  return {base + static_cast<uintptr_t>(first), base + static_cast<uintptr_t>(last + row)};
}
bool SharesBytes(const SurfaceDesc* a, const SurfaceDesc* b) {
  const ByteSpan x = SpanOf(a), y = SpanOf(b);
  return x.lo < y.hi && y.lo < x.hi;
}
// Rows closer than a row's bytes share pixels with their neighbours.
bool RowsOverlap(const SurfaceDesc* d) {
  return d->height > 1 && std::abs(static_cast<int64_t>(d->pitch)) <
                              static_cast<int64_t>(d->width) * BytesOf(d->format);
}

// The destination columns and rows a scaled copy writes: the part of dst
// inside its viewport, where its pokes land.
struct ScaleArea {
  int64_t stepX, stepY;
  int32_t j0, j1, i0, i1;
};
ScaleArea ScaleAreaOf(const SurfaceDesc* src, const SurfaceDesc* dst) {
  ScaleArea a{};
  a.stepX = static_cast<int64_t>(src->width) * 65536 / dst->width;
  a.stepY = static_cast<int64_t>(src->height) * 65536 / dst->height;
  a.j0 = dst->viewLeft > 0 ? dst->viewLeft : 0;
  a.j1 = dst->viewRight < dst->width ? dst->viewRight : dst->width;
  a.i0 = dst->viewTop > 0 ? dst->viewTop : 0;
  a.i1 = dst->viewBottom < dst->height ? dst->viewBottom : dst->height;
  return a;
}

// The byte offset of source column x in its row, -1 outside src's viewport.
template <int S>
intptr_t SourceOffset(const SurfaceDesc* src, int32_t x) {
  return x >= src->viewLeft && x < src->viewRight ? static_cast<intptr_t>(x) * kBpp<S> : -1;
}

// Nearest samples row by row: the source column of each destination column
// found once (-1 outside src's viewport, which reads 0), and a destination
// row that samples the same source row as the one above copied from it.
template <int S, int D>
bool ScaleNearestAs(const SurfaceDesc* src, SurfaceDesc* dst) {
  const ScaleArea a = ScaleAreaOf(src, dst);
  if (a.j1 <= a.j0 || a.i1 <= a.i0) return true;
  const int64_t n = static_cast<int64_t>(a.j1) - a.j0;
  // The byte offset of each column's source pixel in its row, -1 outside
  // src's viewport.
  const std::unique_ptr<intptr_t[]> offsets(new (std::nothrow) intptr_t[static_cast<size_t>(n)]);
  if (!offsets) return false;
  intptr_t* const offset = offsets.get();
  bool allIn = true;
  for (int64_t k = 0; k < n; ++k) {
    offset[k] = SourceOffset<S>(src, static_cast<int32_t>(((a.j0 + k) * a.stepX) >> 16));
    allIn = allIn && offset[k] >= 0;
  }
  auto* srcPixels = static_cast<uint8_t*>(src->pixels);
  auto* dstPixels = static_cast<uint8_t*>(dst->pixels);
  const auto rowBytes = static_cast<size_t>(n * kBpp<D>);
  const auto store = [](uint8_t* p, uint32_t c) {
    StorePixel<D>(p, kBpp<D> == 4 ? c : RGBForFormat(c, D));
  };
  int32_t lastRow = -1;  // the source row of the destination row above, -1 for none
  for (int32_t i = a.i0; i < a.i1; ++i) {
    const auto iy = static_cast<int32_t>((i * a.stepY) >> 16);
    const bool rowIn = iy >= src->viewTop && iy < src->viewBottom;
    uint8_t* out = PixelAddress(dstPixels, dst->pitch, kBpp<D>, a.j0, i);
    if (rowIn && iy == lastRow) {
      std::memcpy(out, out - dst->pitch, rowBytes);
      continue;
    }
    const uint8_t* row = rowIn ? PixelAddress(srcPixels, src->pitch, kBpp<S>, 0, iy) : nullptr;
    if (row && allIn) {
      for (int64_t k = 0; k < n; ++k, out += kBpp<D>) store(out, LoadColour<S>(row + offset[k]));
    } else {
      for (int64_t k = 0; k < n; ++k, out += kBpp<D>)
        store(out, row && offset[k] >= 0 ? LoadColour<S>(row + offset[k]) : 0);
    }
    lastRow = rowIn ? iy : -1;
  }
  return true;
}

// The horizontal blends of one source row for every destination column;
// 32-bit rows go through the row kernels' blendWordRow.
template <int S>
void BlendSourceRow(const RectRowKernels& rows, const uint8_t* row, const LinearColumn* columns,
                    int64_t n, int64_t paired, uint64_t* out) {
  if constexpr (kBpp<S> == 4) {
    rows.blendWordRow(row, columns, n, paired, out);
  } else {
    for (int64_t k = 0; k < n; ++k) {
      const LinearColumn& c = columns[k];
      out[k] = HorizontalBlend(LoadColour<S>(row + c.x0 * kBpp<S>),
                               LoadColour<S>(row + c.x1 * kBpp<S>), c.fx);
    }
  }
}

// Bilinear samples row by row: each source row's horizontal blends made
// once and kept while the destination rows use them, then the two rows of
// a sample blended by fy. The same rounding as Bilinear (byte by byte).
template <int S, int D>
bool ScaleLinearAs(const SurfaceDesc* src, SurfaceDesc* dst) {
  const ScaleArea a = ScaleAreaOf(src, dst);
  if (a.j1 <= a.j0 || a.i1 <= a.i0) return true;
  const int64_t n = static_cast<int64_t>(a.j1) - a.j0;
  const auto count = static_cast<size_t>(n);
  const std::unique_ptr<LinearColumn[]> columnTable(new (std::nothrow) LinearColumn[count]);
  const std::unique_ptr<uint64_t[]> blends(new (std::nothrow) uint64_t[2 * count]);
  const std::unique_ptr<uint32_t[]> words(new (std::nothrow) uint32_t[count]);
  if (!columnTable || !blends || !words) return false;
  LinearColumn* const columns = columnTable.get();
  int64_t paired = 0;  // the leading columns whose two source columns are neighbours
  for (int64_t k = 0; k < n; ++k) {
    const int64_t u = (a.j0 + k) * a.stepX;
    const auto ix = static_cast<int32_t>(u >> 16);
    const auto fx = static_cast<uint32_t>((u >> 8) & 0xFF);
    LinearColumn& c = columns[k];
    c.x0 = ix;
    c.x1 = ix + 1 < src->width ? ix + 1 : ix;
    c.fx = fx;
    for (int l = 0; l < 4; ++l) {
      c.weights[l] = static_cast<uint16_t>(256 - fx);
      c.weights[l + 4] = static_cast<uint16_t>(fx);
    }
    if (c.x1 == c.x0 + 1 && paired == k) paired = k + 1;
  }
  uint64_t* held[2] = {blends.get(), blends.get() + n};
  int32_t heldRow[2] = {-1, -1};
  const RectRowKernels& rows = RectRows();
  const auto blendsOf = [&](int32_t y, int32_t keep) {
    for (int h = 0; h < 2; ++h)
      if (heldRow[h] == y) return held[h];
    const int h = heldRow[0] == keep ? 1 : 0;  // never overwrite the row still needed
    const uint8_t* row =
        PixelAddress(static_cast<uint8_t*>(src->pixels), src->pitch, kBpp<S>, 0, y);
    BlendSourceRow<S>(rows, row, columns, n, paired, held[h]);
    heldRow[h] = y;
    return held[h];
  };
  const auto blend = rows.blendRows;
  for (int32_t i = a.i0; i < a.i1; ++i) {
    const int64_t v = i * a.stepY;
    const auto iy = static_cast<int32_t>(v >> 16);
    const int32_t y1 = iy + 1 < src->height ? iy + 1 : iy;
    const auto fy = static_cast<uint32_t>((v >> 8) & 0xFF);
    const uint64_t* topRow = blendsOf(iy, y1);
    const uint64_t* bottomRow = blendsOf(y1, iy);
    blend(topRow, bottomRow, words.get(), n, fy);
    StoreColourRow<D>(
        PixelAddress(static_cast<uint8_t*>(dst->pixels), dst->pitch, kBpp<D>, a.j0, i), n,
        words.get());
  }
  return true;
}

// Weighted bilinear samples row by row: each column's two source columns
// (the right one clamped to viewRight - 1) and whether each lies inside
// src's viewport found once; a sample outside the viewport reads 0, as its
// peek does.
template <int S, int D>
bool ScaleWeightedAs(const SurfaceDesc* src, SurfaceDesc* dst) {
  struct Column {
    intptr_t at0, at1;  // byte offsets in a row, -1 outside the viewport
    uint32_t fx;
  };
  const ScaleArea a = ScaleAreaOf(src, dst);
  if (a.j1 <= a.j0 || a.i1 <= a.i0) return true;
  const int64_t n = static_cast<int64_t>(a.j1) - a.j0;
  const std::unique_ptr<Column[]> columnTable(new (std::nothrow) Column[static_cast<size_t>(n)]);
  if (!columnTable) return false;
  Column* const columns = columnTable.get();
  for (int64_t k = 0; k < n; ++k) {
    const int64_t u = (a.j0 + k) * a.stepX;
    const auto ix = static_cast<int32_t>(u >> 16);
    const int32_t x1 = ix + 1 < src->viewRight - 1 ? ix + 1 : src->viewRight - 1;
    columns[k] = {SourceOffset<S>(src, ix), SourceOffset<S>(src, x1),
                  static_cast<uint32_t>((u >> 8) & 0xFF)};
  }
  auto* srcPixels = static_cast<uint8_t*>(src->pixels);
  const auto rowOf = [&](int32_t y) -> const uint8_t* {
    return y >= src->viewTop && y < src->viewBottom
               ? PixelAddress(srcPixels, src->pitch, kBpp<S>, 0, y)
               : nullptr;
  };
  const auto at = [](const uint8_t* row, intptr_t offset) {
    return row && offset >= 0 ? LoadColour<S>(row + offset) : 0u;
  };
  for (int32_t i = a.i0; i < a.i1; ++i) {
    const int64_t v = i * a.stepY;
    const auto iy = static_cast<int32_t>(v >> 16);
    const int32_t y1 = iy + 1 < src->viewBottom - 1 ? iy + 1 : src->viewBottom - 1;
    const auto fy = static_cast<uint32_t>((v >> 8) & 0xFF);
    const uint8_t* top = rowOf(iy);
    const uint8_t* bottom = rowOf(y1);
    uint8_t* out = PixelAddress(static_cast<uint8_t*>(dst->pixels), dst->pitch, kBpp<D>, a.j0, i);
    for (int64_t k = 0; k < n; ++k, out += kBpp<D>) {
      const Column& c = columns[k];
      const uint32_t px = WeightedBilinear(at(top, c.at0), at(top, c.at1), at(bottom, c.at0),
                                           at(bottom, c.at1), c.fx, fy);
      StorePixel<D>(out, kBpp<D> == 4 ? px : RGBForFormat(px, D));
    }
  }
  return true;
}

// The qualities for one source and destination format; the general
// per-pixel walk when the row tables cannot be had.
template <int S, int D>
void ScaleRowsAs(const SurfaceDesc* src, SurfaceDesc* dst, int32_t quality) {
  const bool done = quality == 0   ? ScaleNearestAs<S, D>(src, dst)
                    : quality == 1 ? ScaleLinearAs<S, D>(src, dst)
                                   : ScaleWeightedAs<S, D>(src, dst);
  if (done) return;
  ScaleRows(
      src, dst, quality, [](const uint8_t* p) { return LoadColour<S>(p); },
      [](uint8_t* p, uint32_t c) { StorePixel<D>(p, kBpp<D> == 4 ? c : RGBForFormat(c, D)); });
}

using ScaleRowsFn = void (*)(const SurfaceDesc* src, SurfaceDesc* dst, int32_t quality);
#define OVR_SCALE_ROW(S)                                                                     \
  {                                                                                          \
    nullptr, &ScaleRowsAs<S, 1>, &ScaleRowsAs<S, 2>, &ScaleRowsAs<S, 3>, &ScaleRowsAs<S, 4>, \
        &ScaleRowsAs<S, 5>                                                                   \
  }
// [source format][destination format], formats 1 to 5.
constexpr ScaleRowsFn kScaleRows[6][6] = {
    {}, OVR_SCALE_ROW(1), OVR_SCALE_ROW(2), OVR_SCALE_ROW(3), OVR_SCALE_ROW(4), OVR_SCALE_ROW(5)};
#undef OVR_SCALE_ROW

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

// byte = min(255, byte * f >> 8), f = trunc(percent * 0.01f * 256) in 0..1024
OV_RAST_API void RAST_FillRect_Fade(SurfaceDesc* desc, float percent) {
  if (!desc) return;
  const double scaled = FadeScale(static_cast<double>(percent));
  const uint32_t f =
      !(scaled > 0.0) ? 0u : (scaled >= 1024.0 ? 1024u : static_cast<uint32_t>(scaled));
  if (desc->format >= kFormat888 && desc->format <= kFormatA888) {
    // Every stored byte is one byte of the colour word: fade the bytes.
    const auto fade = RectRows().fadeBytes;
    const int64_t bytes = BytesOf(desc->format);
    EachViewRow(desc, [&](uint8_t* row, int64_t w) { fade(row, w * bytes, f); });
    return;
  }
  EachViewPixel(desc, [f](uint32_t c, int32_t, int32_t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
      const uint32_t v = (ByteOf(c, s) * f) >> 8;
      out |= (v > 255 ? 255u : v) << s;
    }
    return out;
  });
}

// grey = (225 r + 723 g + 76 b) >> 10; pixel = top byte | grey * 0x010101
OV_RAST_API void RAST_FillRect_GreyScale(SurfaceDesc* desc) {
  if (!desc) return;
  if (desc->format == kFormatX888 || desc->format == kFormatA888) {
    const auto grey = RectRows().greyWords;
    EachViewRow(desc, [grey](uint8_t* row, int64_t w) { grey(row, w); });
    return;
  }
  EachViewPixel(desc, [](uint32_t c, int32_t, int32_t) {
    const uint32_t grey = (225 * ByteOf(c, 16) + 723 * ByteOf(c, 8) + 76 * ByteOf(c, 0)) >> 10;
    return (c & 0xFF000000u) | grey * 0x010101u;
  });
}

// channel = min(255, s * channel >> 16), s = trunc(lum * 65536); black where lum <= 0 or NaN
OV_RAST_API void RAST_FillRect_Light(SurfaceDesc* desc, int32_t cx, int32_t cy, float intensity,
                                     float falloff, int32_t) {
  if (!desc) return;
  EachViewPixel(desc, [&](uint32_t c, int32_t x, int32_t y) {
    double lum = SpotLum(desc, x, y, cx, cy, intensity, falloff);
    if (!(lum > 0.0)) return 0u;
    if (lum > 256.0) lum = 256.0;  // beyond 255 every non-zero channel saturates
    const uint64_t s = static_cast<uint64_t>(lum * 65536.0);
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const uint64_t v = (s * ByteOf(c, sh)) >> 16;
      out |= static_cast<uint32_t>(v > 255 ? 255 : v) << sh;
    }
    return out;
  });
}

// pixel = OV_RGB_With_AlphaIntensity(min(255, trunc(R lum)), ...); 0 where lum <= 0 or NaN
OV_RAST_API void RAST_FillRect_PhongMap(SurfaceDesc* desc, int32_t cx, int32_t cy, uint32_t colour,
                                        float intensity, float falloff, int32_t) {
  if (!desc) return;
  EachViewPixel(desc, [&](uint32_t, int32_t x, int32_t y) {
    const double lum = SpotLum(desc, x, y, cx, cy, intensity, falloff);
    if (!(lum > 0.0)) return 0u;
    const auto channel = [lum](uint32_t v) {
      const double t = static_cast<double>(v) * lum;  // 0 * infinity is NaN: no light
      return !(t > 0.0) ? 0 : (t >= 255.0 ? 255 : static_cast<int32_t>(t));
    };
    return OV_RGB_With_AlphaIntensity(channel(ByteOf(colour, 16)), channel(ByteOf(colour, 8)),
                                      channel(ByteOf(colour, 0)));
  });
}

// byte = table[sum of the byte over the 3 x 3 neighbourhood, edges repeated],
// table[j] = clamp(trunc(j / amount), 0, 255)
OV_RAST_API void RAST_FillRect_Blur(SurfaceDesc* desc, float amount) {
  if (!desc || !ValidFormat(desc->format) || std::isnan(amount) || amount == 0.0f) return;
  const int32_t left = desc->viewLeft, top = desc->viewTop;
  const int32_t right = desc->viewRight, bottom = desc->viewBottom;
  if (right <= left || bottom <= top) return;
  const double a =
      amount < -255.0f ? -255.0 : (amount > 255.0f ? 255.0 : static_cast<double>(amount));
  uint8_t table[kBlurTableSize];
  for (int32_t j = 0; j < kBlurTableSize; ++j) {
    const double q = static_cast<double>(j) / a;
    table[j] = !(q > 0.0) ? 0 : (q >= 255.0 ? 255 : static_cast<uint8_t>(q));
  }
  const RectRowKernels& rows = RectRows();
  const BlurDivide divide =
      &rows == &PlainRectRows() ? BlurDivide{table, 0, 0, false} : BlurDivideFor(table, a);
  // Three original rows of the viewport (row y - 1, y, y + 1, edges
  // repeated), the blurred row and the column sums; row y is overwritten
  // only after its last use as a neighbour was read.
  const int64_t w = static_cast<int64_t>(right) - left;
  const auto n = static_cast<size_t>(w);
  const std::unique_ptr<uint32_t[]> work(new (std::nothrow) uint32_t[n * 4]);
  const std::unique_ptr<uint64_t[]> sums(new (std::nothrow) uint64_t[n + 2]);
  if (!work || !sums) return;  // no work area: the area is left as it is
  uint32_t* window[3] = {work.get(), work.get() + w, work.get() + 2 * w};
  uint32_t* out = work.get() + 3 * w;
  const ColourRowReader read = ColourRowReaderFor(desc->format);
  const ColourRowWriter write = ColourRowWriterFor(desc->format);
  read(ViewRow(desc, top), w, window[1]);
  std::memcpy(window[0], window[1], n * 4);
  if (bottom - top > 1)
    read(ViewRow(desc, top + 1), w, window[2]);
  else
    std::memcpy(window[2], window[1], n * 4);
  for (int32_t y = top; y < bottom; ++y) {
    rows.blurRow(window[0], window[1], window[2], out, w, divide, sums.get());
    write(ViewRow(desc, y), w, out);
    // Shift the window down one row: the next row below, or the last repeated.
    uint32_t* const oldest = window[0];
    window[0] = window[1];
    window[1] = window[2];
    window[2] = oldest;
    if (y + 2 < bottom)
      read(ViewRow(desc, y + 2), w, window[2]);
    else
      std::memcpy(window[2], window[1], n * 4);
  }
}

// Exchanges pixels in pairs as RAST_Point and RAST_Dot (mode 1) would, clipped
// to the viewport: (x, y) with (left + right - 1 - x, y) and/or
// (x, top + bottom - 1 - y). Pairs with both pixels inside the viewport are
// exchanged a run at a time in the buffer; the others pixel by pixel, a
// partner outside reading 0; pairs with neither pixel inside change nothing
// and are not visited, so a huge rectangle costs only its viewport's pixels.
OV_RAST_API void RAST_MirrorRect(const int32_t* rect, int32_t horizontal, int32_t vertical) {
  if (!rect) return;
  const bool h = (horizontal & 1) != 0, v = (vertical & 1) != 0;
  if (!h && !v) return;
  const RenderTarget dest = gState.dest;
  if (!ValidFormat(dest.format) || !dest.pixels) return;  // nothing read, nothing drawn
  const int64_t left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
  const int64_t w = right - left, hgt = bottom - top;
  const int64_t mx = left + right - 1, my = top + bottom - 1;
  const Viewport view = gState.view;
  const auto exchange = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const auto fits = [](int64_t c) { return c >= INT32_MIN && c <= INT32_MAX; };
    const bool in1 = fits(x1) && fits(y1), in2 = fits(x2) && fits(y2);
    const auto point = [](bool ok, int64_t x, int64_t y) {
      return ok ? RAST_Point(static_cast<int32_t>(x), static_cast<int32_t>(y)) : 0u;
    };
    const uint32_t a = point(in1, x1, y1), b = point(in2, x2, y2);
    if (in1) RAST_Dot(static_cast<int32_t>(x1), static_cast<int32_t>(y1), b, 1);
    if (in2) RAST_Dot(static_cast<int32_t>(x2), static_cast<int32_t>(y2), a, 1);
  };
  const SwapRunFn swapRun = kSwapRuns[dest.format];
  const auto swapReversed = RectRows().swapReversed;
  const int bytes = BytesOf(dest.format);
  // Runs are exchanged a vector at a time: only where the viewport's rows
  // share no bytes, else pixel by pixel in order.
  const bool rowsApart = std::abs(static_cast<int64_t>(dest.pitch)) >=
                         (static_cast<int64_t>(view.right) - view.left) * bytes;
  // Columns x0 .. x1 - 1 of row y with their partners in row y2: column
  // mx - x when mirrored, else x.
  const auto pairRow = [&](int64_t y, int64_t y2, int64_t x0, int64_t x1, bool mirrored) {
    const auto inRows = [&view](int64_t r) { return r >= view.top && r < view.bottom; };
    const bool in = inRows(y), in2 = inRows(y2);
    if (!in && !in2) return;  // neither pixel of any pair is drawn
    int64_t a = x0, b = x0;   // the run whose pairs lie inside the viewport
    if (in && in2 && rowsApart) {
      a = std::max<int64_t>(x0, view.left);
      b = std::min<int64_t>(x1, view.right);
      if (mirrored) {
        a = std::max<int64_t>(a, mx - view.right + 1);
        b = std::min<int64_t>(b, mx - view.left + 1);
      }
      if (b < a) a = b = x0;
    }
    // Pixel by pixel elsewhere, skipping pairs with neither pixel in the viewport.
    const int64_t p0 = mirrored ? mx - view.right + 1 : view.left;
    const int64_t p1 = mirrored ? mx - view.left + 1 : view.right;
    const auto one = [&](int64_t x) { exchange(x, y, mirrored ? mx - x : x, y2); };
    EachInEither(x0, a, view.left, view.right, p0, p1, one);
    if (b > a) {
      uint8_t* p = dest.At(static_cast<int32_t>(a), static_cast<int32_t>(y));
      uint8_t* q = dest.At(static_cast<int32_t>(mirrored ? mx - a : a), static_cast<int32_t>(y2));
      if (mirrored && bytes == 4)
        swapReversed(p, q, b - a);
      else
        swapRun(p, q, mirrored ? -bytes : bytes, b - a);
    }
    EachInEither(std::max(a, b), x1, view.left, view.right, p0, p1, one);
  };
  // Rows with a pixel in the viewport: row y itself, or its partner my - y.
  const int64_t r0 = my - view.bottom + 1, r1 = my - view.top + 1;
  if (h && !v) {
    EachInEither(top, bottom, view.top, view.bottom, view.top, view.bottom,
                 [&](int64_t y) { pairRow(y, y, left, left + w / 2, true); });
  } else {
    EachInEither(top, top + hgt / 2, view.top, view.bottom, r0, r1,
                 [&](int64_t y) { pairRow(y, my - y, left, right, h); });
    if (h && hgt > 0 && hgt % 2 != 0)
      pairRow(top + hgt / 2, top + hgt / 2, left, left + w / 2, true);
  }
}

// dst(j, i) = src sample at (j stepX, i stepY) in 16.16, step = src size * 65536 / dst size
OV_RAST_API void RAST_ScaleSurface(const SurfaceDesc* src, SurfaceDesc* dst, int32_t quality) {
  if (!src || !dst || dst->width <= 0 || dst->height <= 0 || !ValidFormat(dst->format)) return;
  if (quality != 0 && quality != 1 && quality != 1111) return;
  if (quality == 1 && (!ValidFormat(src->format) || src->width <= 0 || src->height <= 0)) return;
  // The row forms read each source row once, ahead of the writes: only when
  // no write can land on a pixel still to be read, or on another row.
  if (ValidFormat(src->format) && !SharesBytes(src, dst) && !RowsOverlap(dst)) {
    kScaleRows[src->format][dst->format](src, dst, quality);
  } else {
    const ColourReader read = ColourReaderFor(src->format);
    const int32_t format = dst->format;
    ScaleRows(src, dst, quality, read,
              [format](uint8_t* p, uint32_t c) { WriteColour(p, format, c); });
  }
}

// Copies rows y1 .. y2 - 1, columns x1 .. x2 - 1 of src to dst at (dx, dy)
// through rowBuffer; 1 when the block holds a transparent pixel (format 5:
// top byte not 0xFF; others: the mask colour at src's precision).
OV_RAST_API int32_t RAST_CopyRect_MoveMapBlk(const SurfaceDesc* src, int32_t x1, int32_t y1,
                                             int32_t x2, int32_t y2, SurfaceDesc* dst, int32_t dx,
                                             int32_t dy, uint32_t* rowBuffer, uint32_t maskColour) {
  if (!src || !dst || !rowBuffer || !ValidFormat(src->format) || x2 <= x1 || y2 <= y1) return 0;
  const uint32_t mask = RGBTruncateForFormat(maskColour, src->format);
  const int64_t w = static_cast<int64_t>(x2) - x1;
  const int32_t rows = y2 - y1;
  // When both blocks share pixels, copy from the far end so that no source
  // row is overwritten before it is read.
  const uint8_t* srcFirst =
      PixelAddress(static_cast<uint8_t*>(src->pixels), src->pitch, BytesOf(src->format), x1, y1);
  const uint8_t* dstFirst =
      PixelAddress(static_cast<uint8_t*>(dst->pixels), dst->pitch, BytesOf(dst->format), dx, dy);
  const bool backwards = dstFirst > srcFirst;
  int32_t transparent = 0;
  for (int32_t k = 0; k < rows; ++k) {
    const int32_t r = backwards ? rows - 1 - k : k;
    RAST_PeekPixelStrip(src, x1, x2, y1 + r, rowBuffer);
    for (int64_t i = 0; i < w; ++i) {
      const uint32_t c = rowBuffer[i];
      if (!transparent) transparent = src->format == 5 ? (c >> 24) != 0xFF : c == mask;
      RawWrite(dst, dx + static_cast<int32_t>(i), dy + r, c);
    }
  }
  return transparent;
}

// dst = src with per-pixel alpha: format-5 dst gets top byte 0 on src's mask
// colour and 0xFF elsewhere (16/24-bit src); other dst formats get src & 0xFFFFFF.
// Pixels with no source pixel become 0.
OV_RAST_API void RAST_PrepareFXSurface(const SurfaceDesc* src, SurfaceDesc* dst, int32_t flag) {
  if (flag != 0 || !src || !dst) return;
  const bool keyed = src->format >= 1 && src->format <= 3;
  const uint32_t mask = RGBTruncateForFormat(src->maskColour, src->format);
  for (int32_t i = 0; i < dst->height; ++i) {
    for (int32_t j = 0; j < dst->width; ++j) {
      const bool held = ValidFormat(src->format) && i < src->height && j < src->width;
      uint32_t c = held ? RawColour(src, j, i) : 0;
      if (dst->format != 5)
        c &= 0xFFFFFFu;
      else if (held && keyed)
        c = (c & 0xFFFFFFu) | (c == mask ? 0u : 0xFF000000u);
      RawWrite(dst, j, i, c);
    }
  }
}

}  // extern "C"
