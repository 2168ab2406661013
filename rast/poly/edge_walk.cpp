// Outline framing for the polygon walk: bounding box, top vertex, rejection,
// the horizontal-clipping choice and the winding.
#include "rast/poly/edge_walk.h"

#include <algorithm>

namespace ovr {
namespace {

// Twice the signed area of the outline (shoelace sum), exact for any 32-bit
// coordinates.
__extension__ typedef __int128 Wide;
Wide TwiceArea(const VertexBuffer& vb, int32_t n) {
  Wide sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = i + 1 == n ? 0 : i + 1;
    // relative to vertex 0 so each product fits in 128 bits with room to spare
    const int64_t xi = static_cast<int64_t>(vb.x[i]) - vb.x[0], yi = static_cast<int64_t>(vb.y[i]) - vb.y[0];
    const int64_t xj = static_cast<int64_t>(vb.x[j]) - vb.x[0], yj = static_cast<int64_t>(vb.y[j]) - vb.y[0];
    sum += static_cast<Wide>(xi) * yj - static_cast<Wide>(xj) * yi;
  }
  return sum;
}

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
  o.leftDir = TwiceArea(vb, n) > 0 ? -1 : +1;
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
