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

// Format 3 -> 32 bits: eight pixels per step, four from each 12-byte half,
// reordered to 0x00RRGGBB by a byte shuffle. A step reads 4 bytes beyond
// its 24, so the loop stops two pixels short of the row end.
void Conv24To32(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,
                                         2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  ptrdiff_t i = 0;
  for (; i + 10 <= n; i += 8) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 3));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 3 + 12));
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), _mm256_shuffle_epi8(v, order));
  }
  BlitWide<V256>::BlitTail(kBlitConv24To32, d, s, i, n, 4, 3, mask);
}

}  // namespace

void AddAvx2Kernels(KernelSet& set) {
  BlitWide<V256>::Add(set);
  set.blit[kBlitConv24To32] = Conv24To32;
}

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
