// The wide row kernels of the rectangle effects, one body of template code
// over the vector wrappers of rast/core/simd_vec.h: V128 (SSE2) and V256
// (AVX2). Included once by rect_rows_sse2.cpp and once, compiled for AVX2,
// by rect_rows_avx2.cpp; the pixels a vector cannot cover go through the
// scalar formulas, the same ones the plain kernels use.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "rast/core/simd_vec.h"
#include "rast/prims/rect_rows.h"

namespace ovr {
namespace {

// p[i] = min(255, (p[i] * f) >> 8) = min(255, mulhi(p[i] << 6, f << 2))
template <class V>
void WideFadeBytes(uint8_t* p, int64_t n, uint32_t f) {
  const auto scale = V::Set16(static_cast<uint16_t>(f << 2));
  int64_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) {
    typename V::T lo, hi;
    V::Widen8(V::Load(p + i), lo, hi);
    lo = V::MulHiU16(V::template Sll16<6>(lo), scale);
    hi = V::MulHiU16(V::template Sll16<6>(hi), scale);
    V::Store(p + i, V::Narrow16(lo, hi));
  }
  PlainRectRows().fadeBytes(p + i, n - i, f);
}

// grey = (225 r + 723 g + 76 b) >> 10 from the bytes b, g, r, a of each word;
// the word becomes a | grey * 0x010101.
template <class V>
void WideGreyWords(uint8_t* p, int64_t n) {
  constexpr int kWords = V::kBytes / 4;
  // The 16-bit lanes b, g, r, a of a pixel meet 76, 723, 225, 0; the pair
  // sums then hold 76 b + 723 g and 225 r.
  const auto weights = V::Set64(76u | (723ull << 16) | (225ull << 32));
  const auto top = V::Set32(0xFF000000u);
  int64_t i = 0;
  for (; i + kWords <= n; i += kWords) {
    uint8_t* q = p + 4 * i;
    const auto x = V::Load(q);
    // In-lane widening: EvenWords below restores the order within each lane.
    const auto lo = V::AddPairs(V::Madd16(V::Unpack8Lo(x, V::Zero()), weights));
    const auto hi = V::AddPairs(V::Madd16(V::Unpack8Hi(x, V::Zero()), weights));
    const auto grey = V::EvenWords(V::template Srl32<10>(lo), V::template Srl32<10>(hi));
    const auto spread = V::Or(grey, V::Or(V::template Sll32<8>(grey), V::template Sll32<16>(grey)));
    V::Store(q, V::Or(V::And(x, top), spread));
  }
  PlainRectRows().greyWords(p + 4 * i, n - i);
}

// sums[i + 1] = column sums of the three rows; then each output byte is
// min(255, mulhi(sum of three column sums, mul) >> shift).
template <class V>
void WideBlurRow(const uint32_t* up, const uint32_t* mid, const uint32_t* down, uint32_t* out,
                 int64_t w, const BlurDivide& divide, uint64_t* sums) {
  if (!divide.fits) {
    PlainRectRows().blurRow(up, mid, down, out, w, divide, sums);
    return;
  }
  constexpr int kWords = V::kBytes / 4;
  const auto* u = reinterpret_cast<const uint8_t*>(up);
  const auto* m = reinterpret_cast<const uint8_t*>(mid);
  const auto* d = reinterpret_cast<const uint8_t*>(down);
  auto* s = reinterpret_cast<uint8_t*>(sums + 1);
  int64_t i = 0;
  for (; i + kWords <= w; i += kWords) {
    typename V::T ul, uh, ml, mh, dl, dh;
    V::Widen8(V::Load(u + 4 * i), ul, uh);
    V::Widen8(V::Load(m + 4 * i), ml, mh);
    V::Widen8(V::Load(d + 4 * i), dl, dh);
    V::Store(s + 8 * i, V::Add16(V::Add16(ul, ml), dl));
    V::Store(s + 8 * i + V::kBytes, V::Add16(V::Add16(uh, mh), dh));
  }
  for (; i < w; ++i) sums[i + 1] = Lanes(up[i]) + Lanes(mid[i]) + Lanes(down[i]);
  sums[0] = sums[1];
  sums[w + 1] = sums[w];
  const auto mul = V::Set16(static_cast<uint16_t>(divide.mul));
  const auto* c = reinterpret_cast<const uint8_t*>(sums);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto lanesOf = [&](int64_t k) {
    const uint8_t* at = c + 8 * k;
    const auto sum = V::Add16(V::Add16(V::Load(at), V::Load(at + 8)), V::Load(at + 16));
    return V::Srl16By(V::MulHiU16(sum, mul), divide.shift);
  };
  i = 0;
  for (; i + kWords <= w; i += kWords)
    V::Store(o + 4 * i, V::Narrow16(lanesOf(i), lanesOf(i + kWords / 2)));
  for (; i < w; ++i) {
    const uint64_t sum = sums[i] + sums[i + 1] + sums[i + 2];
    uint32_t px = 0;
    for (int k = 0; k < 4; ++k)
      px |= static_cast<uint32_t>(divide.table[(sum >> (16 * k)) & 0xFFFFu]) << (8 * k);
    out[i] = px;
  }
}

// Per 16-bit lane: (t (256 - fy) + b fy) >> 16 from the high and low halves
// of both products; the low halves' sum carries into the result.
template <class V>
void WideBlendRows(const uint64_t* top, const uint64_t* bottom, uint32_t* out, int64_t n,
                   uint32_t fy) {
  constexpr int kWords = V::kBytes / 4;
  const auto w0 = V::Set16(static_cast<uint16_t>(256 - fy));
  const auto w1 = V::Set16(static_cast<uint16_t>(fy));
  const auto sign = V::Set16(0x8000);
  const auto* t = reinterpret_cast<const uint8_t*>(top);
  const auto* b = reinterpret_cast<const uint8_t*>(bottom);
  const auto lanesOf = [&](int64_t k) {
    const auto tv = V::Load(t + 8 * k), bv = V::Load(b + 8 * k);
    const auto lo0 = V::Mul16(tv, w0), lo1 = V::Mul16(bv, w1);
    const auto sum = V::Add16(lo0, lo1);
    // sum < lo0 (unsigned) exactly when the low halves carry: -1 in the lane
    const auto carry = V::CmpGt16(V::Xor(lo0, sign), V::Xor(sum, sign));
    return V::Sub16(V::Add16(V::MulHiU16(tv, w0), V::MulHiU16(bv, w1)), carry);
  };
  auto* o = reinterpret_cast<uint8_t*>(out);
  int64_t j = 0;
  for (; j + kWords <= n; j += kWords)
    V::Store(o + 4 * j, V::Narrow16(lanesOf(j), lanesOf(j + kWords / 2)));
  PlainRectRows().blendRows(top + j, bottom + j, out + j, n - j, fy);
}

// Per column: the 8 bytes at x0 (pixels a and b) widened to eight lanes,
// times the weights (256 - fx) x 4 and fx x 4 (each product below 2^16),
// and the two halves added: lane k = a_k (256 - fx) + b_k fx. Two columns
// per step in 16-byte vectors, whatever the width of the rest.
template <class V>
void WideBlendWordRow(const uint8_t* row, const LinearColumn* columns, int64_t n, int64_t paired,
                      uint64_t* out) {
  const auto pair = [row](int32_t x) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + static_cast<intptr_t>(x) * 4));
  };
  const auto weights = [columns](int64_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns[k].weights));
  };
  const __m128i zero = _mm_setzero_si128();
  int64_t k = 0;
  for (; k + 2 <= paired; k += 2) {
    const __m128i p0 = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(columns[k].x0), zero), weights(k));
    const __m128i p1 =
        _mm_mullo_epi16(_mm_unpacklo_epi8(pair(columns[k + 1].x0), zero), weights(k + 1));
    const __m128i h = _mm_add_epi16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), h);
  }
  PlainRectRows().blendWordRow(row, columns + k, n - k, 0, out + k);
}

// a[k] <-> last[-k], a vector of words at a time from both ends.
template <class V>
void WideSwapReversed(uint8_t* a, uint8_t* last, int64_t n) {
  constexpr int kWords = V::kBytes / 4;
  int64_t k = 0;
  for (; k + kWords <= n; k += kWords) {
    uint8_t* lo = a + 4 * k;
    uint8_t* hi = last - 4 * (k + kWords - 1);
    const auto x = V::Load(lo), y = V::Load(hi);
    V::Store(lo, V::ReverseWords(y));
    V::Store(hi, V::ReverseWords(x));
  }
  PlainRectRows().swapReversed(a + 4 * k, last - 4 * k, n - k);
}

template <class V>
constexpr RectRowKernels kWideRectRows = {&WideFadeBytes<V>,    &WideGreyWords<V>,
                                          &WideBlurRow<V>,      &WideBlendRows<V>,
                                          &WideBlendWordRow<V>, &WideSwapReversed<V>};

}  // namespace
}  // namespace ovr

#endif  // __x86_64__
