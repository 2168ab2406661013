// Pixel-exact comparisons of span buffers: spans are paired row by row and
// texels are read only where a pair overlaps. Two forms give the same
// answers: the plain one counts each buffer to its end record first and
// reads each overlap texel through its own walk; the fast one finds end
// records only as far as the rows it compares, and on 32-bit sources its
// AVX2 runs test eight pixels a step.
#include <array>
#include <cstring>

#include "rast/collision/collision.h"
#include "rast/core/cpu.h"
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

// The plain comparisons: both buffers counted to their end records first,
// then each overlap texel read through its own walk.
int32_t CompareTexturedPlain(const void* a, const void* b) {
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

int32_t CompareFilledPlain(const int32_t* f, const void* t) {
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

// The fast comparisons reach the same answers with less work: a buffer's
// spans are checked for the end record only as far as the rows compared,
// and on 32-bit sources the AVX2 runs test eight pixels per step.
struct LazySpans {
  RAST_TexturedSpanHeader h{};
  const RAST_TexturedSpan* spans = nullptr;
  int64_t limit = 0;  // spans possible: rows top .. bottom, or up to the end record once found
  int64_t known = 0;  // spans[0 .. known) are not the end record
  bool valid = false;
  TexSource src{};

  explicit LazySpans(const void* buffer) {
    std::memcpy(&h, buffer, sizeof h);
    spans =
        reinterpret_cast<const RAST_TexturedSpan*>(static_cast<const uint8_t*>(buffer) + sizeof h);
    valid = ValidFormat(h.format) && h.pixels;
    limit = int64_t{h.bottom} - h.top + 1;
    src = {static_cast<const uint8_t*>(h.pixels), h.pitch, h.maskColour,
           h.format == kFormatX888 ? 0xFFFFFFu : 0xFFFFFFFFu};
  }
  // Whether span k lies before the end record.
  bool Has(int64_t k) {
    if (k < 0 || k >= limit) return false;
    for (; known <= k; ++known) {
      const RAST_TexturedSpan& s = spans[known];
      if (s.row == 0 && (s.left | s.leftU | s.leftV | s.right | s.rightU | s.rightV) == 0) {
        limit = known;
        return false;
      }
    }
    return true;
  }
  const RAST_TexturedSpan* SpanOf(int64_t row) {
    const int64_t k = row - h.top;
    return Has(k) && spans[k].row == row ? &spans[k] : nullptr;
  }
};

// A span's walk from column `at`, a step whose ends agree (a span along a
// texel row or column) found without a division.
TexWalk FastWalk(const RAST_TexturedSpan& s, int64_t at) {
  const int64_t width = int64_t{s.right} - s.left;
  const int64_t du = s.rightU == s.leftU ? 0 : (int64_t{s.rightU} - s.leftU) / width;
  const int64_t dv = s.rightV == s.leftV ? 0 : (int64_t{s.rightV} - s.leftV) / width;
  return {s, at, du, dv};
}

template <int Fmt>
bool OpaqueAt(const TexSource& s, int64_t u, int64_t v) {
  return (LoadPixel<Fmt>(s.pixels + (v >> 16) * s.pitch + (u >> 16) * kBpp<Fmt>) & s.bits) !=
         s.mask;
}

// n overlap pixels of a on b; b's texel read only under an opaque one of a.
using PairRunFn = bool (*)(const TexSource&, TexWalk, const TexSource&, TexWalk, int64_t);
template <int FA, int FB>
bool PairRun(const TexSource& a, TexWalk wa, const TexSource& b, TexWalk wb, int64_t n) {
  for (int64_t k = 0; k < n; ++k, wa.Step(), wb.Step())
    if (OpaqueAt<FA>(a, wa.u, wa.v) && OpaqueAt<FB>(b, wb.u, wb.v)) return true;
  return false;
}
// Eight at a time when the offsets fit 32 bits, else as PairRun.
template <int FA, int FB>
bool PairRunWide(const TexSource& a, TexWalk wa, const TexSource& b, TexWalk wb, int64_t n) {
  bool handled = true;
  const bool hit = PairRunAvx2(a, wa, b, wb, n, &handled);
  return handled ? hit : PairRun<FA, FB>(a, wa, b, wb, n);
}
template <int FA, bool kWide>
constexpr std::array<PairRunFn, 6> PairRunsOf() {
  constexpr bool k32 = kBpp<FA> == 4;
  return {nullptr,
          &PairRun<FA, 1>,
          &PairRun<FA, 2>,
          &PairRun<FA, 3>,
          kWide && k32 ? &PairRunWide<FA, 4> : &PairRun<FA, 4>,
          kWide && k32 ? &PairRunWide<FA, 5> : &PairRun<FA, 5>};
}
template <bool kWide>
constexpr std::array<std::array<PairRunFn, 6>, 6> kPairRuns = {{{},
                                                                PairRunsOf<1, kWide>(),
                                                                PairRunsOf<2, kWide>(),
                                                                PairRunsOf<3, kWide>(),
                                                                PairRunsOf<4, kWide>(),
                                                                PairRunsOf<5, kWide>()}};

// n pixels of t.
using FilledRunFn = bool (*)(const TexSource&, TexWalk, int64_t);
template <int Fmt>
bool FilledRun(const TexSource& t, TexWalk w, int64_t n) {
  for (int64_t k = 0; k < n; ++k, w.Step())
    if (OpaqueAt<Fmt>(t, w.u, w.v)) return true;
  return false;
}
template <int Fmt>
bool FilledRunWide(const TexSource& t, TexWalk w, int64_t n) {
  bool handled = true;
  const bool hit = FilledRunAvx2(t, w, n, &handled);
  return handled ? hit : FilledRun<Fmt>(t, w, n);
}
template <bool kWide>
constexpr FilledRunFn kFilledRuns[6] = {nullptr,
                                        &FilledRun<1>,
                                        &FilledRun<2>,
                                        &FilledRun<3>,
                                        kWide ? &FilledRunWide<4> : &FilledRun<4>,
                                        kWide ? &FilledRunWide<5> : &FilledRun<5>};

// The form the feature word selects: -1 the plain form (the word-at-a-time
// level masked off), else the fast form, 1 with its AVX2 runs.
int FastForm() {
  const uint32_t features = Cpu().Features();
  if (!(features & ov_cpu::kWord)) return -1;
#if defined(__x86_64__)
  return (VectorLevel(features) & 2) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

int32_t CompareTexturedFast(const void* a, const void* b, bool wide) {
  LazySpans ta(a), tb(b);
  if (!ta.valid || !tb.valid || !RowsMeet(ta.h.top, ta.h.bottom, tb.h.top, tb.h.bottom)) return 0;
  const auto fa = static_cast<size_t>(ta.h.format), fb = static_cast<size_t>(tb.h.format);
  const PairRunFn run = wide ? kPairRuns<true>[fa][fb] : kPairRuns<false>[fa][fb];
  // Every shared row but the last: a row is compared when both buffers
  // have a span on the next one.
  for (int64_t row = std::max<int64_t>(ta.h.top, tb.h.top);; ++row) {
    const int64_t ka = row - ta.h.top, kb = row - tb.h.top;
    if (!ta.Has(ka + 1) || !tb.Has(kb + 1)) return 0;
    const RAST_TexturedSpan& sa = ta.spans[ka];
    const RAST_TexturedSpan& sb = tb.spans[kb];
    int64_t x = 0, n = 0;
    if (sa.row != row || sb.row != row || !Overlap(sa.left, sa.right, sb.left, sb.right, &x, &n))
      continue;
    if (run(ta.src, FastWalk(sa, x), tb.src, FastWalk(sb, x), n)) return 1;
  }
}

int32_t CompareFilledFast(const int32_t* f, const void* t, bool wide) {
  LazySpans tt(t);
  if (!tt.valid || !RowsMeet(f[1], f[2], tt.h.top, tt.h.bottom)) return 0;
  const auto ft = static_cast<size_t>(tt.h.format);
  const FilledRunFn run = wide ? kFilledRuns<true>[ft] : kFilledRuns<false>[ft];
  for (int64_t k = 0; k + 1 < int64_t{f[0]}; ++k) {
    const int32_t* s = f + 3 + 3 * k;
    const RAST_TexturedSpan* st = tt.SpanOf(s[0]);
    int64_t x = 0, n = 0;
    if (!st || !Overlap(s[1], s[2], st->left, st->right, &x, &n)) continue;
    if (run(tt.src, FastWalk(*st, x), n)) return 1;
  }
  return 0;
}

}  // namespace
}  // namespace ovr

extern "C" OV_RAST_API int32_t RAST_CompareTexturedSpans(const void* a, const void* b) {
  if (!a || !b) return 0;
  const int form = ovr::FastForm();
  return form < 0 ? ovr::CompareTexturedPlain(a, b) : ovr::CompareTexturedFast(a, b, form > 0);
}

extern "C" OV_RAST_API int32_t RAST_CompareFilledToTexturedSpans(const int32_t* f, const void* t) {
  if (!f || !t) return 0;
  const int form = ovr::FastForm();
  return form < 0 ? ovr::CompareFilledPlain(f, t) : ovr::CompareFilledFast(f, t, form > 0);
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
