// Flat and Gouraud polygons of the vertex buffer, for the entry points and
// the scene replay.
#pragma once

#include <cstdint>

namespace ovr {

// The ink a polygon's drawMode selects: bits 4 to 15, or the solid ink 2
// when those are all zero.
inline int32_t PolyInk(int32_t drawMode) {
  const int32_t ink = drawMode & 0xFFF0;
  return ink != 0 ? ink : 2;
}

// Flat polygon of the first n vertices in the colour word `colour`.
void DrawFlatPoly(int32_t n, uint32_t colour, int32_t drawMode);
// Gouraud polygon of the first n vertices, one colour per vertex.
void DrawGouraudPoly(int32_t n, int32_t drawMode);

}  // namespace ovr
