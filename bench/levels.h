// The levels a benchmark of a wide form times it at: ours at the native
// level, and as references without AVX2 and with the plain forms only.
#pragma once

#include <cstdint>

#include "common/cpu_features.h"

namespace ov_bench {

struct Level {
  const char* impl;   // the row's implementation name
  uint32_t disabled;  // the features masked while it runs
};
inline constexpr Level kLevels[] = {
    {"ours", 0}, {"ours-noavx2", ov_cpu::kAvx2}, {"ours-plain", ov_cpu::kAll}};

}  // namespace ov_bench
