// The processor level of the test and benchmark programs. ORVANE_CPU (a
// level as ov_cpu::ParseLevel reads it: plain, noavx2, nobmi2, ...) is read
// once at start-up by cpu_level_vm.cpp and cpu_level_rast.cpp, which the
// programs with wide forms link, and masks features for the whole run. A
// test that compares forms sets its own level for a scope with CpuScope.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/cpu_features.h"

namespace ov_test {

// The disable mask ORVANE_CPU asks for (0 when it is not set); a level it
// does not know ends the program, so that a typo cannot pass as a run at
// the level meant.
inline uint32_t StartupCpuMask() {
  const char* level = std::getenv("ORVANE_CPU");
  uint32_t mask = 0;
  if (!ov_cpu::ParseLevel(level, &mask)) {
    std::fprintf(stderr,
                 "ORVANE_CPU=%s: not a level (native, plain, or no<feature> words joined by "
                 "commas: noword, nosse2, noavx2, nobmi2, notrace)\n",
                 level);
    std::exit(2);
  }
  return mask;
}

// The disable mask of the wide forms (every feature the processor has) or
// of the plain ones.
constexpr uint32_t LevelMask(bool wide) { return wide ? 0 : ov_cpu::kAll; }

// One library's selector (ovm::Cpu() or ovr::Cpu()) at a disable mask for
// the life of the object; the mask before comes back afterwards.
class CpuScope {
 public:
  CpuScope(ov_cpu::Selector& cpu, uint32_t disabled) : cpu_(cpu), saved_(cpu.disabled) {
    cpu.disabled = disabled;
  }
  ~CpuScope() { cpu_.disabled = saved_; }
  CpuScope(const CpuScope&) = delete;
  CpuScope& operator=(const CpuScope&) = delete;

 private:
  ov_cpu::Selector& cpu_;
  uint32_t saved_;
};

}  // namespace ov_test
