// The line command's clipper: outcodes, then the segment's crossings with
// the rectangle's edges, all in single precision.
#include "vm/gfx/line_clip.h"

#include <cmath>

namespace ovm::gfx {
namespace {

// Outcode bits.
constexpr int kRight = 1, kLeft = 2, kBelow = 4, kAbove = 8;

struct Point {
  float x, y;
};

float F(int32_t v) { return static_cast<float>(v); }

int Outcode(Point p, const ClipRect& r) {
  int code = p.x < F(r.left) ? kLeft : (p.x > F(r.right) ? kRight : 0);
  if (p.y < F(r.top))
    code |= kAbove;
  else if (p.y > F(r.bottom))
    code |= kBelow;
  return code;
}

// One edge of the rectangle: the line x = at (vertical) or y = at, and the
// inclusive span [lo, hi] along the other axis that the crossing must lie in.
struct Edge {
  bool vertical;
  int32_t at, lo, hi;
};

// Where the segment p-q crosses an edge, rounded down; false when it does
// not. A is the end with the smaller coordinate across the edge (q when the
// two are equal); cross = A.other + (at - A.across) * slope, the slope
// counting as 0 for a segment parallel to the edge.
bool Cross(Point p, Point q, const Edge& e, Point* hit) {
  auto across = [&](Point v) { return e.vertical ? v.x : v.y; };
  auto along = [&](Point v) { return e.vertical ? v.y : v.x; };
  const Point a = across(p) < across(q) ? p : q;
  const Point b = across(p) < across(q) ? q : p;
  const float at = F(e.at);
  if (!(across(a) <= at && at <= across(b))) return false;
  const float span = across(b) - across(a);
  const float slope = span == 0.0f ? 0.0f : (along(b) - along(a)) / span;
  const float c = along(a) + (at - across(a)) * slope;
  if (!(F(e.lo) <= c && c <= F(e.hi))) return false;
  const float cut = std::floor(c);
  *hit = e.vertical ? Point{at, cut} : Point{cut, at};
  return true;
}

// The first edge, in the order given, whose bit is in code and which the
// segment crosses.
struct TriedEdge {
  int bit;
  Edge edge;
};
template <size_t N>
bool FirstCrossing(Point p, Point q, int code, const TriedEdge (&order)[N], Point* hit) {
  for (const TriedEdge& t : order) {
    if ((code & t.bit) != 0 && Cross(p, q, t.edge, hit)) return true;
  }
  return false;
}

int32_t Down(float v) { return static_cast<int32_t>(std::floor(v)); }
int32_t Truncated(float v) { return static_cast<int32_t>(v); }

}  // namespace

ClippedLine ClipLine(float x1, float y1, float x2, float y2, const ClipRect& r) {
  ClippedLine out;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return out;
  if (r.right < r.left || r.bottom < r.top) return out;
  Point p{x1, y1}, q{x2, y2};
  const int c1 = Outcode(p, r), c2 = Outcode(q, r);
  if (c1 == 0 && c2 == 0) {
    // Truncation moves a coordinate toward 0 onto an integer, so one inside
    // integer bounds stays inside.
    out = {LineClip::kUnclipped, Truncated(x1), Truncated(y1), Truncated(x2), Truncated(y2)};
    return out;
  }
  if (c1 == c2 || (c1 & c2) != 0) return out;

  const Edge top{false, r.top, r.left, r.right}, bottom{false, r.bottom, r.left, r.right};
  const Edge left{true, r.left, r.top, r.bottom}, right{true, r.right, r.top, r.bottom};
  if (c1 == 0 || c2 == 0) {
    // One end outside: top, left, right, bottom.
    const TriedEdge order[] = {{kAbove, top}, {kLeft, left}, {kRight, right}, {kBelow, bottom}};
    Point& outside = c1 != 0 ? p : q;
    Point hit{};
    if (!FirstCrossing(p, q, c1 | c2, order, &hit)) return out;
    outside = hit;
  } else {
    // Both ends outside: right (one row shorter), left, top, bottom, for
    // each end with its own outcode.
    const Edge shortRight{true, r.right, r.top, r.bottom - 1};
    const TriedEdge order[] = {
        {kRight, shortRight}, {kLeft, left}, {kAbove, top}, {kBelow, bottom}};
    Point h1{}, h2{};
    const bool found1 = FirstCrossing(p, q, c1, order, &h1);
    const bool found2 = FirstCrossing(p, q, c2, order, &h2);
    if (!found1 && !found2) return out;
    p = found1 ? h1 : h2;
    q = found2 ? h2 : h1;
  }
  out = {LineClip::kClipped, Down(p.x), Down(p.y), Down(q.x), Down(q.y)};
  return out;
}

}  // namespace ovm::gfx
