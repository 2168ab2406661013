// Internal entry points shared by the primitives' files.
#pragma once

#include <cstdint>

#include "rast/prims/pixel_access.h"
#include "rast/prims/prim_fill.h"

namespace ovr {

// Pixels x1 .. x2 - 1 of row y in an ink mode, value in the destination
// format; no clipping.
void DrawStrip(int32_t y, int32_t x1, int32_t x2, uint32_t value, int32_t mode);

// The two line writers behind RAST_WriteLine and RAST_WriteDrawModeLine.
void WriteLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode);
void WriteDrawModeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value,
                       int32_t mode);

}  // namespace ovr
