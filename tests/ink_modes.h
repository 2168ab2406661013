// The ink modes as the rasteriser tests walk them, from the rasteriser's
// one ink-mode list: every code it draws in, then any codes a test adds
// (usually ones that draw nothing).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "rast/core/span_fill.h"

namespace ov_test {

inline std::vector<int32_t> InkModes(std::initializer_list<int32_t> extra = {}) {
  std::vector<int32_t> modes = {
#define OV_TEST_INK_CODE(code, name, op, gouraud) code,
      OVR_INK_MODES(OV_TEST_INK_CODE)
#undef OV_TEST_INK_CODE
  };
  modes.insert(modes.end(), extra);
  return modes;
}

}  // namespace ov_test
