// Outline framing for the polygon walk: bounding box, top vertex, rejection,
// the horizontal-clipping choice and the winding.
#include "rast/poly/edge_walk.h"

#include <algorithm>

namespace ovr {
namespace {

// Twice the signed area of the outline (shoelace sum relative to vertex 0),
// exact: in 64 bits for coordinates inside -32768..32767 (each product under
// 2^34), in 128 bits beyond.
template <class Sum>
Sum TwiceArea(const VertexBuffer& vb, int32_t n) {
  Sum sum = 0;
  const int64_t x0 = vb.x[0], y0 = vb.y[0];
  for (int32_t i = 1; i + 1 < n; ++i) {
    const int64_t xi = vb.x[i] - x0, yi = vb.y[i] - y0;
    const int64_t xj = vb.x[i + 1] - x0, yj = vb.y[i + 1] - y0;
    sum += static_cast<Sum>(xi) * yj - static_cast<Sum>(xj) * yi;
  }
  return sum;
}

__extension__ typedef __int128 Wide;

}  // namespace

bool FrameOutline(const VertexBuffer& vb, int32_t n, const Viewport& view, PolyOutline* out) {
  if (n < 2 || n > kMaxPolyVertices) return false;
  PolyOutline o{};
  o.n = n;
  o.top = 0;
  o.minX = o.maxX = vb.x[0];
  o.minY = o.maxY = vb.y[0];
  for (int32_t i = 1; i < n; ++i) {
    o.minX = std::min(o.minX, vb.x[i]);
    o.maxX = std::max(o.maxX, vb.x[i]);
    o.maxY = std::max(o.maxY, vb.y[i]);
    if (vb.y[i] < o.minY) {
      o.minY = vb.y[i];
      o.top = i;
    }
  }
  if (o.minY >= view.bottom || o.maxY < view.top || o.minX >= view.right || o.maxX < view.left)
    return false;
  o.clipX = o.minX < view.left || o.maxX >= view.right;
  o.wide = o.minX < -32768 || o.maxX > 32767 || o.minY < -32768 || o.maxY > 32767;
  // The winding of the whole outline: a positive area walks the left edge to
  // lower indices. For a triangle this is the sign of
  // (X1 - X0)(Y2 - Y0) - (X2 - X0)(Y1 - Y0).
  const bool positive = o.wide ? TwiceArea<Wide>(vb, n) > 0 : TwiceArea<int64_t>(vb, n) > 0;
  o.leftDir = positive ? -1 : +1;
  *out = o;
  return true;
}

int32_t VisibleRowBound(const PolyOutline& o, const Viewport& view) {
  // Rows run from max(top, minY) to min(bottom, maxY + 1) - 1, one span each.
  const int64_t first = std::max<int64_t>(view.top, o.minY);
  const int64_t last = std::min<int64_t>(view.bottom, static_cast<int64_t>(o.maxY) + 1);
  const int64_t rows = last - first;
  return rows <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX));
}

}  // namespace ovr
