// The AVX2 row kernels of the rectangle effects, compiled for AVX2 in this
// file only and chosen when the processor has it.
#include "rast/prims/rect_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "rast/core/avx2_begin.h"

#include "rast/prims/rect_rows_wide.h"

namespace ovr {

const RectRowKernels& Avx2RectRows() { return kWideRectRows<V256>; }

}  // namespace ovr

#include "rast/core/avx2_end.h"
#endif  // __x86_64__
