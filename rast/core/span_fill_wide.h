// The body of the wide span fillers, written once over a vector type V and
// included by span_fill_sse2.cpp (16-byte vectors) and span_fill_avx2.cpp
// (32-byte vectors, compiled for AVX2). Everything here has internal linkage,
// so each file keeps its own copy compiled for its own instruction set.
//
// V provides: T, kBytes, Load, Store, Zero, And, Or, Xor, AddU8Sat, SubU8Sat,
// Add8, Add16, Add32, SubU16Sat, Min16, Mul16, Srl16<n>, Sll16<n>, Srl32<n>,
// Sll32<n>, CmpEq32, Unpack8Lo/Hi (with zero), PackU16, Narrow32, Set16,
// Set32; the short pieces use V128 and its LoadPart / StorePart.
//
// Formats 3, 4 and 5 are worked byte by byte against the value (format 3
// against a pattern of it repeated at the 3-byte period, three vectors), with
// a keep mask that clears the 32-bit top byte where the ink gives it 0.
// Formats 1 and 2 are worked field by field in 16-bit lanes. Spans of the
// 16- and 32-bit formats end in an overlapping vector or in overlapping
// pieces (see SpanBody); a ragged end of format 3 is copied to a chunk-sized
// buffer, worked there and copied back.
#pragma once

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "rast/core/span_fill.h"
#include "rast/core/span_fill_pixel.h"

namespace ovr {
namespace {

// The span bodies are inlined into the span loops, so that their constants
// are built once per call and not once per span.
#define OVR_SPAN_INLINE inline __attribute__((always_inline))

template <class V>
struct AlphaLanes {
  typename V::T alpha, inv;  // alpha and 256 - alpha in every 16-bit lane
};

// Copy and the bitwise inks: the same on every format.
template <int Op>
constexpr bool kWholeWord = Op == kOpCopy || Op == kOpAnd || Op == kOpOr || Op == kOpXor;

template <class V, int Op>
inline typename V::T WholeWordKernel(typename V::T d, typename V::T c) {
  if constexpr (Op == kOpCopy) return c;
  if constexpr (Op == kOpAnd) return V::And(d, c);
  if constexpr (Op == kOpOr) return V::Or(d, c);
  return V::Xor(d, c);
}

// Byte formulas of formats 3, 4 and 5 on whole vectors.
template <class V, int Fmt, int Op>
inline typename V::T ByteKernel(typename V::T d, typename V::T c, const AlphaLanes<V>& a) {
  using T = typename V::T;
  const T z = V::Zero();
  const T low7 = V::Set32(0x7F7F7F7F);
  if constexpr (kWholeWord<Op>) {
    return WholeWordKernel<V, Op>(d, c);
  } else if constexpr (Op == kOpAdd) {
    return V::AddU8Sat(d, c);
  } else if constexpr (Op == kOpSub) {
    return V::SubU8Sat(d, c);
  } else if constexpr (Op == kOpRevSub) {
    return V::SubU8Sat(c, d);
  } else if constexpr (Op == kOpHalf) {
    if constexpr (Fmt == kFormat888)  // (d + c) >> 1 = (d & c) + ((d ^ c) >> 1)
      return V::Add8(V::And(d, c), V::And(V::template Srl16<1>(V::Xor(d, c)), low7));
    else  // floor(d / 2) + floor(c / 2)
      return V::Add8(V::And(V::template Srl16<1>(d), low7), V::And(V::template Srl16<1>(c), low7));
  } else if constexpr (Op == kOpMul) {
    // (d * c) >> 8 in 16-bit lanes
    const T lo = V::template Srl16<8>(V::Mul16(V::Unpack8Lo(d, z), V::Unpack8Lo(c, z)));
    const T hi = V::template Srl16<8>(V::Mul16(V::Unpack8Hi(d, z), V::Unpack8Hi(c, z)));
    return V::PackU16(lo, hi);
  } else {
    // d + floor((c - d) * a / 256) = (d * (256 - a) + c * a) >> 8, below 65536
    const T lo = V::template Srl16<8>(
        V::Add16(V::Mul16(V::Unpack8Lo(d, z), a.inv), V::Mul16(V::Unpack8Lo(c, z), a.alpha)));
    const T hi = V::template Srl16<8>(
        V::Add16(V::Mul16(V::Unpack8Hi(d, z), a.inv), V::Mul16(V::Unpack8Hi(c, z), a.alpha)));
    return V::PackU16(lo, hi);
  }
}

// One field of 16-bit pixels: field values df, cf in 16-bit lanes.
template <class V, int Op, int Bits>
inline typename V::T FieldKernel(typename V::T df, typename V::T cf, const AlphaLanes<V>& a) {
  if constexpr (Op == kOpAdd) {
    return V::Min16(V::Add16(df, cf), V::Set16((1 << Bits) - 1));
  } else if constexpr (Op == kOpSub) {
    return V::SubU16Sat(df, cf);
  } else if constexpr (Op == kOpRevSub) {
    return V::SubU16Sat(cf, df);
  } else if constexpr (Op == kOpMul) {
    return V::template Srl16<Bits>(V::Mul16(df, cf));
  } else if constexpr (Op == kOpHalf) {
    return V::Add16(V::template Srl16<1>(df), V::template Srl16<1>(cf));
  } else {
    return V::template Srl16<8>(V::Add16(V::Mul16(df, a.inv), V::Mul16(cf, a.alpha)));
  }
}

template <class V, int Op, int Shift, int Bits>
inline typename V::T Field(typename V::T d, typename V::T c, const AlphaLanes<V>& a) {
  const typename V::T mask = V::Set16((1 << Bits) - 1);
  const typename V::T df = V::And(V::template Srl16<Shift>(d), mask);
  const typename V::T cf = V::And(V::template Srl16<Shift>(c), mask);
  return V::template Sll16<Shift>(FieldKernel<V, Op, Bits>(df, cf, a));
}

// Field formulas of formats 1 and 2; fields are rebuilt, so bit 15 of a
// 5-5-5 result is 0 except in the copy and bitwise inks.
template <class V, int Fmt, int Op>
inline typename V::T WordKernel(typename V::T d, typename V::T c, const AlphaLanes<V>& a) {
  if constexpr (kWholeWord<Op>) {
    return WholeWordKernel<V, Op>(d, c);
  } else if constexpr (Op == kOpHalf) {
    // Clearing each field's lowest bit first keeps the halves from carrying.
    const typename V::T m = V::Set16(Fmt == kFormat565 ? 0xF7DE : 0x7BDE);
    return V::Add16(V::template Srl16<1>(V::And(d, m)), V::template Srl16<1>(V::And(c, m)));
  } else if constexpr (Fmt == kFormat565) {
    return V::Or(V::Or(Field<V, Op, 11, 5>(d, c, a), Field<V, Op, 5, 6>(d, c, a)),
                 Field<V, Op, 0, 5>(d, c, a));
  } else {
    return V::Or(V::Or(Field<V, Op, 10, 5>(d, c, a), Field<V, Op, 5, 5>(d, c, a)),
                 Field<V, Op, 0, 5>(d, c, a));
  }
}

template <class V, int Fmt, int Op>
inline typename V::T Kernel(typename V::T d, typename V::T c, typename V::T keep,
                            const AlphaLanes<V>& a) {
  if constexpr (kBpp<Fmt> == 2) {
    (void)keep;
    return WordKernel<V, Fmt, Op>(d, c, a);
  } else if constexpr (Fmt == kFormat888 || kWholeWord<Op>) {
    (void)keep;
    return ByteKernel<V, Fmt, Op>(d, c, a);
  } else {
    return V::And(ByteKernel<V, Fmt, Op>(d, c, a), keep);
  }
}

// The 32-bit top-byte mask: kept where the MMX rule applies, else cleared.
template <int Op, bool Top>
constexpr uint32_t kKeep32 = (Top && OpHasTopRule(Op)) ? 0xFFFFFFFFu : 0x00FFFFFFu;

template <class V>
inline AlphaLanes<V> MakeAlpha(uint32_t alpha) {
  return {V::Set16(static_cast<uint16_t>(alpha)), V::Set16(static_cast<uint16_t>(256 - alpha))};
}

// Flat fill of format 3 against a pattern of the value's bytes red, green,
// blue repeated at the 3-byte period, which is three vectors.
template <class V, int Op>
void PatternFlat(const FillJob& job, const SpanRecord* spans, int32_t count, uint32_t value) {
  using T = typename V::T;
  constexpr int kVecs = 3;  // vectors per pattern period
  constexpr int kChunk = kVecs * V::kBytes;
  constexpr int kChunkPx = kChunk / 3;

  alignas(32) uint8_t bytes[static_cast<size_t>(kChunk)];
  T c[kVecs];
  for (int i = 0; i < kChunk; ++i) bytes[i] = static_cast<uint8_t>(value >> (16 - 8 * (i % 3)));
  for (int k = 0; k < kVecs; ++k) c[k] = V::Load(bytes + k * V::kBytes);
  const T keep = V::Zero();  // not read on format 3
  const AlphaLanes<V> a = MakeAlpha<V>(job.alpha);

  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * 3;
    int32_t i = 0;
    for (; i + kChunkPx <= n; i += kChunkPx, p += kChunk)
      for (int k = 0; k < kVecs; ++k)
        V::Store(p + k * V::kBytes,
                 Kernel<V, kFormat888, Op>(V::Load(p + k * V::kBytes), c[k], keep, a));
    if (i < n) {
      const size_t rest = static_cast<size_t>(n - i) * 3;
      std::memcpy(bytes, p, rest);
      for (int k = 0; k < kVecs; ++k)
        V::Store(bytes + k * V::kBytes,
                 Kernel<V, kFormat888, Op>(V::Load(bytes + k * V::kBytes), c[k], keep, a));
      std::memcpy(p, bytes, rest);
    }
  }
}

// ---- Span bodies of the 16- and 32-bit formats ------------------------------
//
// A span of n pixels goes through vectors of P = X::kBytes / bpp pixels:
// n >= P runs whole vectors and ends with one vector that overlaps the last
// whole one, its destination read before anything was written, so every
// pixel is worked once from its original value; shorter spans take two
// overlapping pieces of the largest size that fits (16, 8, 4 or 2 bytes),
// again both read before either is written. A colour source gives the
// converted colours of the P pixels from pixel i.

// One colour for every pixel: a flat fill, or a Gouraud span whose ends are
// equal at the target's precision.
template <class X, int Fmt>
struct FlatColours {
  static constexpr bool kWalk = false;
  typename X::T c;
  explicit FlatColours(uint32_t pixel)
      : c(kBpp<Fmt> == 2 ? X::Set16(static_cast<uint16_t>(pixel)) : X::Set32(pixel)) {}
  void Seek(int32_t) {}
  void Next() {}
  template <int px = 0>
  typename X::T Get() const {
    return c;
  }
};

// j * step in 32-bit lane j.
template <class X>
inline typename X::T LaneSteps(int32_t step) {
  using T = typename X::T;
  constexpr int kLanes = X::kBytes / 4;
  alignas(32) static constexpr int32_t kIndex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const T index = X::Load(reinterpret_cast<const uint8_t*>(kIndex));
  const T s = X::Set32(static_cast<uint32_t>(step));
  T sum = X::And(s, X::CmpEq32(X::And(index, X::Set32(1)), X::Set32(1)));
  sum = X::Add32(
      sum, X::And(X::template Sll32<1>(s), X::CmpEq32(X::And(index, X::Set32(2)), X::Set32(2))));
  if constexpr (kLanes == 8)
    sum = X::Add32(
        sum, X::And(X::template Sll32<2>(s), X::CmpEq32(X::And(index, X::Set32(4)), X::Set32(4))));
  return sum;
}

// The 16.16 walk of each channel in 32-bit lanes, one pixel per lane; a
// 16-bit vector holds two such groups of lanes, pixels i.. and i + lanes..
template <class X, int Fmt>
struct WalkColours {
  using T = typename X::T;
  static constexpr int kLanes = X::kBytes / 4;
  static constexpr int kGroups = kBpp<Fmt> == 2 ? 2 : 1;
  static constexpr bool kWalk = true;
  const GouraudWalk& w;
  T off[3], adv[3], acc[3];

  explicit WalkColours(const GouraudWalk& walk) : w(walk) {
    for (int ch = 0; ch < 3; ++ch) {
      off[ch] = LaneSteps<X>(w.step[ch]);
      adv[ch] = X::Set32(static_cast<uint32_t>(w.step[ch]) * kLanes);
    }
  }
  void Seek(int32_t i) {
    for (int ch = 0; ch < 3; ++ch)
      acc[ch] = X::Add32(X::Set32(static_cast<uint32_t>(w.start[ch] + i * w.step[ch])), off[ch]);
  }
  void Next() {
    for (int g = 0; g < kGroups; ++g)
      for (int ch = 0; ch < 3; ++ch) acc[ch] = X::Add32(acc[ch], adv[ch]);
  }
  // 0x00RRGGBB, or the 16-bit pixel, of the lanes' integer parts.
  static T Pixels(const T* a) {
    if constexpr (Fmt == kFormat565)
      return X::Or(X::Or(X::And(X::template Srl32<8>(a[0]), X::Set32(0xF800)),
                         X::And(X::template Srl32<13>(a[1]), X::Set32(0x07E0))),
                   X::template Srl32<19>(a[2]));
    else if constexpr (Fmt == kFormat555)
      return X::Or(X::Or(X::And(X::template Srl32<9>(a[0]), X::Set32(0x7C00)),
                         X::And(X::template Srl32<14>(a[1]), X::Set32(0x03E0))),
                   X::template Srl32<19>(a[2]));
    else
      return X::Or(X::Or(X::And(a[0], X::Set32(0xFF0000)),
                         X::And(X::template Srl32<8>(a[1]), X::Set32(0xFF00))),
                   X::template Srl32<16>(a[2]));
  }
  // The colours of the first `px` pixels (the rest of the vector is
  // unspecified); a 16-bit piece within one group of lanes skips the other.
  template <int px = kGroups* kLanes>
  T Get() const {
    if constexpr (kGroups == 1) {
      return Pixels(acc);
    } else if constexpr (px <= kLanes) {
      const T lo = Pixels(acc);
      return X::Narrow32(lo, lo);
    } else {
      const T hi[3] = {X::Add32(acc[0], adv[0]), X::Add32(acc[1], adv[1]),
                       X::Add32(acc[2], adv[2])};
      return X::Narrow32(Pixels(acc), Pixels(hi));
    }
  }
};

template <class X, int Fmt, int Op, bool Top>
inline typename X::T SpanKernel(typename X::T d, typename X::T c, const AlphaLanes<X>& a) {
  return Kernel<X, Fmt, Op>(d, c, X::Set32(kKeep32<Op, Top>), a);
}

// Two pieces of `bytes` each, at the start and the end of an n-pixel span
// that they cover together.
template <int bytes, int Fmt, int Op, bool Top, class Src>
OVR_SPAN_INLINE void SpanPieces(uint8_t* p, int32_t n, Src& src, const AlphaLanes<V128>& a) {
  constexpr int kPx = bytes / kBpp<Fmt>;
  uint8_t* q = p + static_cast<intptr_t>(n - kPx) * kBpp<Fmt>;
  const __m128i d0 = V128::LoadPart<bytes>(p), d1 = V128::LoadPart<bytes>(q);
  src.Seek(0);
  const __m128i c0 = src.template Get<kPx>();
  src.Seek(n - kPx);
  const __m128i c1 = src.template Get<kPx>();
  V128::StorePart<bytes>(p, SpanKernel<V128, Fmt, Op, Top>(d0, c0, a));
  V128::StorePart<bytes>(q, SpanKernel<V128, Fmt, Op, Top>(d1, c1, a));
}

// Spans shorter than one V128 of pixels.
template <int Fmt, int Op, bool Top, template <class, int> class Src, class Arg>
OVR_SPAN_INLINE void ShortSpan(uint8_t* p, int32_t n, const Arg& arg, uint32_t alpha) {
  constexpr int kPixelBytes = kBpp<Fmt>;
  Src<V128, Fmt> src(arg);
  const AlphaLanes<V128> a = MakeAlpha<V128>(alpha);
  if (n * kPixelBytes >= 8)
    SpanPieces<8, Fmt, Op, Top>(p, n, src, a);
  else if (n * kPixelBytes >= 4)
    SpanPieces<4, Fmt, Op, Top>(p, n, src, a);
  else
    SpanPieces<2, Fmt, Op, Top>(p, n, src, a);
}

// A long flat copy: `bytes` (at least two vectors) from p filled with the
// pattern c, whose phase is that of p. After a first unaligned vector the
// stores run on vector-aligned addresses, four at a time, when p lies on a
// pixel boundary (the step to alignment is then whole pixels and keeps the
// phase), and the run ends in a vector that overlaps the last one.
template <class V, int PixelBytes>
OVR_SPAN_INLINE void CopyRun(uint8_t* p, size_t bytes, typename V::T c) {
  uint8_t* const end = p + bytes;
  V::Store(p, c);
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  uint8_t* q = address % PixelBytes == 0 ? p + (V::kBytes - address % V::kBytes) : p + V::kBytes;
  for (; q + 4 * V::kBytes <= end; q += 4 * V::kBytes) {
    V::Store(q, c);
    V::Store(q + V::kBytes, c);
    V::Store(q + 2 * V::kBytes, c);
    V::Store(q + 3 * V::kBytes, c);
  }
  for (; q + V::kBytes <= end; q += V::kBytes) V::Store(q, c);
  if (q < end) V::Store(end - V::kBytes, c);
}

template <class V, int Fmt, int Op, bool Top, template <class, int> class Src, class Arg>
OVR_SPAN_INLINE void SpanBody(uint8_t* p, int32_t n, const Arg& arg, uint32_t alpha) {
  using T = typename V::T;
  constexpr int kPixelBytes = kBpp<Fmt>;
  constexpr int kPx = V::kBytes / kPixelBytes;
  if (n < kPx) {
    if constexpr (Op == kOpCopy && Src<V128, Fmt>::kWalk) {
      // (16-bit lanes are cheaper: their pieces win from 4 pixels on.)
      if (kPixelBytes == 4 || n < 4) {
        // A short Gouraud copy: the scalar walk costs less than building lanes.
        WalkPixels<Fmt, kOpCopy, false>(p, n, arg);
        return;
      }
    }
    if constexpr (V::kBytes > 16) {
      if (n >= 16 / kPixelBytes) {
        Src<V128, Fmt> src(arg);
        SpanPieces<16, Fmt, Op, Top>(p, n, src, MakeAlpha<V128>(alpha));
        return;
      }
    }
    ShortSpan<Fmt, Op, Top, Src>(p, n, arg, alpha);
    return;
  }
  Src<V, Fmt> src(arg);
  if constexpr (Op == kOpCopy && !Src<V, Fmt>::kWalk) {
    if (n >= 4 * kPx) {
      src.Seek(0);
      CopyRun<V, kPixelBytes>(p, static_cast<size_t>(n) * kPixelBytes, src.Get());
      return;
    }
  }
  const AlphaLanes<V> a = MakeAlpha<V>(alpha);
  uint8_t* tail = p + static_cast<intptr_t>(n - kPx) * kPixelBytes;
  const T dTail = V::Load(tail);
  src.Seek(0);
  int32_t i = 0;
  for (; i + kPx <= n; i += kPx, p += V::kBytes) {
    V::Store(p, SpanKernel<V, Fmt, Op, Top>(V::Load(p), src.Get(), a));
    src.Next();
  }
  if (i < n) {
    src.Seek(n - kPx);
    V::Store(tail, SpanKernel<V, Fmt, Op, Top>(dTail, src.Get(), a));
  }
}

template <class V, int Fmt, int Op, bool Top>
void WideFlat(const FillJob& job, const SpanRecord* spans, int32_t count, uint32_t value) {
  if constexpr (kBpp<Fmt> == 3) {
    PatternFlat<V, Op>(job, spans, count, value);
  } else {
    for (int32_t s = 0; s < count; ++s) {
      const SpanRecord& span = spans[s];
      const int32_t n = span.right - span.left;
      if (n <= 0) continue;
      uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * kBpp<Fmt>;
      SpanBody<V, Fmt, Op, Top, FlatColours>(p, n, value, job.alpha);
    }
  }
}

// The flat rectangle of the 16- and 32-bit formats: the span body row by
// row at the pitch, without span records. Which body a row takes depends on
// the width alone, so the choice and its constants are made once for all rows.
template <class V, int Fmt, int Op, bool Top>
void WideRect(const FillJob& job, int32_t left, int32_t right, int32_t top, int32_t bottom,
              uint32_t value) {
  constexpr int kPixelBytes = kBpp<Fmt>;
  constexpr int kPx = V::kBytes / kPixelBytes;
  const int32_t n = right - left;
  uint8_t* p = job.Row(top) + static_cast<intptr_t>(left) * kPixelBytes;
  const auto rows = [&](auto&& body) {
    for (int32_t y = top; y < bottom; ++y, p += job.pitch) body(p);
  };
  if (n < kPx) {
    FlatColours<V128, Fmt> src(value);
    const AlphaLanes<V128> a = MakeAlpha<V128>(job.alpha);
    const int32_t bytes = n * kPixelBytes;
    const auto pieces = [&](auto size) {
      rows([&](uint8_t* q) { SpanPieces<decltype(size)::value, Fmt, Op, Top>(q, n, src, a); });
    };
    if (V::kBytes > 16 && bytes >= 16)
      pieces(std::integral_constant<int, 16>{});
    else if (bytes >= 8)
      pieces(std::integral_constant<int, 8>{});
    else if (bytes >= 4)
      pieces(std::integral_constant<int, 4>{});
    else
      pieces(std::integral_constant<int, 2>{});
    return;
  }
  if constexpr (Op == kOpCopy) {
    if (n >= 4 * kPx) {
      const typename V::T c = FlatColours<V, Fmt>(value).Get();
      rows(
          [&](uint8_t* q) { CopyRun<V, kPixelBytes>(q, static_cast<size_t>(n) * kPixelBytes, c); });
      return;
    }
  }
  rows([&](uint8_t* q) { SpanBody<V, Fmt, Op, Top, FlatColours>(q, n, value, job.alpha); });
}

// The bits of a colour word that a format's Gouraud pixel keeps.
template <int Fmt>
constexpr uint32_t kKeptBits = Fmt == kFormat565 ? 0xF8FCF8u
                                                 : (Fmt == kFormat555 ? 0xF8F8F8u : 0xFFFFFFu);

// Gouraud on the 16- and 32-bit formats: each span is either one flat
// colour (its ends equal at the target's precision) or the channel walk.
template <class V, int Fmt, int Op, bool Top>
void WideGouraud(const FillJob& job, const SpanRecord* spans, int32_t count) {
  constexpr int kPixelBytes = kBpp<Fmt>;
  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    const uint32_t lc = static_cast<uint32_t>(span.leftColour);
    const uint32_t rc = static_cast<uint32_t>(span.rightColour);
    uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * kPixelBytes;
    // One pixel, or ends equal in the bits the format keeps: one colour.
    if (n == 1 || ((lc ^ rc) & kKeptBits<Fmt>) == 0)
      SpanBody<V, Fmt, Op, Top, FlatColours>(p, n, GouraudPixel(lc, Fmt), 0);
    else
      SpanBody<V, Fmt, Op, Top, WalkColours>(p, n, WalkSpan(lc, rc, n), 0);
  }
}

// Gouraud on format 3: the channel walk pixel by pixel; a long span with
// equal ends is one colour, filled against the pattern.
template <class V, int Op, bool Top>
void WideGouraud888(const FillJob& job, const SpanRecord* spans, int32_t count) {
  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    const uint32_t lc = static_cast<uint32_t>(span.leftColour) & 0xFFFFFF;
    const uint32_t rc = static_cast<uint32_t>(span.rightColour) & 0xFFFFFF;
    if (lc == rc && n >= 16)
      PatternFlat<V, Op>(job, &span, 1, lc);
    else
      WalkPixels<kFormat888, Op, Top>(job.Row(span.y) + static_cast<intptr_t>(span.left) * 3, n,
                                      WalkSpan(lc, rc, n));
  }
}

// Rows for formats 1..5 x every op x top rule 0 and 1, flat and Gouraud.
constexpr int kWideRowCount = 5 * kOpCount * 2;

template <class V, int I>
constexpr FillerRow MakeWideRow() {
  constexpr int kFmt = 1 + I / (kOpCount * 2);
  constexpr int kOp = (I / 2) % kOpCount;
  constexpr bool kTop = I % 2 != 0;
  GouraudSpanFn gouraud = nullptr;
  if constexpr (OpIsGouraud(kOp) && kFmt == kFormat888)
    gouraud = &WideGouraud888<V, kOp, kTop>;
  else if constexpr (OpIsGouraud(kOp))
    gouraud = &WideGouraud<V, kFmt, kOp, kTop>;
  FlatRectFn rect = nullptr;
  if constexpr (kBpp<kFmt> != 3) rect = &WideRect<V, kFmt, kOp, kTop>;
  return {kFmt, kOp, kTop ? 1 : 0, &WideFlat<V, kFmt, kOp, kTop>, gouraud, rect};
}

template <class V, size_t... I>
constexpr std::array<FillerRow, sizeof...(I)> MakeWideRows(std::index_sequence<I...>) {
  return {MakeWideRow<V, static_cast<int>(I)>()...};
}

#undef OVR_SPAN_INLINE

}  // namespace
}  // namespace ovr
