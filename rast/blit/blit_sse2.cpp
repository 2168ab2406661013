// The SSE2 blit kernels: 16-byte vectors, always present on x86-64.
#include "rast/blit/blit_kernels.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "rast/blit/blit_wide.h"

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
  static T Select(T m, T a, T b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T AddU8Sat(T a, T b) { return _mm_adds_epu8(a, b); }
  static T SubU8Sat(T a, T b) { return _mm_subs_epu8(a, b); }
  static T AddU16Sat(T a, T b) { return _mm_adds_epu16(a, b); }
  static T SubU16Sat(T a, T b) { return _mm_subs_epu16(a, b); }
  static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
  template <int n> static T Srl16(T a) { return _mm_srli_epi16(a, n); }
  template <int n> static T Sll16(T a) { return _mm_slli_epi16(a, n); }
  template <int n> static T Srl32(T a) { return _mm_srli_epi32(a, n); }
  template <int n> static T Sll32(T a) { return _mm_slli_epi32(a, n); }
  static T CmpEq16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T CmpGt32(T a, T b) { return _mm_cmpgt_epi32(a, b); }
  static T Unpack8Lo(T a, T z) { return _mm_unpacklo_epi8(a, z); }
  static T Unpack8Hi(T a, T z) { return _mm_unpackhi_epi8(a, z); }
  static T PackU16(T a, T b) { return _mm_packus_epi16(a, b); }
  static T AlphaWords(T w) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  }
  static void Widen16(T v, T& lo, T& hi) {
    lo = _mm_unpacklo_epi16(v, _mm_setzero_si128());
    hi = _mm_unpackhi_epi16(v, _mm_setzero_si128());
  }
  // Sign-extending the low halves makes the signed pack exact.
  static T Narrow32(T lo, T hi) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
  }
};

}  // namespace

void AddSse2Kernels(KernelSet& set) { BlitWide<V128>::Add(set); }

}  // namespace ovr

#else
namespace ovr {
void AddSse2Kernels(KernelSet&) {}
}  // namespace ovr
#endif
