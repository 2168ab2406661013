// The SSE2 textured writers: 16-byte vectors.
#include "rast/poly/textured.h"

#if defined(__x86_64__)
#include "rast/core/simd_vec.h"
#include "rast/poly/textured_wide.h"

namespace ovr {

const TexturedWriterSet& TexturedSse2Writers() {
  static constexpr TexturedWriterSet kSet = WideWriterSet<V128>();
  return kSet;
}

}  // namespace ovr
#endif  // __x86_64__
