// The AVX2 span fillers: 32-byte vectors, compiled for AVX2 in this file
// only and chosen at start-up when the processor has it.
#include "rast/core/span_fill.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstring>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "rast/core/span_fill_wide.h"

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
  static T AddU8Sat(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T SubU16Sat(T a, T b) { return _mm256_subs_epu16(a, b); }
  static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  template <int N>
  static T Srl16(T a) { return _mm256_srli_epi16(a, N); }
  template <int N>
  static T Sll16(T a) { return _mm256_slli_epi16(a, N); }
  template <int N>
  static T Srl32(T a) { return _mm256_srli_epi32(a, N); }
  // Within each 128-bit lane, like PackU16 below, so the pair restores order.
  static T Unpack8Lo(T a, T z) { return _mm256_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm256_unpackhi_epi8(a, z); }
  static T PackU16(T lo, T hi) { return _mm256_packus_epi16(lo, hi); }
};

constexpr std::array<FillerRow, kWideRowCount> kAvx2Rows =
    MakeWideRows<V256>(std::make_index_sequence<kWideRowCount>());

}  // namespace

FillerRows Avx2FillerRows() { return {kAvx2Rows.data(), kWideRowCount}; }

}  // namespace ovr

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // __x86_64__
