// The textured span pipeline: fetch (nearest or bilinear, with or without
// mask compression), the Gouraud buffer, the texel-effect chain and the
// writers of every output effect and mode per destination format, plus the
// 32-bit to 32-bit copy of plain draw modes.
#include <algorithm>
#include <array>
#include <cstring>

#include "rast/core/bilinear.h"
#include "rast/core/colour.h"
#include "rast/core/colour_rows.h"
#include "rast/core/cpu.h"
#include "rast/core/span_fill.h"
#include "rast/core/span_fill_pixel.h"
#include "rast/poly/textured.h"

namespace ovr {
namespace {

using Run = TexturedPipeline::Run;
using TextureView = TexturedPipeline::TextureView;
using FetchFn = TexturedPipeline::FetchFn;
using WriteFn = TexturedPipeline::WriteFn;
using DirectFn = TexturedPipeline::DirectFn;

// Spans are processed in chunks of this many pixels; the scratch rows hold
// one chunk, so no span is too long for them and nothing is allocated per
// draw. A chunk has at most kChunk / 2 + 1 runs.
constexpr int32_t kChunk = kTexturedChunk;
uint32_t gTexels[kChunk];
uint32_t gGouraud[kChunk];
Run gRuns[kChunk];

bool gDirectPath = true;

// The texel at (x, y) as 0x00RRGGBB, which must lie inside the texture.
template <int Fmt>
inline uint32_t TexelAt(const TextureView& t, int64_t x, int64_t y) {
  return LoadColour<Fmt>(t.pixels + y * t.pitch + x * kBpp<Fmt>);
}

inline bool IsMask(const TextureView& t, uint32_t texel) {
  return ((texel ^ t.mask) & t.maskBits) == 0;
}

inline int64_t ClampTo(int64_t i, int32_t size) { return std::clamp<int64_t>(i, 0, size - 1); }

// The sample at 16.16 (u, v): the nearest texel, or the bilinear blend of
// the texel and its right and lower neighbours (each only when inside the
// texture, else the edge texel again), 0 when any of the four is a mask
// texel. *texel is the texel at (u >> 16, v >> 16). kClamp keeps the indices
// inside the texture; without it they must be inside already.
template <int Fmt, bool kFiltered, bool kClamp>
inline uint32_t Sample(const TextureView& t, int64_t u, int64_t v, uint32_t* texel) {
  int64_t x = u >> 16, y = v >> 16;
  if constexpr (kClamp) {
    x = ClampTo(x, t.w);
    y = ClampTo(y, t.h);
  }
  const uint32_t a = TexelAt<Fmt>(t, x, y);
  *texel = a;
  if constexpr (!kFiltered) {
    return a;
  } else {
    const int64_t x1 = x + 1 < t.w ? x + 1 : x, y1 = y + 1 < t.h ? y + 1 : y;
    const uint32_t b = TexelAt<Fmt>(t, x1, y), c = TexelAt<Fmt>(t, x, y1);
    const uint32_t d = TexelAt<Fmt>(t, x1, y1);
    if (IsMask(t, a) || IsMask(t, b) || IsMask(t, c) || IsMask(t, d)) return 0;
    return Bilinear(a, b, c, d, static_cast<uint32_t>((u >> 8) & 0xFF),
                    static_cast<uint32_t>((v >> 8) & 0xFF));
  }
}

// Whether every sample of n pixels from (u, v) lies inside the texture: the
// coordinates are linear, so the first and the last sample decide.
inline bool SpanInside(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                       int32_t n) {
  const int64_t u1 = u + (n - 1) * du, v1 = v + (n - 1) * dv;
  auto inside = [](int64_t c, int32_t size) { return c >= 0 && (c >> 16) < size; };
  return inside(u, t.w) && inside(u1, t.w) && inside(v, t.h) && inside(v1, t.h);
}

template <int Fmt, bool kFiltered, bool kCompress, bool kClamp>
int32_t FetchLoop(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t n,
                  uint32_t* out, Run* runs, int32_t* runCount) {
  uint32_t texel;
  if constexpr (!kCompress) {
    for (int32_t i = 0; i < n; ++i, u += du, v += dv)
      out[i] = Sample<Fmt, kFiltered, kClamp>(t, u, v, &texel);
    runs[0] = Run{0, n};
    *runCount = 1;
    return n;
  } else {
    // Alternately skip a stretch of mask texels and fetch a stretch of others.
    int32_t k = 0, r = 0, i = 0;
    while (i < n) {
      uint32_t s = Sample<Fmt, kFiltered, kClamp>(t, u, v, &texel);
      while (IsMask(t, texel)) {
        u += du, v += dv;
        if (++i == n) break;
        s = Sample<Fmt, kFiltered, kClamp>(t, u, v, &texel);
      }
      if (i == n) break;
      const int32_t start = i;
      do {
        out[k++] = s;
        u += du, v += dv;
        if (++i == n) break;
        s = Sample<Fmt, kFiltered, kClamp>(t, u, v, &texel);
      } while (!IsMask(t, texel));
      runs[r++] = Run{start, i - start};
    }
    *runCount = r;
    return k;
  }
}

// FetchLoop's nearest samples along one texture row at 1:1, from the row's
// first texel src: each texel stored, the next slot taken only when it is
// kept, and a run opened or closed where keeping changes.
template <int Fmt, bool kCompress>
int32_t FetchRow(const TextureView& t, const uint8_t* src, int32_t n, uint32_t* out, Run* runs,
                 int32_t* runCount) {
  if constexpr (!kCompress) {
    LoadColourRow<Fmt>(src, n, out);
    runs[0] = Run{0, n};
    *runCount = 1;
    return n;
  } else {
    int32_t k = 0, r = 0;
    bool open = false;
    for (int32_t i = 0; i < n; ++i, src += kBpp<Fmt>) {
      const uint32_t texel = LoadColour<Fmt>(src);
      const bool keep = !IsMask(t, texel);
      out[k] = texel;  // k <= i < n: inside out
      k += keep ? 1 : 0;
      if (keep == open) continue;
      if (keep)
        runs[r].start = i;
      else
        runs[r].length = i - runs[r].start, ++r;
      open = keep;
    }
    if (open) runs[r].length = n - runs[r].start, ++r;
    *runCount = r;
    return k;
  }
}

// Fetches n samples into out and their runs; returns the samples fetched.
template <int Fmt, bool kFiltered, bool kCompress>
int32_t Fetch(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t n,
              uint32_t* out, Run* runs, int32_t* runCount) {
  const bool inside = SpanInside(t, u, v, du, dv, n);
  if (!kFiltered && inside && du == 65536 && dv == 0)
    return FetchRow<Fmt, kCompress>(t, t.pixels + (v >> 16) * t.pitch + (u >> 16) * kBpp<Fmt>, n,
                                    out, runs, runCount);
  if (inside)
    return FetchLoop<Fmt, kFiltered, kCompress, false>(t, u, v, du, dv, n, out, runs, runCount);
  return FetchLoop<Fmt, kFiltered, kCompress, true>(t, u, v, du, dv, n, out, runs, runCount);
}

// Destination word d combined with the texel's pixel word c by an output
// effect: 1 copy, 2 d + (c - d) * alpha / 256, 3 d / 2 + c / 2, 4 d + c
// saturating, 5 d - c clamped at 0, per channel (24-bit pixels like 32-bit
// ones, so that each half is taken before adding; the top byte ends 0).
template <int Fmt, int Out>
inline uint32_t Output(uint32_t d, uint32_t c, uint32_t alpha) {
  constexpr int kWord = Fmt == kFormat888 ? kFormatX888 : Fmt;
  if constexpr (Out == 1)
    return c;
  else
    return Combine<kWord, OpOfOutput(Out), false>(d, c, alpha);
}

// Writes a chunk's runs at p (the chunk's first pixel). Modes 0 and 2 fill
// the pixels outside the runs with `gap` (the mask colour as a pixel word)
// through the output effect; mode 1 writes the runs only; mode 3 blends each
// result onto the destination by the texel's alpha a: none at 0, all from
// 253, else d + (r - d) * a / 256 per channel.
template <int Fmt, int Out, int Mode>
void WriteRuns(uint8_t* p, const Run* runs, int32_t runCount, int32_t n, const uint32_t* texels,
               uint32_t alpha, uint32_t gap) {
  constexpr int kB = kBpp<Fmt>;
  constexpr bool kFillGaps = Mode == 0 || Mode == 2;
  auto fillTo = [&](int32_t from, int32_t to) {
    if constexpr (kFillGaps) {
      for (int32_t i = from; i < to; ++i) {
        uint8_t* q = p + static_cast<intptr_t>(i) * kB;
        StorePixel<Fmt>(q, Output<Fmt, Out>(LoadPixel<Fmt>(q), gap, alpha));
      }
    }
  };
  int32_t at = 0, k = 0;
  for (int32_t r = 0; r < runCount; ++r) {
    fillTo(at, runs[r].start);
    uint8_t* q = p + static_cast<intptr_t>(runs[r].start) * kB;
    for (int32_t j = 0; j < runs[r].length; ++j, q += kB) {
      const uint32_t t = texels[k++];
      const uint32_t d = LoadPixel<Fmt>(q);
      uint32_t out = Output<Fmt, Out>(d, ov_colour::PixelForFormat(t, Fmt), alpha);
      if constexpr (Mode == 3) {
        const uint32_t a = t >> 24;
        if (a == 0) continue;
        if (a < 253) out = Output<Fmt, 2>(d, out, a);
      }
      StorePixel<Fmt>(q, out);
    }
    at = runs[r].start + runs[r].length;
  }
  fillTo(at, n);
}

// The copy of a 32-bit texture to a 32-bit target through a plain draw mode
// (output 1, no filter, no effects): the same pixels as fetch and write.
template <bool kCompress, bool kTransparent>
void DirectCopy(const TextureView& t, uint8_t* p, int64_t u, int64_t v, int64_t du, int64_t dv,
                int32_t n, uint32_t gap) {
  auto put = [&](uint8_t* q, uint32_t texel) {
    if (kCompress && IsMask(t, texel)) {
      if (!kTransparent) StorePixel<kFormatX888>(q, gap);
      return;
    }
    StorePixel<kFormatX888>(q, texel);
  };
  const bool inside = SpanInside(t, u, v, du, dv, n);
  if (inside && du == 65536 && dv == 0) {
    // 1:1 along a texture row
    const uint8_t* src = t.pixels + (v >> 16) * t.pitch + (u >> 16) * 4;
    if (!kCompress) {
      std::memcpy(p, src, 4 * static_cast<size_t>(n));
      return;
    }
    for (intptr_t i = 0; i < n; ++i) put(p + 4 * i, LoadPixel<kFormatX888>(src + 4 * i));
    return;
  }
  auto copy = [&](auto clamp) {
    for (int32_t i = 0; i < n; ++i, u += du, v += dv, p += 4) {
      uint32_t texel;
      Sample<kFormatX888, false, decltype(clamp)::value>(t, u, v, &texel);
      put(p, texel);
    }
  };
  if (inside)
    copy(std::false_type{});
  else
    copy(std::true_type{});
}

// ---- Dispatch tables, filled at compile time ------------------------------

// Fetchers by texture format, then filtered * 2 + compressed.
using FetchSet = std::array<FetchFn, 4>;
template <int Fmt>
constexpr FetchSet FetchersFor() {
  return {&Fetch<Fmt, false, false>, &Fetch<Fmt, false, true>, &Fetch<Fmt, true, false>,
          &Fetch<Fmt, true, true>};
}
constinit const std::array<FetchSet, 6> kFetchers = {FetchSet{},
                                                     FetchersFor<kFormat565>(),
                                                     FetchersFor<kFormat555>(),
                                                     FetchersFor<kFormat888>(),
                                                     FetchersFor<kFormatX888>(),
                                                     FetchersFor<kFormatA888>()};

// Writers by destination format (4 and 5 share one), output effect 1..5 and
// mode 0..3.
using ModeSet = std::array<WriteFn, 4>;
using OutputSet = std::array<ModeSet, 6>;
template <int Fmt, int Out>
constexpr ModeSet WritersFor() {
  return {&WriteRuns<Fmt, Out, 0>, &WriteRuns<Fmt, Out, 1>, &WriteRuns<Fmt, Out, 2>,
          &WriteRuns<Fmt, Out, 3>};
}
template <int Fmt>
constexpr OutputSet WritersFor() {
  return {ModeSet{},
          WritersFor<Fmt, 1>(),
          WritersFor<Fmt, 2>(),
          WritersFor<Fmt, 3>(),
          WritersFor<Fmt, 4>(),
          WritersFor<Fmt, 5>()};
}
constinit const TexturedWriterSet kWriters = {OutputSet{},
                                              WritersFor<kFormat565>(),
                                              WritersFor<kFormat555>(),
                                              WritersFor<kFormat888>(),
                                              WritersFor<kFormatX888>(),
                                              WritersFor<kFormatX888>()};

// Direct copies by compressed * 2 + transparent.
constinit const std::array<DirectFn, 4> kDirect = {
    &DirectCopy<false, false>, &DirectCopy<false, true>, &DirectCopy<true, false>,
    &DirectCopy<true, true>};

// The scratch row of an effect entry's row code, or null for an unknown code.
uint32_t* RowOf(int32_t code) {
  if (code == TPD_ROW_TEXELS) return gTexels;
  if (code == TPD_ROW_GOURAUD) return gGouraud;
  return nullptr;
}

// Gouraud colours of the fetched pixels: pixel i of the span (first + offset
// within the chunk) takes each channel (start + i * step) >> 16, the span
// fill's own walk.
void FillGouraud(const GouraudWalk& w, int32_t first, const Run* runs, int32_t runCount,
                 uint32_t* out) {
  for (int32_t r = 0; r < runCount; ++r) {
    for (int32_t j = 0; j < runs[r].length; ++j) {
      const int64_t i = first + runs[r].start + j;
      uint32_t rgb = 0;
      for (int ch = 0; ch < 3; ++ch)
        rgb |= static_cast<uint32_t>((w.start[ch] + i * w.step[ch]) >> 16) << (16 - 8 * ch);
      *out++ = rgb;
    }
  }
}

}  // namespace

void SetTexturedDirectPath(bool enabled) { gDirectPath = enabled; }

TexturedPipeline::WriteFn TexturedWriterFor(uint32_t features, int32_t destFormat, int32_t output,
                                            int32_t mode) {
  if (!ValidFormat(destFormat) || output < 1 || output > 5 || mode < 0 || mode > 3) return nullptr;
  const auto d = static_cast<size_t>(destFormat), o = static_cast<size_t>(output);
  const auto m = static_cast<size_t>(mode);
#if defined(__x86_64__)
  const int level = VectorLevel(features);
  if ((level & 2) && TexturedAvx2Writers()[d][o][m]) return TexturedAvx2Writers()[d][o][m];
  if ((level & 1) && TexturedSse2Writers()[d][o][m]) return TexturedSse2Writers()[d][o][m];
#else
  (void)features;
#endif
  return kWriters[d][o][m];
}

bool TextureDrawable(const SurfaceDesc* texture, const SpriteDrawMode* mode) {
  return texture && mode && texture->pixels && texture->width > 0 && texture->height > 0 &&
         ValidFormat(texture->format) && gState.dest.pixels && ValidFormat(gState.dest.format);
}

TexturedPipeline::TexturedPipeline(const SurfaceDesc& texture, const SpriteDrawMode& mode) {
  const int32_t out = mode.outputEffect;
  if (out < 1 || out > 5) return;
  draws_ = true;
  const int32_t tf = texture.format, df = gState.dest.format;
  tex_.pixels = texture.pixels;
  tex_.pitch = texture.pitch;
  tex_.w = texture.width;
  tex_.h = texture.height;
  tex_.mask = RGBTruncateForFormat(texture.maskColour, tf);
  // The top byte of a 32-bit texel is part of its colour only in format 5.
  tex_.maskBits = tf == kFormatA888 ? 0xFFFFFFFFu : 0xFFFFFFu;
  destBpp_ = BytesPerPixel(df);
  gouraud_ = mode.gouraud == 1;
  alpha_ = out == 2 ? static_cast<uint32_t>(std::clamp(mode.outputAlpha, 0, 256)) : 0;

  // Host-written entries: unknown ids and row codes are skipped.
  const int32_t count = std::clamp(mode.effectCount, 0, TPD_MAX_EFFECTS);
  bool usesGouraudRow = false;
  for (int32_t i = 0; i < count; ++i) {
    const TPD_EffectEntry& e = mode.effects[i];
    if (e.id == 0) break;
    if (e.id < 0 || e.id > 15 || !gTexelEffects[e.id]) continue;
    uint32_t* src = RowOf(e.source);
    uint32_t* dst = RowOf(e.destination);
    if (!src || !dst) continue;
    usesGouraudRow = usesGouraudRow || src == gGouraud || dst == gGouraud;
    chain_[chainLength_++] = TexelEffect{e.id, src, dst, e.p0, e.p1, e.p2, e.p3};
  }
  fillGouraud_ = usesGouraudRow && gouraud_;
  zeroGouraud_ = usesGouraudRow && !gouraud_;

  const bool compress = mode.maskCompression == 1, transparent = mode.transparent == 1;
  const bool filtered = mode.filtered == 1;
  const int32_t writerMode = (transparent ? 1 : 0) + (tf == kFormatA888 ? 2 : 0);
  fetch_ = kFetchers[static_cast<size_t>(tf)][(filtered ? 2u : 0u) + (compress ? 1u : 0u)];
  write_ = TexturedWriterFor(Cpu().Features(), df, out, writerMode);
  // The mask colour as a destination pixel word, for the gaps of modes 0, 2.
  gap_ = ov_colour::PixelForFormat(tex_.mask, df);
  // (formats 4 and 5 share their writers, so a format-5 target takes it too)
  if (gDirectPath && tf == kFormatX888 && (df == kFormatX888 || df == kFormatA888) && out == 1 &&
      !filtered && chainLength_ == 0) {
    const size_t which = (compress ? 2u : 0u) + (transparent ? 1u : 0u);
    direct_ = kDirect[which];
    copiesRows_ = !compress;
#if defined(__x86_64__)
    if (VectorLevel(Cpu().Features()) & 2) gather_ = TexturedAvx2Gathers()[which];
#endif
  }
}

void TexturedPipeline::operator()(const TexturedSpan& s) const {
  const int32_t n = s.right - s.left;
  if (!draws_ || n <= 0) return;
  uint8_t* row = gState.dest.Row(s.y) + static_cast<intptr_t>(s.left) * destBpp_;
  if (direct_) {
    int32_t done = 0;
    // 1:1 rows without mask compression are one memcpy in the direct copy,
    // and spans shorter than a vector leave the wide copy nothing to do
    const bool rowCopy = copiesRows_ && s.du == 65536 && s.dv == 0;
    if (gather_ && n >= kGatherPixels && !rowCopy && SpanInside(tex_, s.u, s.v, s.du, s.dv, n))
      done = gather_(tex_, row, s.u, s.v, s.du, s.dv, n, gap_);
    if (done < n)
      direct_(tex_, row + static_cast<intptr_t>(done) * 4, s.u + done * s.du, s.v + done * s.dv,
              s.du, s.dv, n - done, gap_);
    return;
  }
  const GouraudWalk walk = WalkSpan(s.leftColour, s.rightColour, n);
  for (int32_t first = 0; first < n; first += kChunk) {
    const int32_t len = std::min(kChunk, n - first);
    int32_t runCount = 0;
    const int32_t fetched = fetch_(tex_, s.u + first * s.du, s.v + first * s.dv, s.du, s.dv, len,
                                   gTexels, gRuns, &runCount);
    if (fillGouraud_) FillGouraud(walk, first, gRuns, runCount, gGouraud);
    if (zeroGouraud_) std::memset(gGouraud, 0, sizeof(uint32_t) * static_cast<size_t>(fetched));
    for (int32_t e = 0; e < chainLength_; ++e) gTexelEffects[chain_[e].code](&chain_[e], fetched);
    write_(row + static_cast<intptr_t>(first) * destBpp_, gRuns, runCount, len, gTexels, alpha_,
           gap_);
  }
}

}  // namespace ovr
