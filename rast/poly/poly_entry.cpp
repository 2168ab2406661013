// The exported polygon entry points: they fill the vertex buffer and draw.
#include "orvane/ov_rast.h"
#include "rast/poly/poly.h"
#include "rast/poly/vertex_buffer.h"

namespace ovr {

// Copies each call's vertices into one global buffer, from index 0 up, then asks the polygon code
// to draw the first n of them. Every call overwrites the slots it uses and leaves the rest as they
// were. The flat calls write only positions, so vertex colours set earlier stay in place.
VertexBuffer gVertexBuffer{};

namespace {

void SetVertex(int32_t i, int32_t x, int32_t y) {
  gVertexBuffer.x[i] = x;
  gVertexBuffer.y[i] = y;
}

// The colour keeps its bits through the cast to int32_t; ColourAttributes casts it back to
// unsigned before shifting out the channels.
void SetVertex(int32_t i, int32_t x, int32_t y, uint32_t colour) {
  SetVertex(i, x, y);
  gVertexBuffer.colour[i] = static_cast<int32_t>(colour);
}

}  // namespace
}  // namespace ovr

using ovr::SetVertex;

extern "C" {

OV_RAST_API void RAST_Tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint32_t colour, int32_t drawMode) {
  SetVertex(0, x0, y0);
  SetVertex(1, x1, y1);
  SetVertex(2, x2, y2);
  ovr::DrawFlatPoly(3, colour, drawMode);
}

OV_RAST_API void RAST_Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3, uint32_t colour, int32_t drawMode) {
  SetVertex(0, x0, y0);
  SetVertex(1, x1, y1);
  SetVertex(2, x2, y2);
  SetVertex(3, x3, y3);
  ovr::DrawFlatPoly(4, colour, drawMode);
}

OV_RAST_API void RAST_TriG(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1, uint32_t c1,
                           int32_t x2, int32_t y2, uint32_t c2, int32_t drawMode) {
  SetVertex(0, x0, y0, c0);
  SetVertex(1, x1, y1, c1);
  SetVertex(2, x2, y2, c2);
  ovr::DrawGouraudPoly(3, drawMode);
}

OV_RAST_API void RAST_QuadG(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1,
                            uint32_t c1, int32_t x2, int32_t y2, uint32_t c2, int32_t x3,
                            int32_t y3, uint32_t c3, int32_t drawMode) {
  SetVertex(0, x0, y0, c0);
  SetVertex(1, x1, y1, c1);
  SetVertex(2, x2, y2, c2);
  SetVertex(3, x3, y3, c3);
  ovr::DrawGouraudPoly(4, drawMode);
}

// Sets only the colours of vertices 0 to 3 and draws nothing. They take effect in a later
// RAST_DrawGouraudPoly, unless a call that carries its own colours replaces them first.
OV_RAST_API void RAST_QuadSetGouraud(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  const uint32_t c[4] = {c0, c1, c2, c3};
  for (int32_t i = 0; i < 4; ++i) ovr::gVertexBuffer.colour[i] = static_cast<int32_t>(c[i]);
}

// Draws whatever positions and colours the buffer holds now, so both must be set beforehand.
OV_RAST_API void RAST_DrawGouraudPoly(int32_t n, int32_t drawMode) {
  ovr::DrawGouraudPoly(n, drawMode);
}

OV_RAST_API int32_t RAST_GetVertexBufferModulo(void) { return ovr::kVertexBufferModulo; }

}  // extern "C"
