// The SSE2 blit kernels: 16-byte vectors, always present on x86-64.
#include "rast/blit/blit_kernels.h"

#if defined(__x86_64__)
#include "rast/core/simd_vec.h"

#include "rast/blit/blit_wide.h"

namespace ovr {

void AddSse2Kernels(KernelSet& set) { BlitWide<V128>::Add(set); }

}  // namespace ovr

#endif  // __x86_64__
