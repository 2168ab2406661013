// The triangle form of the Gouraud polygon: one walk of two edges over at
// most two segments, its edge state in locals, each row's span filled as it
// is found instead of through span records.
#pragma once

#include <cstdint>

namespace ovr {

// Draws vertices 0..2 of the vertex buffer as a Gouraud polygon in `ink`
// (a Gouraud ink, ShapeInk applied) with the same bytes as the shared walk
// and FillGouraudSpans. False, having drawn nothing, for a triangle more
// than 16 columns wide or with a coordinate outside -32768..32767, which
// the shared walk takes.
bool DrawGouraudTriangle(int32_t ink);

}  // namespace ovr
