// The AVX2 blit kernels: 32-byte vectors, compiled for AVX2 in this file
// only and chosen at start-up when the processor has it.
#include "rast/blit/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "rast/blit/blit_wide.h"

namespace ovr {
namespace {

struct V256 {
  using T = __m256i;
  static constexpr int kBytes = 32;
  static T Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static T Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T Select(T m, T a, T b) { return _mm256_blendv_epi8(b, a, m); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T AddU8Sat(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T AddU16Sat(T a, T b) { return _mm256_adds_epu16(a, b); }
  static T SubU16Sat(T a, T b) { return _mm256_subs_epu16(a, b); }
  static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  template <int n> static T Srl16(T a) { return _mm256_srli_epi16(a, n); }
  template <int n> static T Sll16(T a) { return _mm256_slli_epi16(a, n); }
  template <int n> static T Srl32(T a) { return _mm256_srli_epi32(a, n); }
  template <int n> static T Sll32(T a) { return _mm256_slli_epi32(a, n); }
  static T CmpEq16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static T CmpGt32(T a, T b) { return _mm256_cmpgt_epi32(a, b); }
  static T Unpack8Lo(T a, T z) { return _mm256_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm256_unpackhi_epi8(a, z); }
  static T PackU16(T a, T b) { return _mm256_packus_epi16(a, b); }
  static T AlphaWords(T w) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
  }
  // The unpacks work within 128-bit halves: put pixels 0-3 and 4-7 in the
  // low quarters of the two halves first.
  static void Widen16(T v, T& lo, T& hi) {
    const T ordered = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
    lo = _mm256_unpacklo_epi16(ordered, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi16(ordered, _mm256_setzero_si256());
  }
  static T Narrow32(T lo, T hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
  }
};

}  // namespace

void AddAvx2Kernels(KernelSet& set) { BlitWide<V256>::Add(set); }

}  // namespace ovr

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else
namespace ovr {
void AddAvx2Kernels(KernelSet&) {}
}  // namespace ovr
#endif
