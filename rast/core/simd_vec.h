// Thin wrappers over the x86 vector instructions that the wide fillers and
// blit kernels are written against: one body of template code, instantiated
// with V128 (SSE2, the x86-64 baseline) and V256 (AVX2).
//
// Everything here has internal linkage on purpose: a file compiled for AVX2
// and a file compiled for SSE2 must never share an out-of-line copy of a
// wrapper. A file compiled for AVX2 includes rast/core/avx2_begin.h first,
// which also makes V256 available here.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

namespace ovr {
namespace {

struct V128 {
  using T = __m128i;
  static constexpr int kBytes = 16;
  static T Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T Zero() { return _mm_setzero_si128(); }
  static T Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static T Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
  static T Select(T m, T a, T b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T AddU8Sat(T a, T b) { return _mm_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm_subs_epu8(a, b); }
  static T AddU16Sat(T a, T b) { return _mm_adds_epu16(a, b); }
  static T SubU16Sat(T a, T b) { return _mm_subs_epu16(a, b); }
  static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
  // Signed 16-bit products, adjacent pairs summed into 32-bit lanes.
  static T Madd16(T a, T b) { return _mm_madd_epi16(a, b); }
  template <int n>
  static T Srl16(T a) {
    return _mm_srli_epi16(a, n);
  }
  template <int n>
  static T Sll16(T a) {
    return _mm_slli_epi16(a, n);
  }
  template <int n>
  static T Srl32(T a) {
    return _mm_srli_epi32(a, n);
  }
  template <int n>
  static T Sll32(T a) {
    return _mm_slli_epi32(a, n);
  }
  static T CmpEq16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T CmpGt32(T a, T b) { return _mm_cmpgt_epi32(a, b); }
  static T Unpack8Lo(T a, T z) { return _mm_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm_unpackhi_epi8(a, z); }
  static T PackU16(T a, T b) { return _mm_packus_epi16(a, b); }
  static void Widen16(T v, T& lo, T& hi) {
    lo = _mm_unpacklo_epi16(v, _mm_setzero_si128());
    hi = _mm_unpackhi_epi16(v, _mm_setzero_si128());
  }
  // Sign-extending the low halves makes the signed pack exact.
  static T Narrow32(T lo, T hi) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
  }
  // Bytes to 16-bit lanes, in pixel order: lo the first half, hi the second.
  static void Widen8(T v, T& lo, T& hi) {
    lo = Unpack8Lo(v, Zero());
    hi = Unpack8Hi(v, Zero());
  }
  static T Narrow16(T lo, T hi) { return PackU16(lo, hi); }
  static T MulHiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
  static T Srl16By(T a, int n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static T CmpGt16(T a, T b) { return _mm_cmpgt_epi16(a, b); }
  // 32-bit lanes 0 and 2 of a and of b, in that order.
  static T EvenWords(T a, T b) {
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)),
                              _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  // Adds each odd 32-bit lane into the even one below it.
  static T AddPairs(T a) { return _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1))); }
  static T ReverseWords(T a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)); }
  static T Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
  // The low `bytes` (16, 8, 4 or 2) of a vector, to and from memory; the
  // rest of a loaded vector is 0.
  template <int bytes>
  static T LoadPart(const uint8_t* p) {
    if constexpr (bytes == 16) return Load(p);
    if constexpr (bytes == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if constexpr (bytes == 4) {
      int32_t v;
      __builtin_memcpy(&v, p, 4);
      return _mm_cvtsi32_si128(v);
    }
    if constexpr (bytes == 2) {
      uint16_t v;
      __builtin_memcpy(&v, p, 2);
      return _mm_cvtsi32_si128(v);
    }
  }
  template <int bytes>
  static void StorePart(uint8_t* p, T v) {
    if constexpr (bytes == 16) Store(p, v);
    if constexpr (bytes == 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if constexpr (bytes == 4) {
      const int32_t w = _mm_cvtsi128_si32(v);
      __builtin_memcpy(p, &w, 4);
    }
    if constexpr (bytes == 2) {
      const uint16_t w = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
      __builtin_memcpy(p, &w, 2);
    }
  }
};

#if defined(OVR_AVX2_TARGET)
struct V256 {
  using T = __m256i;
  static constexpr int kBytes = 32;
  static T Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static T Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T Select(T m, T a, T b) { return _mm256_blendv_epi8(b, a, m); }
  static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T AddU8Sat(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T AddU16Sat(T a, T b) { return _mm256_adds_epu16(a, b); }
  static T SubU16Sat(T a, T b) { return _mm256_subs_epu16(a, b); }
  static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T Madd16(T a, T b) { return _mm256_madd_epi16(a, b); }
  template <int n>
  static T Srl16(T a) {
    return _mm256_srli_epi16(a, n);
  }
  template <int n>
  static T Sll16(T a) {
    return _mm256_slli_epi16(a, n);
  }
  template <int n>
  static T Srl32(T a) {
    return _mm256_srli_epi32(a, n);
  }
  template <int n>
  static T Sll32(T a) {
    return _mm256_slli_epi32(a, n);
  }
  static T CmpEq16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static T CmpGt32(T a, T b) { return _mm256_cmpgt_epi32(a, b); }
  // The unpacks and packs work within each 128-bit lane; a pack after an
  // unpack pair restores the original order.
  static T Unpack8Lo(T a, T z) { return _mm256_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm256_unpackhi_epi8(a, z); }
  static T PackU16(T a, T b) { return _mm256_packus_epi16(a, b); }
  // Puts pixels 0-3 and 4-7 in the low quarters of the two lanes first.
  static void Widen16(T v, T& lo, T& hi) {
    const T ordered = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
    lo = _mm256_unpacklo_epi16(ordered, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi16(ordered, _mm256_setzero_si256());
  }
  static T Narrow32(T lo, T hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
  }
  // Ordering the 64-bit quarters 0, 2, 1, 3 first keeps the pixel order.
  static void Widen8(T v, T& lo, T& hi) {
    const T ordered = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
    lo = _mm256_unpacklo_epi8(ordered, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi8(ordered, _mm256_setzero_si256());
  }
  static T Narrow16(T lo, T hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static T MulHiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
  static T Srl16By(T a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static T CmpGt16(T a, T b) { return _mm256_cmpgt_epi16(a, b); }
  // Within each 128-bit lane, as the SSE2 form: the lanes stay in order
  // when both inputs come from one in-lane widening.
  static T EvenWords(T a, T b) {
    return _mm256_unpacklo_epi64(_mm256_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)),
                                 _mm256_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  static T AddPairs(T a) {
    return _mm256_add_epi32(a, _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
  }
  static T ReverseWords(T a) {
    return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  }
  static T Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
};
#endif  // OVR_AVX2_TARGET

}  // namespace
}  // namespace ovr

#endif  // __x86_64__
