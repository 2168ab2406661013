// Shape row lists: per-row lists of float crossings, sorted by x, built from
// edges and turned into filled spans or drawn.
#include <cmath>
#include <cstring>

#include "rast/collision/collision.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

// A node of a row list, at a byte offset from the node base.
struct ShapeNode {
  int32_t next, prev;  // offsets of the neighbours, 0 for none
  float x;
};
constexpr int32_t kNodeSize = sizeof(ShapeNode);
static_assert(kNodeSize == 12);

struct ShapeBuffers {
  int32_t* table = nullptr;  // word 0: next free offset; word 1 + y: row y's head
  uint8_t* nodes = nullptr;
};
ShapeBuffers gShape;

ShapeNode Load(int32_t at) {
  ShapeNode n;
  std::memcpy(&n, gShape.nodes + at, sizeof n);
  return n;
}
void Store(int32_t at, const ShapeNode& n) { std::memcpy(gShape.nodes + at, &n, sizeof n); }

// x converted toward zero, clamped to the 32-bit range first.
int64_t ToColumn(float x) {
  return static_cast<int64_t>(std::clamp(static_cast<double>(x), -2147483648.0, 2147483647.0));
}

// Calls pair(b, c) for the first and second, third and fourth, ... node of
// the list at head (an odd last node is left out), b and c the nodes' x
// toward zero.
template <class Pair>
void ForEachPair(int32_t head, Pair&& pair) {
  for (int32_t at = head; at != 0;) {
    const ShapeNode first = Load(at);
    if (first.next == 0) return;
    const ShapeNode second = Load(first.next);
    if (!std::isnan(first.x) && !std::isnan(second.x)) pair(ToColumn(first.x), ToColumn(second.x));
    at = second.next;
  }
}

// Coordinates clamped far outside any buffer, so every conversion is defined.
constexpr double kCoordLimit = 1e9;
double ClampCoord(float c) { return std::clamp(static_cast<double>(c), -kCoordLimit, kCoordLimit); }

}  // namespace
}  // namespace ovr

extern "C" OV_RAST_API void Shape_Set_Buffers(int32_t* rowTable, void* nodeBase) {
  ovr::gShape.table = rowTable;
  ovr::gShape.nodes = static_cast<uint8_t*>(nodeBase);
}

extern "C" OV_RAST_API void Shape_AddVert(float x, int32_t y) {
  using namespace ovr;
  int32_t* table = gShape.table;
  if (!table || !gShape.nodes || std::isnan(x) || y < 0) return;
  // Offset 0 means "no node", so the first node lives at 12.
  if (table[0] == 0) table[0] = kNodeSize;
  const int32_t at = table[0];
  table[0] += kNodeSize;
  int32_t& head = table[1 + static_cast<int64_t>(y)];
  ShapeNode node{0, 0, x};
  if (head == 0 || x < Load(head).x) {
    node.next = head;
    if (head != 0) {
      ShapeNode old = Load(head);
      old.prev = at;
      Store(head, old);
    }
    Store(at, node);
    head = at;
    return;
  }
  // After the last node whose x is <= x.
  int32_t cur = head;
  ShapeNode c = Load(cur);
  while (c.next != 0 && x >= Load(c.next).x) {
    cur = c.next;
    c = Load(cur);
  }
  node.next = c.next;
  node.prev = cur;
  if (c.next != 0) {
    ShapeNode after = Load(c.next);
    after.prev = at;
    Store(c.next, after);
  }
  c.next = at;
  Store(cur, c);
  Store(at, node);
}

extern "C" OV_RAST_API void Shape_BufferEdge(float x1, float y1, float x2, float y2, int32_t top,
                                             int32_t bottom) {
  using namespace ovr;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  // The start is the end with the smaller y; on equal y the second point.
  const bool firstStarts = y1 < y2;
  const double sx = ClampCoord(firstStarts ? x1 : x2), sy = ClampCoord(firstStarts ? y1 : y2);
  const double ox = ClampCoord(firstStarts ? x2 : x1), oy = ClampCoord(firstStarts ? y2 : y1);
  const double dy = oy - sy;
  if (dy == 0) return;
  // slope = dx / dy, 0 for edges shorter than a row
  const double slope = dy < 1 ? 0.0 : (ox - sx) / dy;
  const double firstRow = std::ceil(sy);
  const double lo = std::max(firstRow, static_cast<double>(top));
  const double hi = std::min(std::ceil(oy) - 1, static_cast<double>(bottom) - 1);
  if (lo > hi) return;
  // x starts at the start's x, moved on by the rows the clamp skipped.
  double x = sx + slope * (lo - firstRow);
  for (auto row = static_cast<int64_t>(lo); row <= static_cast<int64_t>(hi); ++row, x += slope)
    Shape_AddVert(static_cast<float>(x), static_cast<int32_t>(row));
}

extern "C" OV_RAST_API int32_t CreateSpanCollision_ShapeSpanBuffer(int32_t* buffer, int32_t left,
                                                                   int32_t top, int32_t right,
                                                                   int32_t bottom,
                                                                   int32_t* rowTable,
                                                                   int32_t /*reserved*/) {
  using namespace ovr;
  if (!buffer) return 0;
  FilledWriter out(buffer);
  if (rowTable && gShape.nodes) {
    for (int64_t row = std::max(top, 0); row < bottom; ++row) {
      int32_t& head = rowTable[1 + row];
      ForEachPair(head, [&](int64_t b, int64_t c) {
        if (!(b < right && c >= left)) return;
        b = std::max<int64_t>(b, left);
        c = std::min<int64_t>(c, right);
        if (b < c) out.Add(row, b, c);
      });
      head = 0;
    }
  }
  out.Header(out.Count(), top, bottom);
  return Sat32(out.Count());
}

extern "C" OV_RAST_API void RAST_Draw_Shape_Span_Buffer(void* rowHeads, int32_t /*reserved*/,
                                                        uint32_t colour, int32_t drawMode) {
  using namespace ovr;
  auto* heads = static_cast<int32_t*>(rowHeads);
  if (!heads) return;
  const Viewport v = gState.view;
  const uint32_t value = RGBForDest(colour);
  for (int64_t row = std::max(v.top, 0); row < v.bottom; ++row) {
    if (gShape.nodes) {
      ForEachPair(heads[row], [&](int64_t b, int64_t c) {
        if (!(b < v.right && c > v.left)) return;
        b = std::max<int64_t>(b, v.left);
        c = std::min<int64_t>(c, v.right);
        if (b < c)
          DrawStrip(static_cast<int32_t>(row), static_cast<int32_t>(b), static_cast<int32_t>(c),
                    value, drawMode);
      });
    }
    heads[row] = 0;
  }
}
