// Flat and Gouraud polygons of the vertex buffer, for the entry points and
// the scene replay.
#pragma once

#include <cstdint>

namespace ovr {

// Flat polygon of the first n vertices in the colour word `colour`.
void DrawFlatPoly(int32_t n, uint32_t colour, int32_t drawMode);
// Gouraud polygon of the first n vertices, one colour per vertex.
void DrawGouraudPoly(int32_t n, int32_t drawMode);

}  // namespace ovr
