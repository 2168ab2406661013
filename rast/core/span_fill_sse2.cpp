// The SSE2 span fillers (the x86-64 baseline): 16-byte vectors.
#include "rast/core/span_fill.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "rast/core/span_fill_wide.h"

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
  static T AddU8Sat(T a, T b) { return _mm_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm_subs_epu8(a, b); }
  static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T SubU16Sat(T a, T b) { return _mm_subs_epu16(a, b); }
  static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
  template <int N>
  static T Srl16(T a) { return _mm_srli_epi16(a, N); }
  template <int N>
  static T Sll16(T a) { return _mm_slli_epi16(a, N); }
  template <int N>
  static T Srl32(T a) { return _mm_srli_epi32(a, N); }
  static T Unpack8Lo(T a, T z) { return _mm_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm_unpackhi_epi8(a, z); }
  static T PackU16(T lo, T hi) { return _mm_packus_epi16(lo, hi); }
};

constexpr std::array<FillerRow, kWideRowCount> kSse2Rows =
    MakeWideRows<V128>(std::make_index_sequence<kWideRowCount>());

}  // namespace

FillerRows Sse2FillerRows() { return {kSse2Rows.data(), kWideRowCount}; }

}  // namespace ovr
#endif  // __x86_64__
