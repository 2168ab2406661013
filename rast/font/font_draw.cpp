// CRF_Draw, CRF_TextWidth and CRF_TextHeight: strings of a font's
// characters drawn run by run into the destination target, clipped to the
// viewport, in the draw modes 0 (replace), 1 (blend over the destination)
// and 2 (blend over the backdrop colour).
#include "rast/font/font_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/colour_word.h"
#include "rast/core/cpu.h"
#include "rast/core/render_state.h"
#include "rast/core/saturate.h"
#include "rast/core/span_fill_pixel.h"
#include "rast/font/font.h"

namespace ovr {

bool gFontFastPath = true;

namespace {

constexpr int64_t kMaxScan = 32000;

// What one call's drawers share: the colour in the destination format, its
// top byte, the backdrop in the destination format, and for depth-8 modes 0
// and 2 the pixel of each intensity.
struct DrawCtx {
  uint32_t colour;
  uint32_t alpha;
  uint32_t colourPx;
  uint32_t backdropPx;
  uint32_t table[256];
  uint32_t tableColour;  // the colour, backdrop, format and mode the table was built for
  uint32_t tableBackdrop;
  int32_t tableFormat;  // 0: not built
  int32_t tableMode;
};
DrawCtx gCtx;

// A colour word as a pixel value of Fmt (formats 4 and 5 keep the top byte).
template <int Fmt>
uint32_t ToPixel(uint32_t c) {
  return ov_colour::PixelForFormat(c, Fmt);
}

// d + ((c - d) * a >> 8) on each field at the format's precision, the top
// byte of 32-bit pixels included. On bytes it equals
// (c * a + d * (256 - a)) >> 8, which two fields at a time compute without
// carries (each product sum stays below 2^16).
template <int Fmt>
uint32_t Blend(uint32_t d, uint32_t c, uint32_t a) {
  if constexpr (kBpp<Fmt> == 2) {
    return Combine<Fmt, kOpAlpha, false>(d, c, a);
  } else {
    const uint32_t na = 256 - a;
    const uint32_t rb = (((c & 0xFF00FFu) * a + (d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((c >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * na) & 0xFF00FF00u;
    return rb | ag;
  }
}

// The colour's channels scaled by a depth-32 value: (v_ch * (c_ch + 1)) >> 8
// for red, green, blue and alpha.
uint32_t Tint(uint32_t v, uint32_t c) {
  uint32_t m = 0;
  for (int s = 0; s < 32; s += 8) m |= ((((v >> s) & 0xFF) * (((c >> s) & 0xFF) + 1)) >> 8) << s;
  return m;
}

// One run of n pixels at dst; pix holds the run's values, or is null for a
// solid run (every value 255, or 0xFFFFFFFF at depth 32).
using RunDrawer = void (*)(uint8_t* dst, const uint8_t* pix, int32_t n);

template <int Fmt>
void FillConst(uint8_t* dst, int32_t n, uint32_t px) {
  for (int32_t i = 0; i < n; ++i, dst += kBpp<Fmt>) StorePixel<Fmt>(dst, px);
}

template <int Fmt>
void BlendConst(uint8_t* dst, int32_t n, uint32_t px, uint32_t a) {
  for (int32_t i = 0; i < n; ++i, dst += kBpp<Fmt>)
    StorePixel<Fmt>(dst, Blend<Fmt>(LoadPixel<Fmt>(dst), px, a));
}

// Depth 8: modes 0 and 2 look the pixel up by intensity, mode 1 blends by
// a = (v * (A + 1)) >> 8.
template <int Fmt, int Mode>
void DrawRun8(uint8_t* dst, const uint8_t* pix, int32_t n) {
  const DrawCtx& c = gCtx;
  if constexpr (Mode != 1) {
    if (!pix) return FillConst<Fmt>(dst, n, c.table[255]);
    for (int32_t i = 0; i < n; ++i, dst += kBpp<Fmt>) StorePixel<Fmt>(dst, c.table[pix[i]]);
  } else {
    if (!pix) return BlendConst<Fmt>(dst, n, c.colourPx, (255 * (c.alpha + 1)) >> 8);
    for (int32_t i = 0; i < n; ++i, dst += kBpp<Fmt>) {
      const uint32_t a = (uint32_t{pix[i]} * (c.alpha + 1)) >> 8;
      StorePixel<Fmt>(dst, Blend<Fmt>(LoadPixel<Fmt>(dst), c.colourPx, a));
    }
  }
}

template <int Fmt, int Mode>
void DrawRun32(uint8_t* dst, const uint8_t* pix, int32_t n) {
  const DrawCtx& c = gCtx;
  if (!pix) {
    // Tint(0xFFFFFFFF, c) is c itself.
    if constexpr (Mode == 0) FillConst<Fmt>(dst, n, c.colourPx);
    if constexpr (Mode == 1) BlendConst<Fmt>(dst, n, c.colourPx, c.alpha);
    if constexpr (Mode == 2) FillConst<Fmt>(dst, n, Blend<Fmt>(c.backdropPx, c.colourPx, c.alpha));
    return;
  }
  for (int32_t i = 0; i < n; ++i, dst += kBpp<Fmt>) {
    const uint32_t m = Tint(LoadU32(pix + 4 * ptrdiff_t{i}), c.colour);
    if constexpr (Mode == 0) {
      StorePixel<Fmt>(dst, ToPixel<Fmt>(m));
    } else {
      const uint32_t under = Mode == 1 ? LoadPixel<Fmt>(dst) : c.backdropPx;
      StorePixel<Fmt>(dst, Blend<Fmt>(under, ToPixel<Fmt>(m), m >> 24));
    }
  }
}

#if defined(__SSE2__)
// Four 32-bit pixels d blended towards colours c by alphas a, colours and
// alphas in 16-bit lanes (the _lo halves for pixels 0 and 1, _hi for 2 and
// 3; each alpha over its pixel's four lanes): per byte
// (c * a + d * (256 - a)) >> 8, Blend's result, whose sum stays below 2^16.
inline __m128i Blend4(__m128i d, __m128i c_lo, __m128i c_hi, __m128i a_lo, __m128i a_hi) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  auto half = [&](__m128i d16, __m128i c16, __m128i a) {
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(c16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a)));
    return _mm_srli_epi16(sum, 8);
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero), c_lo, a_lo),
                          half(_mm_unpackhi_epi8(d, zero), c_hi, a_hi));
}

// The first n (1 to 3) 32-bit words at p in a vector's low lanes, the
// other lanes 0; the store of a vector's first n words. Runs end on these
// instead of a pixel loop, which short runs would spend most time in.
inline __m128i LoadWords(const uint8_t* p, int32_t n) {
  const __m128i first = _mm_cvtsi32_si128(static_cast<int>(LoadU32(p)));
  if (n == 1) return first;
  const __m128i second = _mm_cvtsi32_si128(static_cast<int>(LoadU32(p + 4)));
  const __m128i pair = _mm_unpacklo_epi32(first, second);
  if (n == 2) return pair;
  return _mm_unpacklo_epi64(pair, _mm_cvtsi32_si128(static_cast<int>(LoadU32(p + 8))));
}
inline void StoreWords(uint8_t* p, __m128i v, int32_t n) {
  for (int32_t k = 0; k < n; ++k, v = _mm_srli_si128(v, 4)) {
    const auto w = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p + 4 * ptrdiff_t{k}, &w, 4);
  }
}

// Depth 8, mode 1 on a 32-bit target, four pixels at a time: the plain
// run's pixels, with a = (v * (A + 1)) >> 8 per pixel (below 2^16 in a lane).
void DrawRun8Blend32Sse2(uint8_t* dst, const uint8_t* pix, int32_t n) {
  const DrawCtx& c = gCtx;
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c.colourPx)), zero);
  const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(c.alpha + 1));
  const __m128i solid = _mm_set1_epi16(static_cast<int16_t>((255 * (c.alpha + 1)) >> 8));
  // four intensities (the low bytes of v4) over the four pixels d
  auto four = [&](uint32_t v4, __m128i d) {
    if (!pix) return Blend4(d, c16, c16, solid, solid);
    const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v4)), zero);
    const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(v, scale), 8);
    const __m128i pairs = _mm_unpacklo_epi16(a, a);  // a0 a0 a1 a1 a2 a2 a3 a3
    return Blend4(d, c16, c16, _mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs));
  };
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint8_t* q = dst + 4 * ptrdiff_t{i};
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), four(pix ? LoadU32(pix + i) : 0, d));
  }
  if (i == n) return;
  const int32_t rest = n - i;
  uint32_t v4 = 0;
  for (int32_t k = 0; pix && k < rest; ++k) v4 |= uint32_t{pix[i + k]} << (8 * k);
  uint8_t* q = dst + 4 * ptrdiff_t{i};
  StoreWords(q, four(v4, LoadWords(q, rest)), rest);
}

// Depth 32 on a 32-bit target, four pixels at a time in 16-bit lanes:
// m = (v * (c + 1)) >> 8 per channel (below 2^16), then mode 0 stores m,
// modes 1 and 2 blend m over the destination or the backdrop by m's alpha.
// Solid runs stay with the plain fills.
template <int Mode>
void DrawRun32Sse2(uint8_t* dst, const uint8_t* pix, int32_t n) {
  if (!pix) return DrawRun32<kFormatX888, Mode>(dst, pix, n);
  const DrawCtx& c = gCtx;
  const __m128i zero = _mm_setzero_si128();
  const __m128i scale = _mm_add_epi16(
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c.colour)), zero), _mm_set1_epi16(1));
  const __m128i backdrop = _mm_set1_epi32(static_cast<int>(c.backdropPx));
  // each pixel's alpha lane copied over its four lanes
  auto alphas = [](__m128i m) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xFF), 0xFF); };
  // four values v over the four pixels d
  auto four = [&](__m128i v, __m128i d) {
    const __m128i mlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), scale), 8);
    const __m128i mhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), scale), 8);
    if constexpr (Mode == 0) return _mm_packus_epi16(mlo, mhi);
    return Blend4(Mode == 1 ? d : backdrop, mlo, mhi, alphas(mlo), alphas(mhi));
  };
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint8_t* q = dst + 4 * ptrdiff_t{i};
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pix + 4 * ptrdiff_t{i}));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     four(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q))));
  }
  if (i == n) return;
  uint8_t* q = dst + 4 * ptrdiff_t{i};
  StoreWords(q, four(LoadWords(pix + 4 * ptrdiff_t{i}, n - i), LoadWords(q, n - i)), n - i);
}
#endif

// Draws one character bitmap with its cell's top-left at (x, y).
template <RunDrawer Draw, int32_t Bpp, bool Clip>
void DrawRows(const uint8_t* b, int64_t x, int64_t y) {
  const Viewport& v = gState.view;
  const int32_t top = BlockWord(b, kBlockTop), bottom = BlockWord(b, kBlockBottom);
  const uint8_t* runs = b + BlockWord(b, kBlockRuns);
  const int32_t pixOff = BlockWord(b, kBlockPixels);
  const uint8_t* pixels = pixOff ? b + pixOff : nullptr;
  const int32_t dbpp = BytesPerPixel(gState.dest.format);
  const int64_t first = std::max<int64_t>(top, int64_t{v.top} - y);
  const int64_t last = std::min<int64_t>(bottom, int64_t{v.bottom} - y);
  for (int64_t r = first; r < last; ++r) {
    const uint32_t rowOff = LoadU32(runs + 4 * (r - top));
    if (rowOff == 0) continue;
    const uint8_t* run = runs + rowOff;
    const uint8_t* pix = pixels ? pixels + LoadU32(pixels + 4 * (r - top)) : nullptr;
    uint8_t* row = gState.dest.Row(static_cast<int32_t>(y + r));
    const int32_t n = LoadU16(run);
    for (int32_t i = 0; i < n; ++i) {
      int64_t sx = x + LoadU16(run + 2 + 4 * ptrdiff_t{i});
      const int32_t len = LoadU16(run + 4 + 4 * ptrdiff_t{i});
      int64_t ex = sx + len;
      const uint8_t* p = pix;
      if (pix) pix += static_cast<int64_t>(len) * Bpp;
      if constexpr (Clip) {
        if (sx >= v.right) break;
        if (ex <= v.left) continue;
        if (sx < v.left) {
          if (p) p += (v.left - sx) * Bpp;
          sx = v.left;
        }
        ex = std::min<int64_t>(ex, v.right);
      }
      Draw(row + sx * dbpp, p, static_cast<int32_t>(ex - sx));
    }
  }
}

template <RunDrawer Draw, int32_t Bpp>
void DrawChr(const uint8_t* b, int64_t x, int64_t y) {
  const Viewport& v = gState.view;
  const int32_t top = BlockWord(b, kBlockTop), bottom = BlockWord(b, kBlockBottom);
  if (top < 0 || bottom < 0 || BlockWord(b, kBlockRuns) == 0 || x >= v.right ||
      x + BlockWord(b, kBlockWidth) < v.left)
    return;
  const bool inside = x >= v.left && x + BlockWord(b, kBlockWidth) <= v.right && y + top >= v.top &&
                      y + bottom <= v.bottom;
  if (inside && gFontFastPath) {
    DrawRows<Draw, Bpp, false>(b, x, y);
  } else {
    DrawRows<Draw, Bpp, true>(b, x, y);
  }
}

// One character bitmap drawn with its cell's top-left at (x, y).
using ChrDrawer = void (*)(const uint8_t* b, int64_t x, int64_t y);

// The drawers by destination format, depth (8, 32) and draw mode, each with
// its run drawer inlined; formats 4 and 5 share theirs, and depth-8 mode 0
// is one table look-up for both 16-bit formats.
template <int Fmt>
constexpr ChrDrawer kRow[2][3] = {
    {DrawChr<DrawRun8<Fmt == kFormat555 ? kFormat565 : Fmt, 0>, 1>, DrawChr<DrawRun8<Fmt, 1>, 1>,
     DrawChr<DrawRun8<Fmt, 2>, 1>},
    {DrawChr<DrawRun32<Fmt, 0>, 4>, DrawChr<DrawRun32<Fmt, 1>, 4>, DrawChr<DrawRun32<Fmt, 2>, 4>}};
constexpr const ChrDrawer (*kDrawers[6])[3] = {nullptr,           kRow<kFormat565>,
                                               kRow<kFormat555>,  kRow<kFormat888>,
                                               kRow<kFormatX888>, kRow<kFormatX888>};

// The SSE2 drawers by the same indices, null where the plain drawer serves.
#if defined(__SSE2__)
constexpr ChrDrawer kWide32[2][3] = {
    {nullptr, DrawChr<DrawRun8Blend32Sse2, 1>, nullptr},
    {DrawChr<DrawRun32Sse2<0>, 4>, DrawChr<DrawRun32Sse2<1>, 4>, DrawChr<DrawRun32Sse2<2>, 4>}};
constexpr const ChrDrawer (*kWideDrawers[6])[3] = {nullptr, nullptr, nullptr,
                                                   nullptr, kWide32, kWide32};
#endif

// The pixel of each intensity k at depth 8: mode 0 scales each channel (and
// the top byte for 32-bit targets) by k / 256; mode 2 blends the colour over
// the backdrop by a = (k * (A + 1)) >> 8.
template <int Fmt>
void FillTable(DrawCtx& c, int32_t mode) {
  for (uint32_t k = 0; k < 256; ++k) {
    if (mode == 2) {
      c.table[k] = Blend<Fmt>(c.backdropPx, c.colourPx, (k * (c.alpha + 1)) >> 8);
      continue;
    }
    uint32_t scaled = 0;
    for (int s = 0; s < (kBpp<Fmt> == 4 ? 32 : 24); s += 8)
      scaled |= ((((c.colour >> s) & 0xFF) * k) >> 8) << s;
    c.table[k] = ToPixel<Fmt>(scaled);
  }
}

void BuildTable(DrawCtx& c, int32_t format, int32_t mode) {
  switch (format) {
    case kFormat565:
      return FillTable<kFormat565>(c, mode);
    case kFormat555:
      return FillTable<kFormat555>(c, mode);
    case kFormat888:
      return FillTable<kFormat888>(c, mode);
    default:
      return FillTable<kFormatX888>(c, mode);
  }
}

// Builds the call's context; the character drawer, or null when nothing
// can be drawn.
ChrDrawer PrepareDraw(const CRF_FontRecord* font, uint32_t colour) {
  const int32_t format = gState.dest.format;
  if (!ValidFormat(format) || (font->depth != 8 && font->depth != 32)) return nullptr;
  int32_t mode = font->drawMode;
  if (font->depth == 8 && (mode < 0 || mode > 2)) return nullptr;
  if (font->depth == 32 && mode != 1 && mode != 2) mode = 0;
  DrawCtx& c = gCtx;
  c.colour = colour;
  c.alpha = colour >> 24;
  c.colourPx = ov_colour::PixelForFormat(colour, format == kFormatA888 ? kFormatX888 : format);
  c.backdropPx =
      ov_colour::PixelForFormat(font->backdropColour, format == kFormatA888 ? kFormatX888 : format);
  if (font->depth == 8 && mode != 1 &&
      (c.tableFormat != format || c.tableMode != mode || c.tableColour != colour ||
       (mode == 2 && c.tableBackdrop != font->backdropColour))) {
    c.tableFormat = format;
    c.tableMode = mode;
    c.tableColour = colour;
    c.tableBackdrop = font->backdropColour;
    BuildTable(c, format, mode);
  }
  const int d = font->depth == 8 ? 0 : 1;
#if defined(__SSE2__)
  if ((VectorLevel(Cpu().Features()) & 1) && kWideDrawers[format] && kWideDrawers[format][d][mode])
    return kWideDrawers[format][d][mode];
#endif
  return kDrawers[format][d][mode];
}

// The string's length: length bytes, or up to the first zero byte within
// the first 32000 (none there: empty).
int64_t StringLength(const uint8_t* s, int32_t length) {
  if (length > 0) return length;
  for (int64_t i = 0; i < kMaxScan; ++i)
    if (s[i] == 0) return i;
  return 0;
}

int64_t Advance(const CRF_FontRecord* font, uint8_t c) {
  if (c >= font->count || !font->info) return 0;
  const CRF_ChrInfo& i = font->info[c];
  return int64_t{i.underHang} + i.width + i.overHang;
}

const uint8_t* Bitmap(const CRF_FontRecord* font, uint8_t c) {
  return c < font->count && font->bitmaps ? font->bitmaps[c] : nullptr;
}

}  // namespace
}  // namespace ovr

extern "C" OV_RAST_API void CRF_Draw(CRF_FontRecord* font, const void* string, int32_t length,
                                     int32_t x, int32_t y, uint32_t colour) {
  using namespace ovr;
  const Viewport& v = gState.view;
  if (!font || !string || y > v.bottom || int64_t{y} + font->maxHeight < v.top) return;
  const auto* s = static_cast<const uint8_t*>(string);
  const int64_t n = StringLength(s, length);
  if (n == 0) return;
  const ChrDrawer draw = PrepareDraw(font, colour);
  if (!draw) return;
  int64_t cursor = x;
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* b = Bitmap(font, s[i]);
    // A block of another depth than the font's draws nothing.
    if (b && cursor + font->maxWidth > v.left && BlockWord(b, kBlockDepth) == font->depth)
      draw(b, cursor, y);
    cursor += Advance(font, s[i]);
    if (cursor >= v.right) break;
  }
}

extern "C" OV_RAST_API int32_t CRF_TextWidth(CRF_FontRecord* font, const void* string,
                                             int32_t length) {
  if (!font || !string) return 0;
  const auto* s = static_cast<const uint8_t*>(string);
  const int64_t n = ovr::StringLength(s, length);
  int64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += ovr::Advance(font, s[i]);
  return ovr::Sat32(sum);
}

extern "C" OV_RAST_API int32_t CRF_TextHeight(CRF_FontRecord* font, const void* string,
                                              int32_t length, int32_t which) {
  if (!font || (which != 0 && which != 1)) return 0;
  int32_t h = which == 1 ? font->maxHeight : 0;
  if (!string) return h;
  const auto* s = static_cast<const uint8_t*>(string);
  const int64_t n = ovr::StringLength(s, length);
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* b = ovr::Bitmap(font, s[i]);
    if (!b) continue;
    const int32_t top = ovr::BlockWord(b, ovr::kBlockTop);
    const int32_t bottom = ovr::BlockWord(b, ovr::kBlockBottom);
    if (which == 1) h = std::max(h, bottom);
    if (which == 0 && top < h) h = bottom;
  }
  return h;
}
