// The level from ORVANE_CPU, set in each library linked in before any test
// or benchmark runs (cpu_level.h). cpu_level.cmake names the libraries.
#include "cpu_level.h"

#if ORVANE_CPU_LEVEL_VM
#include "vm/memory/cpu.h"
#endif
#if ORVANE_CPU_LEVEL_RAST
#include "rast/core/cpu.h"
#endif

namespace {

const bool kApplied = [] {
  [[maybe_unused]] const uint32_t mask = ov_test::StartupCpuMask();
#if ORVANE_CPU_LEVEL_VM
  ovm::Cpu().disabled = mask;
#endif
#if ORVANE_CPU_LEVEL_RAST
  ovr::Cpu().disabled = mask;
#endif
  return true;
}();

}  // namespace
