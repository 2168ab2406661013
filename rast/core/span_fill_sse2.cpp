// The SSE2 span fillers (the x86-64 baseline): 16-byte vectors.
#include "rast/core/span_fill.h"

#if defined(__x86_64__)
#include "rast/core/simd_vec.h"

#include "rast/core/span_fill_wide.h"

namespace ovr {
namespace {

constexpr std::array<FillerRow, kWideRowCount> kSse2Rows =
    MakeWideRows<V128>(std::make_index_sequence<kWideRowCount>());

}  // namespace

FillerRows Sse2FillerRows() { return {kSse2Rows.data(), kWideRowCount}; }

}  // namespace ovr
#endif  // __x86_64__
