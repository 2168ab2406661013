// The AVX2 textured writers: 32-byte vectors, compiled for AVX2 in this file
// only and chosen when the processor has it.
#include "rast/poly/textured.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "rast/core/avx2_begin.h"
#include "rast/core/simd_vec.h"
#include "rast/poly/textured_wide.h"

namespace ovr {

const TexturedWriterSet& TexturedAvx2Writers() {
  static constexpr TexturedWriterSet kSet = WideWriterSet<V256>();
  return kSet;
}

namespace {

// Stores eight texels at p: all of them, or, compressed, the mask texels
// left out (transparent) or replaced by gap.
template <bool kCompress, bool kTransparent>
inline void StoreTexels(uint8_t* p, __m256i texels, __m256i mask, __m256i bits, __m256i gap) {
  if constexpr (!kCompress) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), texels);
  } else {
    const __m256i isMask = _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_xor_si256(texels, mask), bits), _mm256_setzero_si256());
    if constexpr (kTransparent)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(p),
                             _mm256_xor_si256(isMask, _mm256_set1_epi32(-1)), texels);
    else
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(texels, gap, isMask));
  }
}

// Eight nearest texels at a time: loaded along a texture row at 1:1 (the
// plain copy already serves uncompressed rows), else gathered in 32-bit
// lanes from each lane's 16.16 u and v at the texel offset
// (v >> 16) * (pitch / 4) + (u >> 16).
template <bool kCompress, bool kTransparent>
int32_t GatherCopy(const TexturedPipeline::TextureView& t, uint8_t* p, int64_t u, int64_t v,
                   int64_t du, int64_t dv, int32_t n, uint32_t gap) {
  const __m256i mask = _mm256_set1_epi32(static_cast<int32_t>(t.mask));
  const __m256i bits = _mm256_set1_epi32(static_cast<int32_t>(t.maskBits));
  const __m256i gapColour = _mm256_set1_epi32(static_cast<int32_t>(gap));
  int32_t i = 0;
  if (du == 65536 && dv == 0) {
    if (!kCompress) return 0;
    const uint8_t* src = t.pixels + (v >> 16) * t.pitch + (u >> 16) * 4;
    for (; i + 8 <= n; i += 8, p += 32, src += 32)
      StoreTexels<kCompress, kTransparent>(
          p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), mask, bits, gapColour);
    return i;
  }
  constexpr int64_t kLaneLimit = int64_t{1} << 27;  // 8 steps stay inside 32 bits
  if (t.pitch <= 0 || t.pitch % 4 != 0 || t.w > 32767 || t.h > 32767) return 0;
  const int64_t stride = t.pitch / 4;
  if ((t.h - 1) * stride + t.w > INT32_MAX) return 0;
  if (du <= -kLaneLimit || du >= kLaneLimit || dv <= -kLaneLimit || dv >= kLaneLimit) return 0;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i uu =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                       _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(du))));
  __m256i vv =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                       _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(dv))));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(8 * du));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(8 * dv));
  const __m256i rowStride = _mm256_set1_epi32(static_cast<int32_t>(stride));
  const int* base = reinterpret_cast<const int*>(t.pixels);
  for (; i + 8 <= n; i += 8, p += 32) {
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), rowStride),
                                           _mm256_srli_epi32(uu, 16));
    StoreTexels<kCompress, kTransparent>(p, _mm256_i32gather_epi32(base, index, 4), mask, bits,
                                         gapColour);
    uu = _mm256_add_epi32(uu, stepU);
    vv = _mm256_add_epi32(vv, stepV);
  }
  return i;
}

}  // namespace

const std::array<TexturedPipeline::GatherFn, 4>& TexturedAvx2Gathers() {
  static constexpr std::array<TexturedPipeline::GatherFn, 4> kSet = {
      &GatherCopy<false, false>, &GatherCopy<false, true>, &GatherCopy<true, false>,
      &GatherCopy<true, true>};
  return kSet;
}

}  // namespace ovr

#include "rast/core/avx2_end.h"
#endif  // __x86_64__
