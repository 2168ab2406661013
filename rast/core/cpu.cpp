// Processor probing: the feature word, the MMX bit and the time-stamp counter.
#include "rast/core/cpu.h"

#include "orvane/ov_rast.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define OVR_HAVE_X86 1
#else
#include <chrono>
#define OVR_HAVE_X86 0
#endif

namespace ovr {

ov_cpu::Selector& Cpu() {
  // Built during the first call, so code running in another file's static initialiser still gets a
  // constructed selector.
  static ov_cpu::Selector selector;
  return selector;
}

int32_t CpuHasMMX() { return (Cpu().probed & ov_cpu::kMmx) != 0 ? 1 : 0; }

uint64_t ReadTimeStamp() {
#if OVR_HAVE_X86
  // Not a serialising instruction: nearby work may be reordered across the read, blurring very
  // short timings.
  return __rdtsc();
#else
  // RAST_GetCCTP keeps the low 32 bits of a difference, so nanosecond intervals wrap after about
  // 4.29 seconds.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
#endif
}

}  // namespace ovr

extern "C" OV_RAST_API int32_t CPU_CheckMMX(void) { return ovr::CpuHasMMX(); }
