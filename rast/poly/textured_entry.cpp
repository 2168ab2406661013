// The exported textured entry points: triangles and quads into the vertex
// buffer, the textured polygon walk, and the 1:1 texture draw.
#include <algorithm>

#include "orvane/ov_rast.h"
#include "rast/poly/textured.h"

namespace ovr {
namespace {

// Only position and texture coordinates are written, so a Gouraud draw takes the vertex colours
// already in the buffer. The index is not checked.
void SetTexturedVertex(int32_t i, int32_t x, int32_t y, int32_t u, int32_t v) {
  gVertexBuffer.x[i] = x;
  gVertexBuffer.y[i] = y;
  gVertexBuffer.u[i] = u;
  gVertexBuffer.v[i] = v;
}

// TextureDrawable must come first: it rejects null pointers and empty textures, so the upper clamp
// bounds below are never negative.
void DrawTexturedPoly(const SurfaceDesc* texture, int32_t n, const SpriteDrawMode* mode) {
  if (!TextureDrawable(texture, mode)) return;
  const Viewport& view = gState.view;
  PolyOutline outline;
  if (!FrameOutline(gVertexBuffer, n, view, &outline)) return;
  // Texture coordinates are clamped to the texture at the vertices, in the
  // buffer itself.
  for (int32_t i = 0; i < n; ++i) {
    // The clamped values stay in the shared buffer, so a later RAST_DrawTexturedPoly with a larger
    // texture starts from them unless the vertices are set again.
    gVertexBuffer.u[i] = std::clamp(gVertexBuffer.u[i], 0, texture->width - 1);
    gVertexBuffer.v[i] = std::clamp(gVertexBuffer.v[i], 0, texture->height - 1);
  }
  const TexturedPipeline pipeline(*texture, *mode);
  // An output effect outside 1..5 draws nothing, but the coordinates have been clamped by then.
  if (!pipeline.Draws()) return;
  if (pipeline.Gouraud())
    WalkTexturedOutline<true>(gVertexBuffer, outline, view, pipeline);
  else
    WalkTexturedOutline<false>(gVertexBuffer, outline, view, pipeline);
}

}  // namespace
}  // namespace ovr

using ovr::SetTexturedVertex;

extern "C" {

OV_RAST_API void RAST_TriT(const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0,
                           int32_t v0, int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t x2,
                           int32_t y2, int32_t u2, int32_t v2, const SpriteDrawMode* mode) {
  SetTexturedVertex(0, x0, y0, u0, v0);
  SetTexturedVertex(1, x1, y1, u1, v1);
  SetTexturedVertex(2, x2, y2, u2, v2);
  ovr::DrawTexturedPoly(texture, 3, mode);
}

OV_RAST_API void RAST_QuadT(const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0,
                            int32_t v0, int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t x2,
                            int32_t y2, int32_t u2, int32_t v2, int32_t x3, int32_t y3, int32_t u3,
                            int32_t v3, const SpriteDrawMode* mode) {
  SetTexturedVertex(0, x0, y0, u0, v0);
  SetTexturedVertex(1, x1, y1, u1, v1);
  SetTexturedVertex(2, x2, y2, u2, v2);
  SetTexturedVertex(3, x3, y3, u3, v3);
  ovr::DrawTexturedPoly(texture, 4, mode);
}

// Draws the first n vertices as they stand in gVertexBuffer, so the caller fills them beforehand.
OV_RAST_API void RAST_DrawTexturedPoly(const SurfaceDesc* texture, int32_t n,
                                       const SpriteDrawMode* mode) {
  ovr::DrawTexturedPoly(texture, n, mode);
}

OV_RAST_API void RAST_DrawTexture(const SurfaceDesc* texture, int32_t x, int32_t y,
                                  const SpriteDrawMode* mode) {
  using namespace ovr;
  if (!TextureDrawable(texture, mode)) return;
  const Viewport& view = gState.view;
  // Summed in 64 bits because x + width can pass the int32_t range.
  const int64_t right = static_cast<int64_t>(x) + texture->width;
  const int64_t bottom = static_cast<int64_t>(y) + texture->height;
  // A rectangle that only touches the top or left edge passes this test; the empty row loop or the
  // s.left >= s.right check then stops it.
  if (y >= view.bottom || bottom < view.top || x >= view.right || right < view.left) return;
  const TexturedPipeline pipeline(*texture, *mode);
  if (!pipeline.Draws()) return;
  TexturedSpan s{};
  s.left = std::max(x, view.left);
  s.right = static_cast<int32_t>(std::min<int64_t>(right, view.right));
  if (s.left >= s.right) return;
  // Clipping on the left skips texels: with x = -10 and view.left = 0, u starts at 10 * 65536,
  // texel column 10.
  s.u = (static_cast<int64_t>(s.left) - x) * 65536;
  s.du = 65536;
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(bottom, view.bottom));
  // One span serves all rows; only y and v change between them.
  for (s.y = std::max(y, view.top); s.y < last; ++s.y) {
    s.v = (static_cast<int64_t>(s.y) - y) * 65536;
    pipeline(s);
  }
}

}  // extern "C"
