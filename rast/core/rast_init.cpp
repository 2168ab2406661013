// Start-up: the MMX switch, the quarter-circle table and the span tables.
#include <cmath>

#include "rast/core/cpu.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

namespace ovr {

int32_t CircleTable[kCircleTableSize];

// entry i-1 = trunc(sqrt(16384^2 - i^2)) for i = 1..16384. Double precision
// matters: the radicands need 28 bits, more than a float holds.
void BuildCircleTable() {
  constexpr int64_t r = kCircleTableSize;
  for (int64_t i = 1; i <= r; ++i) {
    CircleTable[i - 1] = static_cast<int32_t>(std::sqrt(static_cast<double>(r * r - i * i)));
  }
}

}  // namespace ovr

extern "C" OV_RAST_API int32_t RAST_Init_Lib(void) {
  ovr::gState.mmx = ovr::CpuHasMMX();
  ovr::BuildCircleTable();
  ovr::InitSpanTables();
  return 1;
}
