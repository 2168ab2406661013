// What the processor offers: the rasteriser's feature word, the MMX feature
// bit and a cycle-count clock.
#pragma once

#include <cstdint>

#include "common/cpu_features.h"

namespace ovr {

// The rasteriser's feature word, probed on first use. Every wide form (span
// fillers, blit and effect kernels) is chosen from Cpu().Features(); tests
// and benchmarks mask features through Cpu().disabled. It is independent of
// the MMX switch, which chooses pixel rules, not code paths.
ov_cpu::Selector& Cpu();

// The vector forms a feature word allows, as a table index 0 .. 3: bit 0
// the SSE2 forms, bit 1 the AVX2 forms; never a form the processor lacks,
// whatever word the caller passes.
inline constexpr int kVectorLevels = 4;
inline int VectorLevel(uint32_t features) {
  features &= Cpu().probed;
  return ((features & ov_cpu::kSse2) ? 1 : 0) | ((features & ov_cpu::kAvx2) ? 2 : 0);
}

// 1 when the processor reports MMX (ov_cpu::kMmx of the probe), 0 elsewhere;
// no level masks it.
int32_t CpuHasMMX();

// The time-stamp counter on x86-64, a monotonic nanosecond clock elsewhere.
uint64_t ReadTimeStamp();

}  // namespace ovr
