// The body of the wide span fillers, written once over a vector type V and
// included by span_fill_sse2.cpp (16-byte vectors) and span_fill_avx2.cpp
// (32-byte vectors, compiled for AVX2). Everything here has internal linkage,
// so each file keeps its own copy compiled for its own instruction set.
//
// V provides: T, kBytes, Load, Store, Zero, And, Or, Xor, AddU8Sat, SubU8Sat,
// Add8, Add16, Add32, SubU16Sat, Min16, Mul16, Srl16<n>, Sll16<n>, Srl32<n>,
// Unpack8Lo/Hi (with zero), PackU16, Set16, Set32, FromBytes.
//
// Formats 3, 4 and 5 are worked byte by byte against a pattern of the value
// repeated at the pixel period (three vectors for the 3-byte period), with a
// keep mask that clears the 32-bit top byte where the ink gives it 0.
// Formats 1 and 2 are worked field by field in 16-bit lanes. A ragged end is
// copied to a chunk-sized buffer, worked there and copied back, so every
// pixel goes through the same arithmetic.
#pragma once

#include <array>
#include <cstring>
#include <utility>

#include "rast/core/span_fill.h"

namespace ovr {
namespace {

template <int Fmt>
constexpr int kWideBpp = Fmt == kFormat888 ? 3 : (Fmt == kFormatX888 || Fmt == kFormatA888 ? 4 : 2);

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
    const T lo = V::template Srl16<8>(V::Add16(V::Mul16(V::Unpack8Lo(d, z), a.inv),
                                               V::Mul16(V::Unpack8Lo(c, z), a.alpha)));
    const T hi = V::template Srl16<8>(V::Add16(V::Mul16(V::Unpack8Hi(d, z), a.inv),
                                               V::Mul16(V::Unpack8Hi(c, z), a.alpha)));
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
  if constexpr (kWideBpp<Fmt> == 2) {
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

// Fills `bytes` with `value` repeated at the pixel period of Fmt.
template <int Fmt>
inline void Pattern(uint8_t* bytes, int n, uint32_t value) {
  for (int i = 0; i < n; ++i) {
    if constexpr (kWideBpp<Fmt> == 3)
      bytes[i] = static_cast<uint8_t>(value >> (16 - 8 * (i % 3)));
    else
      bytes[i] = static_cast<uint8_t>(value >> (8 * (i % kWideBpp<Fmt>)));
  }
}

template <class V>
inline AlphaLanes<V> MakeAlpha(uint32_t alpha) {
  return {V::Set16(static_cast<uint16_t>(alpha)), V::Set16(static_cast<uint16_t>(256 - alpha))};
}

template <class V, int Fmt, int Op, bool Top>
void WideFlat(const FillJob& job, const SpanRecord* spans, int32_t count, uint32_t value) {
  using T = typename V::T;
  constexpr int kBpp = kWideBpp<Fmt>;
  constexpr int kVecs = kBpp == 3 ? 3 : 1;  // vectors per pattern period
  constexpr int kChunk = kVecs * V::kBytes;
  constexpr int kChunkPx = kChunk / kBpp;
  constexpr int kUnroll = kVecs == 1 ? 4 : 1;

  alignas(32) uint8_t bytes[kChunk];
  T c[kVecs], keep[kVecs];
  Pattern<Fmt>(bytes, kChunk, value);
  for (int k = 0; k < kVecs; ++k) c[k] = V::Load(bytes + k * V::kBytes);
  Pattern<Fmt>(bytes, kChunk, kBpp == 4 ? kKeep32<Op, Top> : 0xFFFFFFFFu);
  for (int k = 0; k < kVecs; ++k) keep[k] = V::Load(bytes + k * V::kBytes);
  const AlphaLanes<V> a = MakeAlpha<V>(job.alpha);

  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * kBpp;
    int32_t i = 0;
    for (; i + kUnroll * kChunkPx <= n; i += kUnroll * kChunkPx) {
      for (int u = 0; u < kUnroll; ++u)
        for (int k = 0; k < kVecs; ++k) {
          uint8_t* q = p + (u * kVecs + k) * V::kBytes;
          V::Store(q, Kernel<V, Fmt, Op>(V::Load(q), c[k], keep[k], a));
        }
      p += kUnroll * kChunk;
    }
    for (; i + kChunkPx <= n; i += kChunkPx, p += kChunk)
      for (int k = 0; k < kVecs; ++k)
        V::Store(p + k * V::kBytes, Kernel<V, Fmt, Op>(V::Load(p + k * V::kBytes), c[k], keep[k], a));
    if (i < n) {
      const size_t rest = static_cast<size_t>(n - i) * kBpp;
      std::memcpy(bytes, p, rest);
      for (int k = 0; k < kVecs; ++k)
        V::Store(bytes + k * V::kBytes,
                 Kernel<V, Fmt, Op>(V::Load(bytes + k * V::kBytes), c[k], keep[k], a));
      std::memcpy(p, bytes, rest);
    }
  }
}

// 32-bit Gouraud: each channel's 16.16 walk runs in 32-bit lanes, one lane
// per pixel, and the colour 0x00RRGGBB is assembled from the integer parts.
template <class V, int Fmt, int Op, bool Top>
void WideGouraud(const FillJob& job, const SpanRecord* spans, int32_t count) {
  using T = typename V::T;
  constexpr int kLanes = V::kBytes / 4;
  alignas(32) uint8_t bytes[V::kBytes];
  const T keep = V::Set32(kKeep32<Op, Top>);
  const T redMask = V::Set32(0xFF0000), greenMask = V::Set32(0xFF00);
  const AlphaLanes<V> a = MakeAlpha<V>(0);

  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    const uint32_t lc = static_cast<uint32_t>(span.leftColour);
    const uint32_t rc = static_cast<uint32_t>(span.rightColour);
    const ChannelWalk w[3] = {WalkChannel(lc >> 16, rc >> 16, n), WalkChannel(lc >> 8, rc >> 8, n),
                              WalkChannel(lc, rc, n)};
    T acc[3], step[3];
    for (int ch = 0; ch < 3; ++ch) {
      int32_t lanes[kLanes];
      for (int j = 0; j < kLanes; ++j) lanes[j] = w[ch].start + j * w[ch].step;
      std::memcpy(bytes, lanes, sizeof lanes);
      acc[ch] = V::Load(bytes);
      // kLanes steps at once; wraps like the lanes would, never read past n.
      step[ch] = V::Set32(static_cast<uint32_t>(w[ch].step) * kLanes);
    }
    uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * 4;
    for (int32_t i = 0; i < n; i += kLanes, p += V::kBytes) {
      const T colour = V::Or(V::Or(V::And(acc[0], redMask), V::And(V::template Srl32<8>(acc[1]), greenMask)),
                             V::template Srl32<16>(acc[2]));
      if (i + kLanes <= n) {
        V::Store(p, Kernel<V, Fmt, Op>(V::Load(p), colour, keep, a));
      } else {
        const size_t rest = static_cast<size_t>(n - i) * 4;
        std::memcpy(bytes, p, rest);
        V::Store(bytes, Kernel<V, Fmt, Op>(V::Load(bytes), colour, keep, a));
        std::memcpy(p, bytes, rest);
      }
      for (int ch = 0; ch < 3; ++ch) acc[ch] = V::Add32(acc[ch], step[ch]);
    }
  }
}

// Rows for formats 1..5 x every op x top rule 0 and 1. The Gouraud slot is
// wide for the 32-bit formats and left to the plain rows otherwise.
constexpr int kWideRowCount = 5 * kOpCount * 2;

template <class V, int I>
constexpr FillerRow MakeWideRow() {
  constexpr int kFmt = 1 + I / (kOpCount * 2);
  constexpr int kOp = (I / 2) % kOpCount;
  constexpr bool kTop = I % 2 != 0;
  GouraudSpanFn gouraud = nullptr;
  if constexpr (OpIsGouraud(kOp) && kWideBpp<kFmt> == 4) gouraud = &WideGouraud<V, kFmt, kOp, kTop>;
  return {kFmt, kOp, kTop ? 1 : 0, &WideFlat<V, kFmt, kOp, kTop>, gouraud};
}

template <class V, size_t... I>
constexpr std::array<FillerRow, sizeof...(I)> MakeWideRows(std::index_sequence<I...>) {
  return {MakeWideRow<V, static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace ovr
