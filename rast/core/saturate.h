// 64-bit intermediate results brought back into 32 bits by saturation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ovr {

// v clamped to the int32 range.
inline int32_t Sat32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace ovr
