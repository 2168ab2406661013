// The AVX2 span fillers: 32-byte vectors, compiled for AVX2 in this file
// only and chosen at start-up when the processor has it.
#include "rast/core/span_fill.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstring>
#include <utility>

#include "rast/core/avx2_begin.h"
#include "rast/core/simd_vec.h"

#include "rast/core/span_fill_wide.h"

namespace ovr {
namespace {

constexpr std::array<FillerRow, kWideRowCount> kAvx2Rows =
    MakeWideRows<V256>(std::make_index_sequence<kWideRowCount>());

}  // namespace

FillerRows Avx2FillerRows() { return {kAvx2Rows.data(), kWideRowCount}; }

}  // namespace ovr

#include "rast/core/avx2_end.h"
#endif  // __x86_64__
