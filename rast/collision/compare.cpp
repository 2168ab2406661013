// Pixel-exact comparisons of span buffers: spans are paired row by row and
// texels are read only where a pair overlaps.
#include <array>
#include <cstring>

#include "rast/collision/collision.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill_pixel.h"

namespace ovr {
namespace {

// The texel of a source at (u >> 16, v >> 16); 4-byte words on their low
// 24 bits for format 4.
template <int Fmt>
uint32_t Texel(const uint8_t* pixels, int32_t pitch, int64_t u, int64_t v) {
  const uint8_t* p = pixels + (v >> 16) * pitch + (u >> 16) * kBpp<Fmt>;
  const uint32_t t = LoadPixel<Fmt>(p);
  return Fmt == kFormatX888 ? t & 0xFFFFFF : t;
}

// A textured buffer read: its header, its spans up to the end record (at
// most one per row of top .. bottom) and its texel reader.
struct TexturedView {
  RAST_TexturedSpanHeader h;
  const RAST_TexturedSpan* spans;
  int64_t count = 0;
  bool valid = false;  // a source of a known format

  explicit TexturedView(const void* buffer) : h{}, spans(nullptr) {
    std::memcpy(&h, buffer, sizeof h);
    spans =
        reinterpret_cast<const RAST_TexturedSpan*>(static_cast<const uint8_t*>(buffer) + sizeof h);
    valid = ValidFormat(h.format) && h.pixels;
    const int64_t limit = int64_t{h.bottom} - h.top + 1;
    const RAST_TexturedSpan zero{};
    while (count < limit && std::memcmp(&spans[count], &zero, sizeof zero) != 0) ++count;
  }
  // The span of a row, or null when the buffer has none there.
  const RAST_TexturedSpan* SpanOf(int64_t row) const {
    const int64_t k = row - h.top;
    if (k < 0 || k >= count || spans[k].row != row) return nullptr;
    return &spans[k];
  }
  template <int Fmt>
  bool Opaque(int64_t u, int64_t v) const {
    return Texel<Fmt>(static_cast<const uint8_t*>(h.pixels), h.pitch, u, v) != h.maskColour;
  }
};

// A span's texture position at its column `at` and its per-pixel steps:
// step = (right value - left value) / width, rounding toward zero.
struct TexWalk {
  int64_t u, v, du, dv;
  TexWalk(const RAST_TexturedSpan& s, int64_t at) {
    const int64_t width = int64_t{s.right} - s.left;
    du = (int64_t{s.rightU} - s.leftU) / width;
    dv = (int64_t{s.rightV} - s.leftV) / width;
    u = s.leftU + du * (at - s.left);
    v = s.leftV + dv * (at - s.left);
  }
  void Step() {
    u += du;
    v += dv;
  }
};

bool RowsMeet(int64_t topA, int64_t bottomA, int64_t topB, int64_t bottomB) {
  return topA <= bottomB && topB <= bottomA;
}

// The overlap of two column ranges with positive widths, when it is longer
// than one pixel: first column and length.
bool Overlap(int64_t l1, int64_t r1, int64_t l2, int64_t r2, int64_t* first, int64_t* n) {
  if (r1 <= l1 || r2 <= l2 || !(l1 < r2 && l2 < r1)) return false;
  *first = std::max(l1, l2);
  *n = std::min(r1, r2) - *first;
  return *n > 1;
}

// Whether n overlap pixels hold an opaque texel of a on an opaque texel of
// b, one instance per pair of source formats.
using PairHitFn = bool (*)(const TexturedView&, TexWalk, const TexturedView&, TexWalk, int64_t);
template <int FA, int FB>
bool PairHit(const TexturedView& a, TexWalk wa, const TexturedView& b, TexWalk wb, int64_t n) {
  for (int64_t k = 0; k < n; ++k, wa.Step(), wb.Step())
    if (a.Opaque<FA>(wa.u, wa.v) && b.Opaque<FB>(wb.u, wb.v)) return true;
  return false;
}
template <int FA>
constexpr std::array<PairHitFn, 6> PairHitsOf() {
  return {nullptr,         &PairHit<FA, 1>, &PairHit<FA, 2>,
          &PairHit<FA, 3>, &PairHit<FA, 4>, &PairHit<FA, 5>};
}
constexpr std::array<std::array<PairHitFn, 6>, 6> kPairHits = {
    {{}, PairHitsOf<1>(), PairHitsOf<2>(), PairHitsOf<3>(), PairHitsOf<4>(), PairHitsOf<5>()}};

// Whether n pixels of t from the walk's start hold an opaque texel.
using FilledHitFn = bool (*)(const TexturedView&, TexWalk, int64_t);
template <int Fmt>
bool FilledHit(const TexturedView& t, TexWalk w, int64_t n) {
  for (int64_t k = 0; k < n; ++k, w.Step())
    if (t.Opaque<Fmt>(w.u, w.v)) return true;
  return false;
}
constexpr FilledHitFn kFilledHits[6] = {nullptr,       &FilledHit<1>, &FilledHit<2>,
                                        &FilledHit<3>, &FilledHit<4>, &FilledHit<5>};

}  // namespace
}  // namespace ovr

extern "C" OV_RAST_API int32_t RAST_CompareTexturedSpans(const void* a, const void* b) {
  using namespace ovr;
  if (!a || !b) return 0;
  const TexturedView ta(a), tb(b);
  if (!ta.valid || !tb.valid || !RowsMeet(ta.h.top, ta.h.bottom, tb.h.top, tb.h.bottom)) return 0;
  const int64_t first = std::max<int64_t>(ta.h.top, tb.h.top);
  const int64_t end = std::min(ta.h.top + ta.count, tb.h.top + tb.count);
  const PairHitFn hit =
      kPairHits[static_cast<size_t>(ta.h.format)][static_cast<size_t>(tb.h.format)];
  // Every shared row but the last.
  for (int64_t row = first; row < end - 1; ++row) {
    const RAST_TexturedSpan* sa = ta.SpanOf(row);
    const RAST_TexturedSpan* sb = tb.SpanOf(row);
    int64_t x = 0, n = 0;
    if (!sa || !sb || !Overlap(sa->left, sa->right, sb->left, sb->right, &x, &n)) continue;
    if (hit(ta, TexWalk(*sa, x), tb, TexWalk(*sb, x), n)) return 1;
  }
  return 0;
}

extern "C" OV_RAST_API int32_t RAST_CompareFilledToTexturedSpans(const int32_t* f, const void* t) {
  using namespace ovr;
  if (!f || !t) return 0;
  const TexturedView tt(t);
  if (!tt.valid || !RowsMeet(f[1], f[2], tt.h.top, tt.h.bottom)) return 0;
  const FilledHitFn hit = kFilledHits[tt.h.format];
  // Every span of f but the last.
  for (int64_t k = 0; k + 1 < int64_t{f[0]}; ++k) {
    const int32_t* s = f + 3 + 3 * k;
    const RAST_TexturedSpan* st = tt.SpanOf(s[0]);
    int64_t x = 0, n = 0;
    if (!st || !Overlap(s[1], s[2], st->left, st->right, &x, &n)) continue;
    if (hit(tt, TexWalk(*st, x), n)) return 1;
  }
  return 0;
}

extern "C" OV_RAST_API void RAST_DrawSpansEdges(const void* buffer) {
  using namespace ovr;
  if (!buffer) return;
  const TexturedView tv(buffer);
  const int64_t spans = std::min<int64_t>(int64_t{tv.h.bottom} - tv.h.top - 1, tv.count);
  for (int64_t k = 0; k < spans; ++k) {
    RAST_Dot(tv.spans[k].left, tv.spans[k].row, 0xFF0000, 1);
    RAST_Dot(tv.spans[k].right, tv.spans[k].row, 0xFF0000, 1);
  }
}
