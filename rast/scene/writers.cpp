// Scene writers: each fills the fields it names of one item record and
// leaves every other byte as it was.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "orvane/ov_rast.h"
#include "rast/scene/scene.h"

namespace ovr {
namespace {

// active 1, the item code and (for all but the sprite) the draw mode.
void Head(SceneItem* item, SceneCode code, int32_t drawMode) {
  item->active = 1;
  // SceneCode has int16_t as its underlying type, so the cast keeps the code's value exactly.
  item->itemType = static_cast<int16_t>(code);
  item->drawMode = drawMode;
}

// Writes the position twice: PolyBox reads x and y, while the replays draw from renderX and
// renderY. Setting only one pair would let the box and the drawn shape disagree. Colour and
// texture coordinates keep their old values.
void SetVertex(SceneVertex& v, int32_t x, int32_t y) {
  v.x = v.renderX = x;
  v.y = v.renderY = y;
}

// Adds the colour to the plain position write; u and v stay untouched.
void SetVertex(SceneVertex& v, int32_t x, int32_t y, uint32_t colour) {
  SetVertex(v, x, y);
  v.colour = colour;
}

// The counterpart for textured corners: the vertex's colour stays as it was. The last parameter is
// tv because v already names the vertex.
void SetTexVertex(SceneVertex& v, int32_t x, int32_t y, int32_t u, int32_t tv) {
  SetVertex(v, x, y);
  v.u = u;
  v.v = tv;
}

// Takes 64-bit edges so that callers can add sizes without wrapping; each edge is saturated only
// when stored. With x = 2147483640 and w = 100 the right edge is stored as 2147483647. The edges
// are not sorted here, so a caller whose corners may come in either order sorts them first.
void SetBox(SceneItem* item, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  item->bbLeft = Sat32(left);
  item->bbTop = Sat32(top);
  item->bbRight = Sat32(right);
  item->bbBottom = Sat32(bottom);
}

// The image-like records: box (x, y, x + w, y + h), one vertex at (x, y).
void ImageLike(SceneItem* item, SceneCode code, int32_t drawMode, int32_t refB, int32_t x,
               int32_t y, int32_t depth, int32_t w, int32_t h) {
  Head(item, code, drawMode);
  item->refB = refB;
  item->depth = depth;
  // One operand is widened before the addition; a 32-bit sum could overflow before SetBox had a
  // chance to saturate it.
  SetBox(item, x, y, int64_t{x} + w, int64_t{y} + h);
  item->vertexCount = 1;
  SetVertex(item->vertices[0], x, y);
}

// The polygon records' optional bounding box: the corner extremes when
// boxFlag is 2.
void PolyBox(SceneItem* item, int32_t boxFlag) {
  // With any other flag the record keeps the box it already had. The vertices and vertexCount must
  // be filled in before this call, since both are read below.
  if (boxFlag != 2) return;
  const SceneVertex* v = item->vertices;
  // Starting from the first corner rather than from zero keeps the origin out of the result.
  // Corners (10, 5), (30, 8) and (20, 25) give the box 10, 5, 30, 25.
  int32_t l = v[0].x, t = v[0].y, r = v[0].x, b = v[0].y;
  for (int32_t i = 1; i < item->vertexCount; ++i) {
    l = std::min(l, v[i].x);
    r = std::max(r, v[i].x);
    t = std::min(t, v[i].y);
    b = std::max(b, v[i].y);
  }
  // Right and bottom are the largest coordinates themselves, not one past them.
  SetBox(item, l, t, r, b);
}

// One corner of a polygon or strip record: its position and either its
// colour or its texture coordinates.
struct Corner {
  // Callers fill the half that does not apply with zeros, and SetCorner never stores that half.
  int32_t x, y;
  uint32_t colour;
  int32_t u, v;
};
// Selects which half of a Corner reaches the record, one choice for all corners of a record.
enum class CornerData { kColour, kTexture };

// Writes the position and just the selected half, so a textured record does not overwrite the
// vertex's colour with the placeholder 0, nor a coloured one its u and v.
void SetCorner(SceneVertex& v, const Corner& c, CornerData data) {
  if (data == CornerData::kTexture)
    SetTexVertex(v, c.x, c.y, c.u, c.v);
  else
    SetVertex(v, c.x, c.y, c.colour);
}

// The triangle and quad records: the corners in order, then the optional
// bounding box.
template <size_t N>
void PolygonRecord(SceneItem* item, SceneCode code, int32_t drawMode, const Corner (&corners)[N],
                   CornerData data, int32_t boxFlag) {
  Head(item, code, drawMode);
  // N is deduced from the length of the braced corner list, 3 for the triangles and 4 for the
  // quads, so the count cannot drift from the corners given. LoadVertices refuses counts outside
  // 1..4 on replay.
  item->vertexCount = static_cast<int32_t>(N);
  for (size_t i = 0; i < N; ++i) SetCorner(item->vertices[i], corners[i], data);
  // Must come last, because the box is computed from the vertices just stored.
  PolyBox(item, boxFlag);
}

// The strip records: from c0 to c1 along one row (horizontal) or column,
// a box one pixel thick, and V1 moved v1Shift across.
void StripRecord(SceneItem* item, SceneCode code, int32_t drawMode, bool horizontal, Corner c0,
                 Corner c1, int32_t v1Shift, CornerData data) {
  Head(item, code, drawMode);
  if (horizontal) {
    // The box is taken before V1 is shifted, so it stays one pixel thick on c0's line: a strip at
    // y = 7 gets top 7 and bottom 8. The ends are sorted for the box only.
    SetBox(item, std::min(c0.x, c1.x), c0.y, std::max(c0.x, c1.x), int64_t{c0.y} + 1);
    // c1 is a by-value copy, so the shift stays local to this call. It does not move the drawn
    // strip, since StripOf takes the row or column from V0 alone.
    c1.y = Sat32(int64_t{c1.y} + v1Shift);
  } else {
    SetBox(item, c0.x, std::min(c0.y, c1.y), int64_t{c0.x} + 1, std::max(c0.y, c1.y));
    c1.x = Sat32(int64_t{c1.x} + v1Shift);
  }
  item->vertexCount = 2;
  // The ends are stored in the order given, which keeps each colour or texture coordinate with its
  // own end even when the strip runs backwards.
  SetCorner(item->vertices[0], c0, data);
  SetCorner(item->vertices[1], c1, data);
}

// The floor of a float as an int32_t: NaN gives 0, out-of-range values the
// nearest end.
int32_t FloorSat(float f) {
  // Tested first because NaN fails both range comparisons below and would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(f)) return 0;
  // Floor rounds towards minus infinity, so -0.5 gives -1, where a plain cast would give 0. The
  // work is done in double because it holds both int32_t limits exactly; a float would round
  // 2147483647 up to 2147483648.
  const double d = std::floor(static_cast<double>(f));
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  // Only values strictly between the two limits get here, so the conversion is always defined.
  return static_cast<int32_t>(d);
}

}  // namespace
}  // namespace ovr

using ovr::SceneCode;

extern "C" {

// Sets active and the code itself instead of calling Head, since it has no draw mode to store. The
// record's drawMode and bounding box keep their earlier contents.
OV_RAST_API void Scene_Write_Capture_SpriteNC(SceneItem* item, int32_t ref, int32_t x, int32_t y,
                                              int32_t depth) {
  if (!item) return;
  item->active = 1;
  item->itemType = static_cast<int16_t>(SceneCode::SpriteNC);
  item->refB = ref;
  item->depth = depth;
  item->vertexCount = 1;
  ovr::SetVertex(item->vertices[0], x, y);
}

// Its single reference goes to refB; refA is not written and keeps its old value.
OV_RAST_API void Scene_Write_Capture_Image(SceneItem* item, int32_t drawMode, int32_t ref,
                                           int32_t x, int32_t y, int32_t depth, int32_t w,
                                           int32_t h) {
  if (!item) return;
  ovr::ImageLike(item, SceneCode::Image, drawMode, ref, x, y, depth, w, h);
}

// Same record as Image under another code, with a second reference in refA.
OV_RAST_API void Scene_Write_Capture_ImageBB(SceneItem* item, int32_t drawMode, int32_t refA,
                                             int32_t refB, int32_t x, int32_t y, int32_t depth,
                                             int32_t w, int32_t h) {
  if (!item) return;
  ovr::ImageLike(item, SceneCode::ImageBB, drawMode, refB, x, y, depth, w, h);
  item->refA = refA;
}

OV_RAST_API void Scene_Write_Capture_Image_AlphaBlend(SceneItem* item, int32_t drawMode,
                                                      int32_t ref, int32_t x, int32_t y,
                                                      int32_t depth, int32_t alpha, int32_t w,
                                                      int32_t h) {
  if (!item) return;
  ovr::ImageLike(item, SceneCode::ImageAlphaBlend, drawMode, ref, x, y, depth, w, h);
  // The blend value is stored as passed, without a range check.
  item->alpha = alpha;
}

// Fills the same fields as ImageBB; only the item code tells the two records apart.
OV_RAST_API void Scene_Write_Capture_Map(SceneItem* item, int32_t drawMode, int32_t refA,
                                         int32_t refB, int32_t x, int32_t y, int32_t depth,
                                         int32_t w, int32_t h) {
  if (!item) return;
  ovr::ImageLike(item, SceneCode::Map, drawMode, refB, x, y, depth, w, h);
  item->refA = refA;
}

// Writes no bounding box, so a reused record keeps the previous one unless Scene_Poke_Bounding_Box
// sets it. The three shape arguments are stored unchanged.
OV_RAST_API void Scene_Write_Capture_Shape(SceneItem* item, int32_t drawMode, int32_t ref,
                                           int32_t x, int32_t y, int32_t depth, int32_t s1,
                                           int32_t s2, int32_t s3, uint32_t colour) {
  if (!item) return;
  ovr::Head(item, SceneCode::Shape, drawMode);
  item->refB = ref;
  item->depth = depth;
  item->shapeArgs[0] = s1;
  item->shapeArgs[1] = s2;
  item->shapeArgs[2] = s3;
  item->vertexCount = 1;
  ovr::SetVertex(item->vertices[0], x, y, colour);
}

OV_RAST_API void Scene_Write_Capture_Text(SceneItem* item, int32_t drawMode, int32_t ref,
                                          int32_t /*spare1*/, int32_t /*spare2*/, int32_t x,
                                          int32_t y, int32_t depth, int32_t w, int32_t h,
                                          uint32_t colour) {
  if (!item) return;
  ovr::Head(item, SceneCode::Text, drawMode);
  // The reference goes to refA here, unlike the image and shape writers, which put a single
  // reference in refB.
  item->refA = ref;
  item->depth = depth;
  ovr::SetBox(item, x, y, int64_t{x} + w, int64_t{y} + h);
  item->vertexCount = 1;
  ovr::SetVertex(item->vertices[0], x, y, colour);
}

OV_RAST_API void Scene_Write_Capture_Dot(SceneItem* item, int32_t drawMode, float x, float y,
                                         float /*z*/, uint32_t colour) {
  if (!item) return;
  // Both coordinates are floored once and reused, so the box and the vertex name the same pixel. x
  // = -0.25 gives column -1 and a box from -1 to 0.
  const int32_t ix = ovr::FloorSat(x), iy = ovr::FloorSat(y);
  ovr::Head(item, SceneCode::Dot, drawMode);
  ovr::SetBox(item, ix, iy, int64_t{ix} + 1, int64_t{iy} + 1);
  item->vertexCount = 1;
  ovr::SetVertex(item->vertices[0], ix, iy, colour);
}

OV_RAST_API void Scene_Write_Capture_Box(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2, int32_t /*spare*/,
                                         uint32_t colour) {
  if (!item) return;
  // Each axis is sorted on its own, so any two opposite corners give V0 as the top-left and V1 as
  // the bottom-right.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ovr::Head(item, SceneCode::Box, drawMode);
  ovr::SetBox(item, x1, y1, x2, y2);
  item->vertexCount = 2;
  ovr::SetVertex(item->vertices[0], x1, y1, colour);
  // V1 gets no colour: the box replay reads the colour from V0 only.
  ovr::SetVertex(item->vertices[1], x2, y2);
}

OV_RAST_API void Scene_Write_Capture_ShadeBox(SceneItem* item, int32_t drawMode, int32_t x1,
                                              int32_t y1, int32_t x2, int32_t y2, int32_t /*spare*/,
                                              uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  if (!item) return;
  // The corners are sorted but the colours are not, so c0 belongs to the top-left corner however
  // the box was passed. With x1 = 50 and x2 = 10, c0 lands at x = 10.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ovr::Head(item, SceneCode::ShadeBox, drawMode);
  ovr::SetBox(item, x1, y1, x2, y2);
  item->vertexCount = 4;
  // The vertices run clockwise from the top-left. The replay depends on this order, taking
  // vertices 0 and 2 as the opposite corners.
  ovr::SetVertex(item->vertices[0], x1, y1, c0);
  ovr::SetVertex(item->vertices[1], x2, y1, c1);
  ovr::SetVertex(item->vertices[2], x2, y2, c2);
  ovr::SetVertex(item->vertices[3], x1, y2, c3);
}

// Keeps the ends in the order given and writes no bounding box. The colour is stored on V0 only.
OV_RAST_API void Scene_Write_Capture_Line(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t x2, int32_t y2, int32_t depth, uint32_t colour) {
  if (!item) return;
  ovr::Head(item, SceneCode::Line, drawMode);
  item->depth = depth;
  item->vertexCount = 2;
  ovr::SetVertex(item->vertices[0], x1, y1, colour);
  ovr::SetVertex(item->vertices[1], x2, y2);
}

// Builds an ellipse with equal radii, then replaces the item code. The replacement has to follow
// the call, which writes the ellipse code, and needs its own null test because the call simply
// returns for a null item.
OV_RAST_API void Scene_Write_Capture_Circle(SceneItem* item, int32_t drawMode, int32_t x, int32_t y,
                                            int32_t depth, int32_t r, uint32_t colour) {
  Scene_Write_Capture_Ellipse(item, drawMode, x, y, depth, r, r, colour);
  if (item) item->itemType = static_cast<int16_t>(SceneCode::Circle);
}

OV_RAST_API void Scene_Write_Capture_Ellipse(SceneItem* item, int32_t drawMode, int32_t x,
                                             int32_t y, int32_t depth, int32_t rx, int32_t ry,
                                             uint32_t colour) {
  if (!item) return;
  ovr::Head(item, SceneCode::Ellipse, drawMode);
  item->depth = depth;
  ovr::SetBox(item, int64_t{x} - rx, int64_t{y} - ry, int64_t{x} + rx, int64_t{y} + ry);
  item->vertexCount = 2;
  ovr::SetVertex(item->vertices[0], x, y, colour);
  // V1 stores the centre plus the radii, and RoundOf recovers them as |V1 - V0|. A centre x of 100
  // with rx = 30 gives V1.x = 130, a box from 70 to 130, and 30 again on replay.
  ovr::SetVertex(item->vertices[1], ovr::Sat32(int64_t{x} + rx), ovr::Sat32(int64_t{y} + ry));
}

// The one colour is copied to all three corners, although the flat polygon replay reads it from
// V0.
OV_RAST_API void Scene_Write_Capture_Tri(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                         int32_t /*spare*/, uint32_t colour, int32_t boxFlag) {
  if (!item) return;
  ovr::PolygonRecord(item, SceneCode::Tri, drawMode,
                     {{x1, y1, colour, 0, 0}, {x2, y2, colour, 0, 0}, {x3, y3, colour, 0, 0}},
                     ovr::CornerData::kColour, boxFlag);
}

// Each corner carries its own colour, which the PolygonG replay loads vertex by vertex.
OV_RAST_API void Scene_Write_Capture_TriG(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          uint32_t c1, int32_t x2, int32_t y2, uint32_t c2,
                                          int32_t x3, int32_t y3, uint32_t c3, int32_t /*spare*/,
                                          int32_t boxFlag) {
  if (!item) return;
  ovr::PolygonRecord(item, SceneCode::TriG, drawMode,
                     {{x1, y1, c1, 0, 0}, {x2, y2, c2, 0, 0}, {x3, y3, c3, 0, 0}},
                     ovr::CornerData::kColour, boxFlag);
}

// Shares the Textured code with QuadT; vertexCount, 3 here and 4 there, is what separates them.
OV_RAST_API void Scene_Write_Capture_TriT(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t tx1, int32_t ty1, int32_t x2, int32_t y2,
                                          int32_t tx2, int32_t ty2, int32_t x3, int32_t y3,
                                          int32_t tx3, int32_t ty3, int32_t /*spare*/, int32_t ref,
                                          int32_t boxFlag) {
  if (!item) return;
  item->refB = ref;
  ovr::PolygonRecord(item, SceneCode::Textured, drawMode,
                     {{x1, y1, 0, tx1, ty1}, {x2, y2, 0, tx2, ty2}, {x3, y3, 0, tx3, ty3}},
                     ovr::CornerData::kTexture, boxFlag);
}

// Corners are stored in the order passed, with no sorting, so the caller's order defines the
// outline.
OV_RAST_API void Scene_Write_Capture_Quad(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                          int32_t x4, int32_t y4, int32_t /*spare*/,
                                          uint32_t colour, int32_t boxFlag) {
  if (!item) return;
  ovr::PolygonRecord(item, SceneCode::Quad, drawMode,
                     {{x1, y1, colour, 0, 0},
                      {x2, y2, colour, 0, 0},
                      {x3, y3, colour, 0, 0},
                      {x4, y4, colour, 0, 0}},
                     ovr::CornerData::kColour, boxFlag);
}

OV_RAST_API void Scene_Write_Capture_QuadG(SceneItem* item, int32_t drawMode, int32_t x1,
                                           int32_t y1, uint32_t c1, int32_t x2, int32_t y2,
                                           uint32_t c2, int32_t x3, int32_t y3, uint32_t c3,
                                           int32_t x4, int32_t y4, uint32_t c4, int32_t /*spare*/,
                                           int32_t boxFlag) {
  if (!item) return;
  ovr::PolygonRecord(
      item, SceneCode::QuadG, drawMode,
      {{x1, y1, c1, 0, 0}, {x2, y2, c2, 0, 0}, {x3, y3, c3, 0, 0}, {x4, y4, c4, 0, 0}},
      ovr::CornerData::kColour, boxFlag);
}

OV_RAST_API void Scene_Write_Capture_QuadT(SceneItem* item, int32_t drawMode, int32_t x1,
                                           int32_t y1, int32_t tx1, int32_t ty1, int32_t x2,
                                           int32_t y2, int32_t tx2, int32_t ty2, int32_t x3,
                                           int32_t y3, int32_t tx3, int32_t ty3, int32_t x4,
                                           int32_t y4, int32_t tx4, int32_t ty4, int32_t /*spare*/,
                                           int32_t ref, int32_t boxFlag) {
  if (!item) return;
  // PolygonRecord does not touch refB, so the reference is stored separately.
  item->refB = ref;
  ovr::PolygonRecord(
      item, SceneCode::Textured, drawMode,
      {{x1, y1, 0, tx1, ty1}, {x2, y2, 0, tx2, ty2}, {x3, y3, 0, tx3, ty3}, {x4, y4, 0, tx4, ty4}},
      ovr::CornerData::kTexture, boxFlag);
}

// Both ends take the same y and the shift is 0, so V0 and V1 lie on one row.
OV_RAST_API void Scene_Write_Capture_GouraudStripH(SceneItem* item, int32_t drawMode, int32_t x1,
                                                   uint32_t c1, int32_t x2, uint32_t c2, int32_t y,
                                                   int32_t /*spare*/) {
  if (!item) return;
  ovr::StripRecord(item, SceneCode::GouraudStripH, drawMode, true, {x1, y, c1, 0, 0},
                   {x2, y, c2, 0, 0}, 0, ovr::CornerData::kColour);
}

OV_RAST_API void Scene_Write_Capture_GouraudStripV(SceneItem* item, int32_t drawMode, int32_t y1,
                                                   uint32_t c1, int32_t y2, uint32_t c2, int32_t x,
                                                   int32_t /*spare*/) {
  if (!item) return;
  // V1 lies one column to the right.
  ovr::StripRecord(item, SceneCode::GouraudStripV, drawMode, false, {x, y1, c1, 0, 0},
                   {x, y2, c2, 0, 0}, 1, ovr::CornerData::kColour);
}

OV_RAST_API void Scene_Write_Capture_TextureStripH(SceneItem* item, int32_t drawMode, int32_t x1,
                                                   int32_t tx1, int32_t ty1, int32_t x2,
                                                   int32_t tx2, int32_t ty2, int32_t y,
                                                   int32_t /*spare*/, int32_t ref) {
  if (!item) return;
  item->refB = ref;
  ovr::StripRecord(item, SceneCode::TextureStripH, drawMode, true, {x1, y, 0, tx1, ty1},
                   {x2, y, 0, tx2, ty2}, 0, ovr::CornerData::kTexture);
}

// Passes a shift of 0, so both ends stay in column x, unlike the vertical Gouraud strip.
OV_RAST_API void Scene_Write_Capture_TextureStripV(SceneItem* item, int32_t drawMode, int32_t y1,
                                                   int32_t tx1, int32_t ty1, int32_t y2,
                                                   int32_t tx2, int32_t ty2, int32_t x,
                                                   int32_t /*spare*/, int32_t ref) {
  if (!item) return;
  item->refB = ref;
  ovr::StripRecord(item, SceneCode::TextureStripV, drawMode, false, {x, y1, 0, tx1, ty1},
                   {x, y2, 0, tx2, ty2}, 0, ovr::CornerData::kTexture);
}

// Accepts the corners in any order and replaces only the four box fields. The far edges are stored
// without an added pixel. The item is returned as passed, null included.
OV_RAST_API SceneItem* Scene_Poke_Bounding_Box(SceneItem* item, int32_t x1, int32_t y1, int32_t x2,
                                               int32_t y2) {
  if (!item) return nullptr;
  ovr::SetBox(item, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  return item;
}

// dx = x2 - x1, dy = y2 - y1; n1 = (y1 - y2, x2 - x1) / len, n2 = -n1.
OV_RAST_API void Scene_Poke_Edge_Vectors(float* out, float x1, float y1, float x2, float y2) {
  // The caller must provide room for six floats.
  if (!out) return;
  // ey is y1 - y2, the negated dy, so that (ey, ex) is already perpendicular to the edge and needs
  // only scaling.
  const float ex = x2 - x1, ey = y1 - y2;
  const float len = std::sqrt(ey * ey + ex * ex);
  // An edge of zero length gets zero normals instead of a division by zero. From (0, 0) to (3, 4),
  // ex = 3, ey = -4 and len = 5, so n1 = (-0.8, 0.6) and n2 = (0.8, -0.6).
  const float n1x = len != 0.0f ? ey / len : 0.0f, n1y = len != 0.0f ? ex / len : 0.0f;
  out[0] = ex;
  // Subtracted afresh rather than written as -ey, which would turn the zero of a horizontal edge
  // into -0.
  out[1] = y2 - y1;
  out[2] = n1x;
  out[3] = n1y;
  out[4] = -n1x;
  out[5] = -n1y;
}

// Sets both position pairs of a lone vertex and leaves its colour and texture coordinates alone; a
// null vertex is ignored.
OV_RAST_API void SceneVert_iXYcombined(SceneVertex* vertex, int32_t x, int32_t y) {
  if (vertex) ovr::SetVertex(*vertex, x, y);
}

OV_RAST_API void SceneVert_iXYZ(SceneVertex* /*vertex*/, int32_t, int32_t, int32_t, int32_t,
                                int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) {}

OV_RAST_API void SceneVert_iXYZUV(SceneVertex* /*vertex*/, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t) {}

}  // extern "C"
