// Processor probing: the feature word, the MMX bit and the time-stamp counter.
#include "rast/core/cpu.h"

#include "orvane/ov_rast.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define OVR_HAVE_X86 1
#else
#include <chrono>
#define OVR_HAVE_X86 0
#endif

namespace ovr {

ov_cpu::Selector& Cpu() {
  static ov_cpu::Selector selector;
  return selector;
}

int VectorLevel(uint32_t features) {
  features &= Cpu().probed;
  return ((features & ov_cpu::kSse2) ? 1 : 0) | ((features & ov_cpu::kAvx2) ? 2 : 0);
}

int32_t CpuHasMMX() {
#if OVR_HAVE_X86
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid returns 0 when leaf 1 is not supported.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return (edx >> 23) & 1;
#else
  return 0;
#endif
}

uint64_t ReadTimeStamp() {
#if OVR_HAVE_X86
  return __rdtsc();
#else
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
#endif
}

}  // namespace ovr

extern "C" OV_RAST_API int32_t CPU_CheckMMX(void) { return ovr::CpuHasMMX(); }
