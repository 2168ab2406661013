// Scene replay: one captured primitive drawn into the current target,
// shifted so that the view position (cx, cy) lands on the viewport's
// top-left corner. Positions are mapped in 64 bits; what cannot touch the
// viewport is culled, the rest goes to the primitive, which clips.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"
#include "rast/poly/poly.h"
#include "rast/poly/vertex_buffer.h"
#include "rast/scene/scene.h"

namespace ovr {
namespace {

// A scene point's destination position: (left + px - cx, top + py - cy).
struct Mapper {
  int64_t dx, dy;
  Mapper(int32_t cx, int32_t cy)
      : dx(int64_t{gState.view.left} - cx), dy(int64_t{gState.view.top} - cy) {}
  int64_t X(int32_t px) const { return px + dx; }
  int64_t Y(int32_t py) const { return py + dy; }
};

// Whether the span [lo, hi) of mapped positions may touch [vlo, vhi).
bool Overlaps(int64_t lo, int64_t hi, int32_t vlo, int32_t vhi) { return hi > vlo && lo < vhi; }

// Whether a box between two mapped corners, in either order, may touch the
// viewport.
bool BoxVisible(int64_t l, int64_t t, int64_t r, int64_t b) {
  const Viewport& v = gState.view;
  return Overlaps(std::min(l, r), std::max(l, r), v.left, v.right) &&
         Overlaps(std::min(t, b), std::max(t, b), v.top, v.bottom);
}

// Loads the first n vertices into the vertex buffer: positions mapped and
// saturated, then colour or texture coordinates. False for n outside 1..4.
bool LoadVertices(const SceneItem* item, int32_t cx, int32_t cy, bool colours, bool texels) {
  const int32_t n = item->vertexCount;
  if (n < 1 || n > 4) return false;
  const Mapper m(cx, cy);
  VertexBuffer& vb = gVertexBuffer;
  for (int32_t i = 0; i < n; ++i) {
    const SceneVertex& v = item->vertices[i];
    vb.x[i] = Sat32(m.X(v.renderX));
    vb.y[i] = Sat32(m.Y(v.renderY));
    if (colours) vb.colour[i] = static_cast<int32_t>(v.colour);
    if (texels) {
      vb.u[i] = v.u;
      vb.v[i] = v.v;
    }
  }
  return true;
}

// The circle or ellipse of a record: centre mapped, radii |V1 - V0|.
struct Round {
  int64_t x, y, rx, ry;
};
Round RoundOf(const SceneItem* item, int32_t cx, int32_t cy) {
  const Mapper m(cx, cy);
  const SceneVertex& v0 = item->vertices[0];
  const SceneVertex& v1 = item->vertices[1];
  return {m.X(v0.renderX), m.Y(v0.renderY), std::abs(int64_t{v1.renderX} - v0.renderX),
          std::abs(int64_t{v1.renderY} - v0.renderY)};
}
// Culled when y + ry <= top, y - ry >= bottom, x + rx <= left or x - rx >= right.
bool RoundVisible(const Round& r) {
  const Viewport& v = gState.view;
  return Overlaps(r.x - r.rx, r.x + r.rx, v.left, v.right) &&
         Overlaps(r.y - r.ry, r.y + r.ry, v.top, v.bottom);
}

// A strip of a record: its two ends along the strip (mapped, as stored) and
// the row or column it lies on (V0's).
struct Strip {
  const SceneVertex* a = nullptr;
  const SceneVertex* b = nullptr;
  int64_t first = 0, last = 0, at = 0;
};
// Fills the strip and returns whether it may touch the viewport. The ends
// are ordered for this test only (the primitive receives them as stored);
// the far end counts as inside from `left` - farSlack (1 for the
// horizontal texture strip, 0 for the others).
bool StripOf(const SceneItem* item, int32_t cx, int32_t cy, bool horizontal, int64_t farSlack,
             Strip* s) {
  if (!item) return false;
  const Mapper m(cx, cy);
  s->a = &item->vertices[0];
  s->b = &item->vertices[1];
  const Viewport& v = gState.view;
  int32_t lo = v.left, hi = v.right, atLo = v.top, atHi = v.bottom;
  if (horizontal) {
    s->first = m.X(s->a->renderX);
    s->last = m.X(s->b->renderX);
    s->at = m.Y(s->a->renderY);
  } else {
    s->first = m.Y(s->a->renderY);
    s->last = m.Y(s->b->renderY);
    s->at = m.X(s->a->renderX);
    std::swap(lo, atLo);
    std::swap(hi, atHi);
  }
  return s->at >= atLo && s->at < atHi &&
         Overlaps(std::min(s->first, s->last), std::max(s->first, s->last) + farSlack, lo, hi);
}

}  // namespace
}  // namespace ovr

using ovr::gState;
using ovr::Mapper;
using ovr::Overlaps;
using ovr::Sat32;

extern "C" {

OV_RAST_API int32_t Scene_Render_Check_Object_Visible(const SceneItem* item, int32_t cx,
                                                      int32_t cy) {
  if (!item) return 0;
  const Mapper m(cx, cy);
  const ovr::Viewport& v = gState.view;
  return Overlaps(m.X(item->bbLeft), m.X(item->bbRight), v.left, v.right) &&
                 Overlaps(m.Y(item->bbTop), m.Y(item->bbBottom), v.top, v.bottom)
             ? 1
             : 0;
}

OV_RAST_API void Scene_Render_Captured_Box(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item) return;
  const Mapper m(cx, cy);
  const SceneVertex& a = item->vertices[0];
  const SceneVertex& b = item->vertices[1];
  // No cull here: RAST_Box orders the corners and returns at once for a box
  // that misses the viewport, which is the cull's test (an outline's far
  // column and row count, a filled box's are outside it, and saturating
  // keeps every comparison with the viewport's 32-bit bounds).
  RAST_Box(Sat32(m.X(a.renderX)), Sat32(m.Y(a.renderY)), Sat32(m.X(b.renderX)),
           Sat32(m.Y(b.renderY)), a.colour, item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_ShadeBox(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item) return;
  const Mapper m(cx, cy);
  const SceneVertex* vx = item->vertices;
  const int64_t l = m.X(vx[0].renderX), t = m.Y(vx[0].renderY);
  const int64_t r = m.X(vx[2].renderX), bm = m.Y(vx[2].renderY);
  if (!ovr::BoxVisible(l, t, r, bm)) return;
  RAST_ShadeBox(Sat32(l), Sat32(t), Sat32(r), Sat32(bm), vx[0].colour, vx[1].colour, vx[2].colour,
                vx[3].colour, item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_Polygon(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item || !ovr::LoadVertices(item, cx, cy, false, false)) return;
  ovr::DrawFlatPoly(item->vertexCount, item->vertices[0].colour, item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_PolygonG(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item || !ovr::LoadVertices(item, cx, cy, true, false)) return;
  RAST_DrawGouraudPoly(item->vertexCount, item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_PolygonT(const SceneItem* item, int32_t cx, int32_t cy,
                                                const SurfaceDesc* texture,
                                                const SpriteDrawMode* mode) {
  if (!item || !ovr::LoadVertices(item, cx, cy, false, true)) return;
  RAST_DrawTexturedPoly(texture, item->vertexCount, mode);
}

OV_RAST_API void Scene_Render_Captured_Circle(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item) return;
  ovr::Round r = ovr::RoundOf(item, cx, cy);
  r.ry = r.rx;
  if (!ovr::RoundVisible(r)) return;
  RAST_Circle(Sat32(r.x), Sat32(r.y), Sat32(r.rx), item->vertices[0].colour, item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_Ellipse(const SceneItem* item, int32_t cx, int32_t cy) {
  if (!item) return;
  const ovr::Round r = ovr::RoundOf(item, cx, cy);
  if (!ovr::RoundVisible(r)) return;
  RAST_Ellipse(Sat32(r.x), Sat32(r.y), Sat32(r.rx), Sat32(r.ry), item->vertices[0].colour,
               item->drawMode);
}

OV_RAST_API void Scene_Render_Captured_GouraudStripH(const SceneItem* item, int32_t cx,
                                                     int32_t cy) {
  ovr::Strip s{};
  if (!ovr::StripOf(item, cx, cy, true, 0, &s)) return;
  RAST_HoriGouraudStrip(Sat32(s.first), s.a->colour, Sat32(s.last), s.b->colour, Sat32(s.at));
}

OV_RAST_API void Scene_Render_Captured_GouraudStripV(const SceneItem* item, int32_t cx,
                                                     int32_t cy) {
  ovr::Strip s{};
  if (!ovr::StripOf(item, cx, cy, false, 0, &s)) return;
  RAST_VertGouraudStrip(Sat32(s.first), s.a->colour, Sat32(s.last), s.b->colour, Sat32(s.at));
}

// The horizontal texture strip keeps a far end that lies on `left`.
OV_RAST_API void Scene_Render_Captured_TextureStripH(const SceneItem* item, int32_t cx, int32_t cy,
                                                     const SurfaceDesc* texture) {
  ovr::Strip s{};
  if (!ovr::StripOf(item, cx, cy, true, 1, &s)) return;
  RAST_HoriTextureStrip(texture, Sat32(s.first), s.a->u, s.a->v, Sat32(s.last), s.b->u, s.b->v,
                        Sat32(s.at));
}

OV_RAST_API void Scene_Render_Captured_TextureStripV(const SceneItem* item, int32_t cx, int32_t cy,
                                                     const SurfaceDesc* texture) {
  ovr::Strip s{};
  if (!ovr::StripOf(item, cx, cy, false, 0, &s)) return;
  RAST_VertTextureStrip(texture, Sat32(s.first), s.a->u, s.a->v, Sat32(s.last), s.b->u, s.b->v,
                        Sat32(s.at));
}

}  // extern "C"
