// Filled span buffers from rectangles, polygons, ellipses and lines, and the
// textured span buffer of an image drawn through a polygon. The polygon spans
// come from the polygon rasteriser's own outline walk over an unbounded
// viewport, the ellipse widths from the drawn ellipses' half-width function,
// so collision shapes cover the pixels that drawing covers.
#include <cstdlib>
#include <cstring>

#include "rast/collision/collision.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"
#include "rast/poly/edge_walk.h"
#include "rast/prims/half_widths.h"

namespace ovr {
namespace {

constexpr Viewport kEverywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// The X, Y, U, V rows of a collision vertex array in the walk's buffer.
VertexBuffer FromVertexArray(const int32_t* vertices) {
  VertexBuffer vb{};
  std::memcpy(vb.x, vertices, sizeof vb.x);
  std::memcpy(vb.y, vertices + ptrdiff_t{kMaxPolyVertices}, sizeof vb.y);
  std::memcpy(vb.u, vertices + ptrdiff_t{2} * kMaxPolyVertices, sizeof vb.u);
  std::memcpy(vb.v, vertices + ptrdiff_t{3} * kMaxPolyVertices, sizeof vb.v);
  return vb;
}

}  // namespace
}  // namespace ovr

using ovr::FilledWriter;

extern "C" OV_RAST_API void CreateSpanCollision_Rect(int32_t* buffer, int32_t x1, int32_t y1,
                                                     int32_t x2, int32_t y2) {
  if (!buffer) return;
  const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  FilledWriter out(buffer);
  for (int64_t row = top; row < bottom; ++row) out.Add(row, left, right);
  out.Header(bottom - top, top, bottom);
}

extern "C" OV_RAST_API void CreateSpanCollision_Polygon(const int32_t* vertices, int32_t n,
                                                        int32_t* buffer) {
  using namespace ovr;
  if (!buffer) return;
  FilledWriter out(buffer);
  PolyOutline o{};
  if (!vertices || n < 2 || n > kMaxPolyVertices) {
    out.Header(0, 0, 0);
    return;
  }
  const VertexBuffer vb = FromVertexArray(vertices);
  if (!FrameOutline(vb, n, kEverywhere, &o)) {
    out.Header(0, 0, 0);
    return;
  }
  // Columns as the unclipped drawn polygon takes them: x >> 16.
  WalkOutline(vb, o, kEverywhere, NoAttributes{},
              [&](int32_t y, const PolyEdge<0>& l, const PolyEdge<0>& r) {
                out.Add(y, l.x >> 16, r.x >> 16);
              });
  const int64_t count = int64_t{o.maxY} - o.minY;
  out.PadTo(count, o.minY + out.Count());
  out.Header(count, o.minY, o.maxY);
}

extern "C" OV_RAST_API void CreateSpanCollision_Ellipse(int32_t* buffer, int32_t cx, int32_t cy,
                                                        int32_t rx, int32_t ry) {
  using namespace ovr;
  if (!buffer) return;
  FilledWriter out(buffer);
  if (rx < 0 || ry < 1) {
    out.Header(0, cy, cy);
    return;
  }
  // Rows cy - ry + 1 .. cy + ry in order: the top and bottom ones empty, the
  // others cx - w .. cx + w, w = (rx * CircleTable[i * 16384 / ry]) >> 14 for
  // i = |row - cy| (rows above cy) or row - cy (below), as the filled ellipse.
  const int64_t top = int64_t{cy} - ry + 1, bottom = int64_t{cy} + ry;
  out.Add(top, cx, cx);
  if (ry >= 2) {
    HalfWidths up(ry - 1, ry, rx);
    for (int64_t i = ry - 1; i >= 1; --i, up.Prev())
      out.Add(int64_t{cy} + 1 - i, int64_t{cx} - up.Width(), int64_t{cx} + up.Width());
    HalfWidths down(1, ry, rx);
    for (int64_t i = 1; i <= ry - 1; ++i, down.Next())
      out.Add(int64_t{cy} + i, int64_t{cx} - down.Width(), int64_t{cx} + down.Width());
  }
  out.Add(bottom, cx, cx);
  out.Header(2 * int64_t{ry}, top, bottom);
}

extern "C" OV_RAST_API void CreateSpanCollision_Line(int32_t* buffer, int32_t x1, int32_t y1,
                                                     int32_t x2, int32_t y2) {
  using namespace ovr;
  if (!buffer) return;
  // (xl, yl) the end with the smaller x; on equal x the second point.
  const bool firstLeft = x1 < x2;
  const int64_t xl = firstLeft ? x1 : x2, yl = firstLeft ? y1 : y2;
  const int64_t xr = firstLeft ? x2 : x1, yr = firstLeft ? y2 : y1;
  const int64_t dx = xr - xl, dy = yr - yl, ady = std::abs(dy);
  FilledWriter out(buffer);
  int64_t count;
  // Rows and columns in 18.14 fixed point, floored (>> 14) so negative
  // coordinates land on their own rows.
  if (dy == 0) {
    out.Add(yl, xl, xr);
    out.Add(yl, xl, xl);  // the second span the count promises, empty
    count = 2;
  } else if (ady < dx) {
    // step = dy * 16384 / dx; y = yl * 16384 + 8192 + step * (x - xl). A
    // span ends at each column where y >> 14 leaves the current row; as
    // |step| < 16384 that is one row at a time, so the columns where it
    // happens are found directly rather than column by column.
    const int64_t step = dy * 16384 / dx, y0 = yl * 16384 + 8192;
    int64_t row = y0 >> 14, start = xl;
    for (;;) {
      // The first step i at which y reaches row + 1 (rising) or leaves row (falling).
      int64_t i;
      if (step > 0)
        i = ((row + 1) * 16384 - y0 + step - 1) / step;
      else if (step < 0)
        i = (y0 - row * 16384) / -step + 1;
      else
        break;
      if (i > dx) break;
      const int64_t x = xl + i;
      out.Add(row, start, x + 1);
      row = (y0 + step * i) >> 14;
      start = x;
    }
    const int64_t yEnd = y0 + step * (dx + 1);
    if (start < xr) out.Add(yEnd >> 14, start, xr + 3);
    count = out.Count();
  } else {
    // step = dx * 16384 / |dy|; one span two pixels wide per row.
    const int64_t step = dx * 16384 / ady, rowStep = dy < 0 ? -1 : 1;
    int64_t x = xl * 16384 + 8192;
    for (int64_t row = yl;; row += rowStep, x += step) {
      out.Add(row, x >> 14, (x >> 14) + 2);
      if (row == yr) break;
    }
    count = ady;
  }
  out.Header(count, std::min(yl, yr), std::max(yl, yr));
}

extern "C" OV_RAST_API void RAST_SpanBufferCollisionPolygon(const int32_t* vertices, int32_t n,
                                                            void* buffer, uint32_t maskColour) {
  using namespace ovr;
  if (!buffer) return;
  const RenderTarget& src = gState.src;
  RAST_TexturedSpanHeader header{};
  header.pixels = src.pixels;
  header.format = src.format;
  header.pitch = src.pitch;
  header.maskColour = RGBForFormat(maskColour, src.format);  // as the source stores it
  auto* spans = reinterpret_cast<RAST_TexturedSpan*>(static_cast<uint8_t*>(buffer) +
                                                     sizeof(RAST_TexturedSpanHeader));
  int64_t count = 0;
  PolyOutline o{};
  VertexBuffer vb{};
  if (vertices && n >= 2 && n <= kMaxPolyVertices) {
    vb = FromVertexArray(vertices);
    if (FrameOutline(vb, n, kEverywhere, &o)) {
      header.top = o.minY;
      header.bottom = o.maxY;
      using Edge = PolyEdge<TextureAttributes::kCount>;
      WalkOutline(vb, o, kEverywhere, TextureAttributes{vb.u, vb.v},
                  [&](int32_t y, const Edge& l, const Edge& r) {
                    spans[count++] = {y,
                                      Sat32(l.x >> 16),
                                      static_cast<int32_t>(l.a[0]),
                                      static_cast<int32_t>(l.a[1]),
                                      Sat32(r.x >> 16),
                                      static_cast<int32_t>(r.a[0]),
                                      static_cast<int32_t>(r.a[1])};
                  });
    }
  }
  spans[count] = RAST_TexturedSpan{};
  std::memcpy(buffer, &header, sizeof header);
}
