// The wide textured writers, written once over a vector type V and included
// by textured_wide_sse2.cpp and textured_wide_avx2.cpp: a chunk's texels
// converted to the destination format, then each run (mode 1), or the whole
// chunk with the mask colour in its gaps (modes 0 and 2), through the span
// fill's wide span body with those pixels as its colour source. Formats 1,
// 2, 4 and 5; modes 0 to 2 (the per-texel alpha of mode 3 and 24-bit
// targets stay with the plain writers).
#pragma once

#include <array>
#include <cstring>

#include "rast/core/colour_rows.h"
#include "rast/core/span_fill_wide.h"
#include "rast/poly/textured.h"

namespace ovr {
namespace {

// Converted pixels of one chunk, with room for a whole vector past its end
// (the wide body may load a full vector for a shorter piece).
alignas(32) uint8_t gConverted[4 * (kTexturedChunk + 16)];

// The texels as the wide body's colour source: pixel words of the
// destination format at `pixels`, the colours of the X vector from pixel i.
struct TexelRun {
  const uint8_t* pixels;
};
template <class X, int Fmt>
struct TexelColours {
  static constexpr bool kWalk = false;
  const uint8_t* pixels;
  int32_t i = 0;
  explicit TexelColours(const TexelRun& run) : pixels(run.pixels) {}
  void Seek(int32_t at) { i = at; }
  void Next() { i += X::kBytes / kBpp<Fmt>; }
  template <int px = 0>
  typename X::T Get() const {
    return X::Load(pixels + static_cast<intptr_t>(i) * kBpp<Fmt>);
  }
};

template <class V, int Fmt, int Out, int Mode>
void WideWriteRuns(uint8_t* p, const TexturedPipeline::Run* runs, int32_t runCount, int32_t n,
                   const uint32_t* texels, uint32_t alpha, uint32_t gap) {
  constexpr int kB = kBpp<Fmt>;
  auto span = [&](uint8_t* q, int32_t len, const uint8_t* src) {
    if constexpr (Out == 1) {
      std::memcpy(q, src, static_cast<size_t>(len) * kB);
    } else {
      SpanBody<V, Fmt, OpOfOutput(Out), false, TexelColours>(q, len, TexelRun{src}, alpha);
    }
  };
  if constexpr (Mode != 1) {
    // Gaps go through the output effect with the gap colour: the chunk is
    // laid out whole, texels at their runs and the gap pixel between them,
    // and written in one span.
    int32_t at = 0, k = 0;
    auto fillGap = [&](int32_t to) {
      for (; at < to; ++at) std::memcpy(gConverted + static_cast<intptr_t>(at) * kB, &gap, kB);
    };
    for (int32_t r = 0; r < runCount; ++r) {
      fillGap(runs[r].start);
      StoreColourRow<Fmt>(gConverted + static_cast<intptr_t>(at) * kB, runs[r].length, texels + k);
      k += runs[r].length;
      at += runs[r].length;
    }
    fillGap(n);
    span(p, n, gConverted);
  } else {
    // texels as destination pixels, copied so that a full vector may be read
    int32_t fetched = 0;
    for (int32_t r = 0; r < runCount; ++r) fetched += runs[r].length;
    StoreColourRow<Fmt>(gConverted, fetched, texels);
    int32_t k = 0;
    for (int32_t r = 0; r < runCount; ++r) {
      span(p + static_cast<intptr_t>(runs[r].start) * kB, runs[r].length,
           gConverted + static_cast<intptr_t>(k) * kB);
      k += runs[r].length;
    }
  }
}

template <class V, int Fmt, int Out>
constexpr std::array<TexturedPipeline::WriteFn, 4> WideModes() {
  return {&WideWriteRuns<V, Fmt, Out, 0>, &WideWriteRuns<V, Fmt, Out, 1>,
          &WideWriteRuns<V, Fmt, Out, 2>, nullptr};
}

template <class V, int Fmt>
constexpr std::array<std::array<TexturedPipeline::WriteFn, 4>, 6> WideOutputs() {
  return {std::array<TexturedPipeline::WriteFn, 4>{},
          WideModes<V, Fmt, 1>(),
          WideModes<V, Fmt, 2>(),
          WideModes<V, Fmt, 3>(),
          WideModes<V, Fmt, 4>(),
          WideModes<V, Fmt, 5>()};
}

template <class V>
constexpr TexturedWriterSet WideWriterSet() {
  return {std::array<std::array<TexturedPipeline::WriteFn, 4>, 6>{},
          WideOutputs<V, kFormat565>(),
          WideOutputs<V, kFormat555>(),
          std::array<std::array<TexturedPipeline::WriteFn, 4>, 6>{},
          WideOutputs<V, kFormatX888>(),
          WideOutputs<V, kFormatX888>()};
}

}  // namespace
}  // namespace ovr
