// The SSE2 row kernels of the rectangle effects (the x86-64 baseline).
#include "rast/prims/rect_rows.h"

#if defined(__x86_64__)
#include "rast/prims/rect_rows_wide.h"

namespace ovr {

const RectRowKernels& Sse2RectRows() { return kWideRectRows<V128>; }

}  // namespace ovr
#endif  // __x86_64__
