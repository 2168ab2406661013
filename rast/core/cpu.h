// What the processor offers: the MMX feature bit and a cycle-count clock.
#pragma once

#include <cstdint>

namespace ovr {

// 1 when the processor reports MMX (leaf 1 of the identification
// instruction, EDX bit 23), 0 elsewhere.
int32_t CpuHasMMX();

// The time-stamp counter on x86-64, a monotonic nanosecond clock elsewhere.
uint64_t ReadTimeStamp();

}  // namespace ovr
