// The scan conversion shared by every polygon: the outline's bounding box,
// top vertex and viewport rejection, then the walk of one left and one right
// edge down the outline in 16.16 fixed point, handing each visible row to a
// caller-supplied row function. Interpolated attributes (Gouraud channels,
// texture coordinates) ride along both edges; the walk does not know what
// they mean.
//
// Fill convention: a vertex lies on a pixel corner; the polygon covers its
// rows from the top Y to the bottom Y - 1, and each edge is sampled at the
// row's integer y with no half-pixel offset.
//
// The edge state is 64-bit, so coordinates anywhere in the 32-bit range walk
// without overflow; inside -32768..32767 the values are those of a 32-bit
// 16.16 walk. An outline with a vertex beyond that range skips the rows above
// the viewport by interpolating each segment exactly instead of by whole
// truncated steps, so that the error of a long edge does not pile up over
// rows nobody sees.
#pragma once

#include <array>
#include <cstdint>

#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"
#include "rast/poly/vertex_buffer.h"

namespace ovr {

// What the walk needs to know of an outline that survived the rejections.
struct PolyOutline {
  int32_t n;    // vertex count, 2..8
  int32_t top;  // lowest-numbered vertex with the smallest Y
  int32_t minX, maxX, minY, maxY;
  bool clipX;       // some vertex lies left of or beyond the viewport's columns
  int32_t leftDir;  // index step of the left edge: -1 or +1
  bool wide;        // some coordinate lies outside -32768..32767
};

// Fills `out` for the first n vertices of `vb`; false when nothing can be
// drawn: n outside 2..8, or the bounding box misses the viewport.
bool FrameOutline(const VertexBuffer& vb, int32_t n, const Viewport& view, PolyOutline* out);

// Upper bound of the rows a framed outline can emit inside the viewport.
int32_t VisibleRowBound(const PolyOutline& o, const Viewport& view);

// One edge during the walk: the vertex its segment runs to, its index step,
// and the 16.16 column and attributes at the current row with their steps.
template <size_t N>
struct PolyEdge {
  int32_t vertex;
  int32_t dir;
  int64_t x, dx;
  std::array<int64_t, N> a, da;
  // The current segment's start and end values, its rows and the rows
  // skipped so far, for the exact skip of wide outlines.
  int64_t x0, x1, rows, skipped;
  std::array<int64_t, N> a0, a1;

  // Skips rows of the segment: x += rows * dx and every attribute likewise,
  // or, exact, the value interpolated at the rows skipped so far.
  void Advance(int64_t count, bool exact) {
    if (!exact) {
      x += count * dx;
      for (size_t k = 0; k < N; ++k) a[k] += count * da[k];
      return;
    }
    // The walk starts both edges' segments on the top row before any skip,
    // and StartSegment sets rows >= 1: this return never happens.
    if (rows <= 0) return;
    __extension__ typedef __int128 Wide;
    skipped += count;
    x = x0 + static_cast<int64_t>(static_cast<Wide>(x1 - x0) * skipped / rows);
    for (size_t k = 0; k < N; ++k)
      a[k] = a0[k] + static_cast<int64_t>(static_cast<Wide>(a1[k] - a0[k]) * skipped / rows);
  }
  void Step() {
    x += dx;
    for (size_t k = 0; k < N; ++k) a[k] += da[k];
  }
};

// Attributes with no values: flat polygons.
struct NoAttributes {
  static constexpr size_t kCount = 0;
  int64_t Value(int32_t, size_t) const { return 0; }
};

// Red, green and blue of the vertex colours, each as channel * 65536.
struct ColourAttributes {
  static constexpr size_t kCount = 3;
  const int32_t* colour;
  int64_t Value(int32_t vertex, size_t k) const {
    const uint32_t c = static_cast<uint32_t>(colour[vertex]);
    return static_cast<int64_t>((c >> (16 - 8 * k)) & 0xFF) << 16;
  }
};

// Texture column and row of the vertices, each as coordinate * 65536 + 32768,
// the texel's centre. Like the colours, they continue across a vertex while
// x restarts there.
struct TextureAttributes {
  static constexpr size_t kCount = 2;
  const int32_t* u;
  const int32_t* v;
  int64_t Value(int32_t vertex, size_t k) const {
    return static_cast<int64_t>((k == 0 ? u : v)[vertex]) * 65536 + 32768;
  }
};

// Two attribute sets in one walk: First's values, then Second's.
template <class First, class Second>
struct JoinedAttributes {
  static constexpr size_t kCount = First::kCount + Second::kCount;
  First first;
  Second second;
  int64_t Value(int32_t vertex, size_t k) const {
    return k < First::kCount ? first.Value(vertex, k) : second.Value(vertex, k - First::kCount);
  }
};

// Integer part of three non-negative 16.16 channels, packed as 0x00RRGGBB.
inline int32_t PackChannels(const int64_t* c) {
  return static_cast<int32_t>((((c[0] >> 16) & 0xFF) << 16) | (((c[1] >> 16) & 0xFF) << 8) |
                              ((c[2] >> 16) & 0xFF));
}

// Moves a row's end colours (16.16 channels at columns left and right) to
// the columns where the viewport cuts the row:
// per-pixel step = (right channel - left channel) / (right - left).
inline void ClipRowColours(int64_t* lc, int64_t* rc, int64_t left, int64_t right, int32_t viewLeft,
                           int32_t viewRight) {
  if (right - left <= 0) return;
  for (int k = 0; k < 3; ++k) {
    const int64_t step = (rc[k] - lc[k]) / (right - left);
    if (left < viewLeft) lc[k] += (viewLeft - left) * step;
    if (right >= viewRight) rc[k] -= (right - viewRight) * step;
  }
}

namespace edge_walk_detail {

inline int32_t Wrap(int32_t i, int32_t dir, int32_t n) {
  i += dir;
  return i < 0 ? n - 1 : (i >= n ? 0 : i);
}

// The first vertex after `from`, stepping by dir, that is not on row y (or
// the one n steps on when all are).
inline int32_t NextOffRow(const int32_t* ys, int32_t from, int32_t dir, int32_t n, int64_t y) {
  int32_t v = from;
  int32_t steps = 0;
  do {
    v = Wrap(v, dir, n);
    ++steps;
  } while (steps < n && ys[v] == y);
  return v;
}

// Flat top: the last vertices on the top row, backwards and forwards.
inline void FlatTopEnds(const int32_t* ys, int32_t top, int32_t n, int32_t& back, int32_t& fwd) {
  const int32_t yTop = ys[top];
  back = fwd = top;
  for (int32_t k = 0; k < n && ys[Wrap(back, -1, n)] == yTop; ++k) back = Wrap(back, -1, n);
  for (int32_t k = 0; k < n && ys[Wrap(fwd, +1, n)] == yTop; ++k) fwd = Wrap(fwd, +1, n);
}

// a / b rounding toward zero, for b >= 1; 32-bit division when both fit,
// which is the common case and several times cheaper on some processors.
inline int64_t DivTrunc(int64_t a, int64_t b) {
  if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b))
    return static_cast<int32_t>(a) / static_cast<int32_t>(b);
  return a / b;
}

// a / b rounding toward zero, for b >= 1: a multiply by the span fillers'
// reciprocal of b where |a| < 2^24 and b is within their table (exact
// there), a division elsewhere.
inline int64_t StepTrunc(int64_t a, int64_t b) {
  const uint64_t magnitude = static_cast<uint64_t>(a < 0 ? -a : a);
  if (magnitude >= (uint64_t{1} << 24) || b > kStepReciprocalLimit) return DivTrunc(a, b);
  const int64_t q = QuotientByReciprocal(static_cast<uint32_t>(magnitude), static_cast<int32_t>(b));
  return a < 0 ? -q : q;
}

// Starts the segment of an edge whose vertex lies on row y: x restarts at
// that vertex, the attributes continue from their current values. Returns
// the segment's rows, or -1 when the outline turns upwards.
template <class Attrs>
int64_t StartSegment(const VertexBuffer& vb, int32_t n, int64_t y, const Attrs& attrs,
                     PolyEdge<Attrs::kCount>& e) {
  e.x = static_cast<int64_t>(vb.x[e.vertex]) * 65536;
  const int32_t v = NextOffRow(vb.y, e.vertex, e.dir, n, y);
  e.vertex = v;
  int64_t dy = vb.y[v] - y;
  if (dy < 0) return -1;
  if (dy == 0) dy = 1;
  e.x0 = e.x;
  e.x1 = static_cast<int64_t>(vb.x[v]) * 65536;
  e.rows = dy;
  e.skipped = 0;
  // step = (target * 65536 - current) / dy, rounding toward zero
  e.dx = StepTrunc(e.x1 - e.x, dy);
  for (size_t k = 0; k < Attrs::kCount; ++k) {
    e.a0[k] = e.a[k];
    e.a1[k] = attrs.Value(v, k);
    e.da[k] = StepTrunc(e.a1[k] - e.a[k], dy);
  }
  return dy;
}

}  // namespace edge_walk_detail

// Walks a framed outline and calls row(y, left, right) for each row inside
// the viewport that the outline covers, top to bottom. Rows above the
// viewport are skipped by advancing the edges exactly as if walked; the walk
// ends at the viewport's bottom. With extraBottomRow, the segment that ends
// on the outline's bottom row with both edges there at different columns
// covers that row too (textured polygons).
template <class Attrs, class RowFn>
void WalkOutline(const VertexBuffer& vb, const PolyOutline& o, const Viewport& view,
                 const Attrs& attrs, RowFn&& row, bool extraBottomRow = false) {
  using edge_walk_detail::StartSegment;
  using Edge = PolyEdge<Attrs::kCount>;
  const int32_t n = o.n;
  const int32_t yTop = vb.y[o.top];

  int32_t back, fwd;
  edge_walk_detail::FlatTopEnds(vb.y, o.top, n, back, fwd);
  const bool fwdLeft = vb.x[fwd] < vb.x[back];

  Edge left{}, right{};
  left.vertex = fwdLeft ? fwd : back;
  right.vertex = fwdLeft ? back : fwd;
  left.dir = o.leftDir;
  right.dir = -o.leftDir;
  for (size_t k = 0; k < Attrs::kCount; ++k) {
    left.a[k] = attrs.Value(left.vertex, k);
    right.a[k] = attrs.Value(right.vertex, k);
  }

  int64_t y = yTop;
  for (int32_t segment = 0; segment < n - 1; ++segment) {
    int64_t dyLeft = vb.y[left.vertex] - y;
    if (dyLeft == 0 && (dyLeft = StartSegment(vb, n, y, attrs, left)) < 0) return;
    int64_t dyRight = vb.y[right.vertex] - y;
    if (dyRight == 0 && (dyRight = StartSegment(vb, n, y, attrs, right)) < 0) return;
    int64_t h = dyLeft < dyRight ? dyLeft : dyRight;
    if (h <= 0) return;  // an edge already ran past its vertex: nothing left to walk
    if (extraBottomRow && dyLeft == dyRight && vb.y[left.vertex] == o.maxY &&
        vb.x[left.vertex] != vb.x[right.vertex])
      ++h;

    if (y + h < view.top) {
      left.Advance(h, o.wide);
      right.Advance(h, o.wide);
      y += h;
    } else {
      const int64_t end = y + h > view.bottom ? static_cast<int64_t>(view.bottom) : y + h;
      if (y < view.top) {
        left.Advance(view.top - y, o.wide);
        right.Advance(view.top - y, o.wide);
        y = view.top;
      }
      for (; y < end; ++y) {
        row(static_cast<int32_t>(y), left, right);
        left.Step();
        right.Step();
      }
    }
    if (y >= view.bottom || left.vertex == right.vertex) return;
  }
}

}  // namespace ovr
