// The AVX2 textured writers: 32-byte vectors, compiled for AVX2 in this file
// only and chosen when the processor has it.
#include "rast/poly/textured.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <bit>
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

}  // namespace ovr

#include "rast/core/avx2_end.h"
#endif  // __x86_64__
