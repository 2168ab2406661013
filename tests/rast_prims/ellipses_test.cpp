// Circles and ellipses against row and point lists written out from their
// rules with a table computed here in double precision.
#include <algorithm>
#include <climits>
#include <set>

#include "tests/ink_modes.h"
#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

using Point = std::pair<int, int>;
struct Span {
  int64_t y, l, r;
};

// The clipped fill: rows cy + i and cy - i + 1 for i of 1 .. ry - 1, visited
// per viewport row so that the list does not depend on the radius.
std::vector<Span> RefClippedFill(int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                                 const ovr::Viewport& v) {
  std::vector<Span> out;
  if (rx <= 0 || ry < 2) return out;
  for (int64_t y = v.top; y < v.bottom; ++y)
    for (int64_t i : {y - cy, cy + 1 - y}) {
      if (i < 1 || i > ry - 1) continue;
      const int64_t w = RefHalfWidth(i, ry, rx);
      const int64_t l = std::max<int64_t>(cx - w, v.left), r = std::min<int64_t>(cx + w, v.right);
      if (cx - w < v.right && v.left < cx + w) out.push_back({y, l, r});
    }
  return out;
}

// The unclipped fill: rows cy - n for n of ry .. 1, then cy + i - 1 for i of 1 .. ry - 1.
std::vector<Span> RefFillNC(int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
  std::vector<Span> out;
  for (int64_t n = ry; n >= 1; --n)
    out.push_back({cy - n, cx - RefHalfWidth(n, ry, rx), cx + RefHalfWidth(n, ry, rx)});
  for (int64_t i = 1; i < ry; ++i)
    out.push_back({cy + i - 1, cx - RefHalfWidth(i, ry, rx), cx + RefHalfWidth(i, ry, rx)});
  return out;
}

// How many times the outline lists each point inside the viewport (points
// outside are dropped), visiting only the viewport's rows and columns.
std::map<Point, int> RefOutline(int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                                const ovr::Viewport& v) {
  std::map<Point, int> out;
  auto add = [&](int64_t x, int64_t y) {
    if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) ++out[{int(x), int(y)}];
  };
  for (int64_t y = v.top; y < v.bottom; ++y)  // first pass: (cx -/+ W(i, ry, rx), cy -/+ i)
    for (int64_t sy : {-1, 1}) {
      const int64_t i = (y - cy) * sy;
      if (i < 0 || i > ry - 1) continue;
      const int64_t w = RefHalfWidth(i, ry, rx);
      add(cx - w, y);
      add(cx + w, y);
    }
  for (int64_t x = v.left; x < v.right; ++x)  // second pass: (cx -/+ i, cy -/+ W(i, rx, ry))
    for (int64_t sx : {-1, 1}) {
      const int64_t i = (x - cx) * sx;
      if (i < 0 || i > rx - 1) continue;
      const int64_t h = RefHalfWidth(i, rx, ry);
      add(x, cy - h);
      add(x, cy + h);
    }
  return out;
}

std::map<Point, int> Counts(Canvas& canvas) {
  std::map<Point, int> out;
  for (const auto& [p, v] : canvas.Changed()) out[p] = int(v);
  return out;
}

std::set<Point> Cover(const std::vector<Span>& spans) {
  std::set<Point> out;
  for (const Span& s : spans)
    for (int64_t x = s.l; x < s.r; ++x) out.insert({int(x), int(s.y)});
  return out;
}

std::set<Point> Keys(Canvas& canvas) {
  std::set<Point> out;
  for (const auto& [p, v] : canvas.Changed()) out.insert(p);
  return out;
}

using Ellipses = PrimsTest;

struct Shape {
  int cx, cy, rx, ry;
};
// In a 64 x 48 canvas with viewport (8, 6) .. (56, 42).
constexpr Shape kShapes[] = {
    {32, 24, 10, 10}, {32, 24, 20, 14}, {30, 20, 3, 12}, {9, 7, 12, 6},     {55, 41, 9, 9},
    {32, 24, 40, 30}, {32, 2, 8, 8},    {60, 24, 6, 5},  {32, 24, 1, 1},    {32, 24, 1, 2},
    {32, 24, 2, 1},   {20, 30, 0, 5},   {20, 30, 5, -1}, {200, 24, 10, 10}, {32, 24, 23, 17},
};
constexpr ovr::Viewport kView{8, 6, 56, 42};

TEST_F(Ellipses, FilledEllipsesPerClass) {
  for (int format : kFormats)
    for (const Shape& s : kShapes) {
      Canvas canvas(format, 64, 48);
      RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
      RAST_Ellipse(s.cx, s.cy, s.rx, s.ry, 0xFFFFFF, 0);
      // Wholly inside: the unclipped rows; crossing: the clipped ones; else nothing.
      const bool hidden = s.cx + s.rx < kView.left || s.cx - s.rx > kView.right ||
                          s.cy + s.ry < kView.top || s.cy - s.ry > kView.bottom;
      const bool inside = s.cx - s.rx >= kView.left && s.cx + s.rx < kView.right &&
                          s.cy - s.ry >= kView.top && s.cy + s.ry < kView.bottom;
      std::set<Point> want;
      if (!hidden && s.rx > 0 && s.ry > 0)
        want = Cover(inside ? RefFillNC(s.cx, s.cy, s.rx, s.ry)
                            : RefClippedFill(s.cx, s.cy, s.rx, s.ry, kView));
      EXPECT_EQ(Keys(canvas), want) << "format " << format << " ellipse " << s.cx << "," << s.cy
                                    << " " << s.rx << "x" << s.ry;
      EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Ellipses wholly inside the viewport fill each pair of rows of one
// half-width as a two-row rectangle where the ink has a rectangle filler
// (the wide sets), and as spans at the plain level: random ellipses, inks
// and alphas on random pixels must give the same bytes both ways. A failing
// case prints its seed.
TEST_F(Ellipses, InsideFillsMatchAtEveryLevel) {
  const std::vector<int32_t> modes = ov_test::InkModes({0, 3});
  constexpr int kAlphas[] = {0, 10, 16, 17, 128, 240, 255};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const int format = kFormats[rng() % std::size(kFormats)];
    const int rx = 1 + int(rng() % 30), ry = 1 + int(rng() % 22);
    const int cx = rx + int(rng() % uint32_t(70 - 2 * rx)),
              cy = ry + int(rng() % uint32_t(48 - 2 * ry));
    const int32_t mode = modes[rng() % modes.size()];
    const uint32_t colour = static_cast<uint32_t>(rng());
    RAST_SetInkAlpha(kAlphas[rng() % std::size(kAlphas)]);
    ovr::gState.mmx = int(rng() % 2);
    Canvas wide(format, 70, 48), plain(format, 70, 48);
    wide.FillRandom(rng);
    std::memcpy(plain.pixels(), wide.pixels(), size_t(wide.pitch()) * 48);
    for (bool w : {true, false}) {
      Canvas& canvas = w ? wide : plain;
      canvas.Bind();
      const ov_test::CpuScope level(ovr::Cpu(), ov_test::LevelMask(w));
      RAST_Ellipse(cx, cy, rx, ry, colour, mode & ~1);
    }
    ASSERT_EQ(wide.Memory(), plain.Memory())
        << "seed " << seed << " format " << format << " mode " << mode << " ellipse " << cx << ","
        << cy << " " << rx << "x" << ry;
    ASSERT_TRUE(wide.GuardsIntact()) << "seed " << seed;
  }
}

TEST_F(Ellipses, CircleRowsInsideAndAcrossTheTopEdge) {
  Canvas canvas(4, 200, 200);
  RAST_Circle(100, 100, 10, 0xFFFFFF, 0);
  std::set<int> rows;
  for (const Point& p : Keys(canvas)) rows.insert(p.second);
  EXPECT_EQ(*rows.begin(), 91);
  EXPECT_EQ(*rows.rbegin(), 108);
  // The widest rows (99 and 100) have w = W(1, 10, 10); no row uses W(0).
  const int w = int(RefHalfWidth(1, 10, 10));
  EXPECT_EQ(canvas.Raw(100 - w, 99), 0xFFFFFFu);
  EXPECT_EQ(canvas.Raw(100 + w - 1, 100), 0xFFFFFFu);
  EXPECT_EQ(canvas.Raw(100 - w - 1, 99), 0u);
  EXPECT_EQ(canvas.Raw(100 + w, 100), 0u);
  canvas.Clear();
  RAST_SetBufferViewPort(0, 95, 200, 200);
  RAST_Circle(100, 100, 10, 0xFFFFFF, 0);
  rows.clear();
  for (const Point& p : Keys(canvas)) rows.insert(p.second);
  EXPECT_EQ(*rows.begin(), 95);
  EXPECT_EQ(*rows.rbegin(), 109);
}

TEST_F(Ellipses, FlagsAndInks) {
  Canvas canvas(4, 64, 48);
  RAST_Ellipse(30, 20, 8, 6, 0x010101, 0);
  const auto copy0 = canvas.Changed();
  canvas.Clear();
  RAST_Ellipse(30, 20, 8, 6, 0x010101, 2);
  EXPECT_EQ(canvas.Changed(), copy0);
  RAST_Ellipse(30, 20, 8, 6, 0x010101, 64);  // adds over the copy
  for (const auto& [p, v] : canvas.Changed()) EXPECT_EQ(v, 0x020202u);
  canvas.Clear();
  for (int r : {0, -3}) RAST_Circle(30, 20, r, 0xFFFFFF, 0), RAST_Circle(30, 20, r, 0xFFFFFF, 1);
  RAST_FilledEllipse(30, 20, 8, 1, -1, 2);  // one row of half-height draws nothing
  EXPECT_TRUE(canvas.Changed().empty());
}

// Outlines counted in the add ink with value 1 (class 0 and class 1 both go
// point by point), and solid: the same pixels.
TEST_F(Ellipses, OutlinesListEachPointAsOftenAsTheRule) {
  for (const Shape& s : kShapes) {
    if (s.rx <= 0 || s.ry <= 0) continue;
    for (bool circle : {false, true}) {
      const int ry = circle ? s.rx : s.ry;
      Canvas canvas(4, 64, 48);
      RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
      if (circle)
        RAST_Circle(s.cx, s.cy, s.rx, 1, 1 | 64);
      else
        RAST_Ellipse(s.cx, s.cy, s.rx, ry, 1, 1 | 64);
      const auto want = RefOutline(s.cx, s.cy, s.rx, ry, kView);
      EXPECT_EQ(Counts(canvas), want) << s.cx << "," << s.cy << " " << s.rx << "x" << ry;
      for (int format : kFormats) {
        Canvas solid(format, 64, 48);
        RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
        if (circle)
          RAST_OpenCircle(s.cx, s.cy, s.rx, 0xFFFFFF, 1);
        else
          RAST_OpenEllipse(s.cx, s.cy, s.rx, ry, 0xFFFFFF, 0);
        std::set<Point> keys;
        for (const auto& [p, n] : want) keys.insert(p);
        EXPECT_EQ(Keys(solid), keys) << "format " << format;
        EXPECT_TRUE(solid.GuardsIntact());
      }
    }
  }
}

TEST_F(Ellipses, OutlineCases) {
  Canvas canvas(4, 64, 48);
  RAST_OpenCircle(20, 20, 1, 1, 64);  // radius 1: every point at the centre
  EXPECT_EQ(Counts(canvas), (std::map<Point, int>{{{20, 20}, 8}}));
  canvas.Clear(0x123456);
  RAST_OpenEllipse(30, 24, 9, 6, 0xFFFFFF, 1024);  // XOR: axis ends are written twice
  for (const Point& p : {Point{21, 24}, Point{39, 24}, Point{30, 18}, Point{30, 30}})
    EXPECT_EQ(canvas.Raw(p.first, p.second), 0x123456u);
  // An ink outline crossing the viewport is clipped point by point.
  Canvas part(4, 64, 48);
  RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
  RAST_OpenEllipse(10, 10, 20, 15, 1, 64);
  for (const auto& [p, v] : part.Changed())
    EXPECT_TRUE(p.first >= kView.left && p.first < kView.right && p.second >= kView.top &&
                p.second < kView.bottom);
  EXPECT_FALSE(part.Changed().empty());
  // OpenEllipseFX with noClip writes outside the viewport too.
  Canvas fx(4, 64, 48);
  RAST_SetBufferViewPort(30, 30, 31, 31);
  RAST_OpenEllipseFX(20, 20, 6, 4, 1, 64, 1);
  EXPECT_EQ(Counts(fx), RefOutline(20, 20, 6, 4, {0, 0, 64, 48}));
}

TEST_F(Ellipses, AlphaOutlineBlendsLikeASinglePixel) {
  // Mode 16 on format 1 blends at alpha 10 whether or not the circle crosses the edge.
  RAST_SetInkAlpha(10);
  for (const ovr::Viewport& v : {ovr::Viewport{0, 0, 64, 48}, ovr::Viewport{0, 0, 30, 48}}) {
    Canvas a(1, 64, 48), b(1, 64, 48);
    a.Bind();
    RAST_SetBufferViewPort(v.left, v.top, v.right, v.bottom);
    RAST_OpenCircle(30, 24, 9, 0xFFFFFF, 16);
    b.Bind();
    for (const auto& [p, n] : RefOutline(30, 24, 9, 9, v))
      for (int k = 0; k < n; ++k) RAST_DrawPixel(p.first, p.second, 0xFFFF, 16);
    EXPECT_EQ(a.Memory(), b.Memory());
    EXPECT_FALSE(a.Changed().empty());
  }
}

// A centre that puts the right end of an ellipse of half-width 1000100000
// at column 30 (the table tops out at 16383 / 16384 of the half-axis).
constexpr int kSideCx = int(30 - ((int64_t{1000100000} * 16383) >> 14));

TEST_F(Ellipses, HugeRadiiDrawTheirVisiblePart) {
  struct Case {
    int cx, cy, rx, ry;
  };
  const Case cases[] = {
      {kSideCx, 24, 1000100000, INT_MAX},            // the side of a huge ellipse
      {32, INT_MAX / 2 + 30, INT_MAX, INT_MAX / 2},  // the top: flat for ry / 16384 rows
      {INT_MIN / 2, 24, INT_MAX / 2 + 40, 20},       // the right end of a wide one
      {32, 24, INT_MAX, INT_MAX},                    // covers the whole viewport
      {-2000000000, -2000000000, 2000000000, 2000000000},
  };
  for (const Case& c : cases) {
    Canvas fill(4, 64, 48);
    RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
    RAST_Ellipse(c.cx, c.cy, c.rx, c.ry, 0xFFFFFF, 0);
    EXPECT_EQ(Keys(fill), Cover(RefClippedFill(c.cx, c.cy, c.rx, c.ry, kView)))
        << c.cx << "," << c.cy;
    Canvas outline(4, 64, 48);
    RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
    RAST_Ellipse(c.cx, c.cy, c.rx, c.ry, 1, 1 | 64);
    EXPECT_EQ(Counts(outline), RefOutline(c.cx, c.cy, c.rx, c.ry, kView));
    Canvas solid(4, 64, 48);
    RAST_SetBufferViewPort(kView.left, kView.top, kView.right, kView.bottom);
    RAST_Ellipse(c.cx, c.cy, c.rx, c.ry, 1, 1);
    EXPECT_EQ(Keys(solid), Keys(outline));
  }
  EXPECT_GT(Cover(RefClippedFill(kSideCx, 24, 1000100000, INT_MAX, kView)).size(), 100u);
}

TEST_F(Ellipses, UnclippedFillTallerThanOneBatch) {
  // 2 x 700 - 1 spans in one call.
  Canvas canvas(4, 40, 1500);
  RAST_FilledEllipseNC(20, 720, 18, 700, 0xFFFFFF, 0);
  EXPECT_EQ(Keys(canvas), Cover(RefFillNC(20, 720, 18, 700)));
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST(CircleTableTest, TableHoldsTheExactFloors) {
  RAST_Init_Lib();
  for (int64_t k = 0; k < 16384; ++k) ASSERT_EQ(ovr::CircleTable[k], TableEntry(k)) << k;
  EXPECT_EQ(TableEntry(0), 16383);
  for (int64_t a : {1, 2, 10, 16384}) EXPECT_EQ(RefHalfWidth(0, 7, a), a - 1);
}

}  // namespace
}  // namespace prims_test
