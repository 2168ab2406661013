// The AVX2 blit kernels: 32-byte vectors, compiled for AVX2 in this file
// only and chosen at start-up when the processor has it.
#include "rast/blit/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "rast/core/avx2_begin.h"
#include "rast/core/simd_vec.h"

#include "rast/blit/blit_wide.h"

namespace ovr {
namespace {

// Format 3 -> 32 bits: eight pixels per step, four from each 12-byte half,
// reordered to 0x00RRGGBB by a byte shuffle. A step reads 4 bytes beyond
// its 24, so the loop stops two pixels short of the row end.
void Conv24To32(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1,
                                         0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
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
  BlitWide<V256>::Put<kBlitConv24To32, Conv24To32>(set);
}

}  // namespace ovr

#include "rast/core/avx2_end.h"

#endif  // __x86_64__
