// The line command's clipper on its own: a table of segments against a
// 320 x 200 viewport, and seeded random segments whose results must lie
// inside the bounds and on the segment.
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "vm/gfx/line_clip.h"

namespace {

using ovm::gfx::ClipLine;
using ovm::gfx::ClippedLine;
using ovm::gfx::ClipRect;
using ovm::gfx::LineClip;

constexpr ClipRect kView{0, 0, 319, 199};  // the pixels of a 320 x 200 viewport
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Case {
  const char* what;
  float x1, y1, x2, y2;
  LineClip result;
  int32_t ex1, ey1, ex2, ey2;
};

constexpr Case kCases[] = {
    {"across the viewport", -10, 50, 400, 50, LineClip::kClipped, 0, 50, 319, 50},
    {"inside, truncated", 3.7f, 4.2f, 10.9f, 4.2f, LineClip::kUnclipped, 3, 4, 10, 4},
    {"inside, a single point", 5, 5, 5, 5, LineClip::kUnclipped, 5, 5, 5, 5},
    {"both ends above", 10, -5, 100, -1, LineClip::kRejected, 0, 0, 0, 0},
    {"both ends left on one column", -5.5f, 10, -5.5f, 20, LineClip::kRejected, 0, 0, 0, 0},
    {"both ends below and right", 400, 300, 330, 250, LineClip::kRejected, 0, 0, 0, 0},
    {"one end above", 100, 100, 100, -50, LineClip::kClipped, 100, 100, 100, 0},
    {"one end left, crossing rounded down", 10, 10.5f, -10, 20.5f, LineClip::kClipped, 10, 10, 0,
     15},
    // Outcode right and below: the right edge misses below row 199, the
    // bottom edge takes it.
    {"one end past the corner", 300, 190, 340, 210, LineClip::kClipped, 300, 190, 318, 199},
    {"top to bottom", 50, -10, 50, 300, LineClip::kClipped, 50, 0, 50, 199},
    {"right to top", 330, 100, 310, -10, LineClip::kClipped, 319, 39, 311, 0},
    // The right edge stops one row short when both ends are outside: on the
    // bottom row only the left end finds an edge, and both ends become its
    // hit point, one pixel.
    {"bottom row, right to left", 330, 199, -10, 199, LineClip::kClipped, 0, 199, 0, 199},
    {"bottom row, left to right", -10, 199, 330, 199, LineClip::kClipped, 0, 199, 0, 199},
    {"the row above it", 330, 198, -10, 198, LineClip::kClipped, 319, 198, 0, 198},
    // With one end inside the right edge has its full span.
    {"bottom row from inside", 100, 199, 330, 199, LineClip::kClipped, 100, 199, 319, 199},
    {"NaN start inside", kNaN, 10, 20, 20, LineClip::kRejected, 0, 0, 0, 0},
    {"NaN end", 10, 10, 20, kNaN, LineClip::kRejected, 0, 0, 0, 0},
    {"infinite end", 10, 10, kInf, 10, LineClip::kRejected, 0, 0, 0, 0},
    {"infinite start", -kInf, 10, 10, 10, LineClip::kRejected, 0, 0, 0, 0},
    {"huge ends", -3e38f, 100, 3e38f, 100, LineClip::kClipped, 0, 100, 319, 100},
};

TEST(LineClip, Table) {
  for (const Case& c : kCases) {
    const ClippedLine got = ClipLine(c.x1, c.y1, c.x2, c.y2, kView);
    EXPECT_EQ(got.result, c.result) << c.what;
    if (c.result == LineClip::kRejected || got.result != c.result) continue;
    EXPECT_EQ(got.x1, c.ex1) << c.what;
    EXPECT_EQ(got.y1, c.ey1) << c.what;
    EXPECT_EQ(got.x2, c.ex2) << c.what;
    EXPECT_EQ(got.y2, c.ey2) << c.what;
  }
}

TEST(LineClip, EmptyBoundsRejectEverything) {
  EXPECT_EQ(ClipLine(0, 0, 0, 0, ClipRect{0, 0, -1, -1}).result, LineClip::kRejected);
  EXPECT_EQ(ClipLine(-5, 3, 20, 3, ClipRect{0, 0, 10, -1}).result, LineClip::kRejected);
  EXPECT_EQ(ClipLine(3, 3, 3, 3, ClipRect{3, 3, 3, 3}).result, LineClip::kUnclipped);  // one pixel
}

// Distance of (px, py) from the line through a and b (or from a, for a point).
double Distance(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(px - ax, py - ay);
  return std::fabs(dy * (px - ax) - dx * (py - ay)) / len;
}

// Random segments: every result lies inside the bounds and within a pixel of
// the segment; a segment with a point well inside is never rejected; a
// segment with both ends inside is unclipped and truncated.
TEST(LineClip, RandomSegmentsLandInsideAndOnTheSegment) {
  std::mt19937 rng(20261225u);
  std::uniform_real_distribution<float> coord(-300.0f, 500.0f);
  std::uniform_int_distribution<int32_t> edge(0, 60);
  for (int n = 0; n < 50000; ++n) {
    const ClipRect r{edge(rng), edge(rng), 100 + edge(rng), 80 + edge(rng)};
    const float fx1 = coord(rng), fy1 = coord(rng), fx2 = coord(rng), fy2 = coord(rng);
    SCOPED_TRACE(testing::Message() << "case " << n << ": (" << fx1 << ", " << fy1 << ") - (" << fx2
                                    << ", " << fy2 << ")");
    const ClippedLine got = ClipLine(fx1, fy1, fx2, fy2, r);
    const double x1 = static_cast<double>(fx1), y1 = static_cast<double>(fy1);
    const double x2 = static_cast<double>(fx2), y2 = static_cast<double>(fy2);
    auto inside = [&](double x, double y, double margin) {
      return x >= r.left + margin && x <= r.right - margin && y >= r.top + margin &&
             y <= r.bottom - margin;
    };
    bool deepInside = false;
    for (int k = 0; k <= 64 && !deepInside; ++k) {
      const double t = k / 64.0;
      const double px = x1 + t * (x2 - x1), py = y1 + t * (y2 - y1);
      deepInside = inside(px, py, 2.0);
    }
    if (deepInside) {
      ASSERT_NE(got.result, LineClip::kRejected);
    }
    if (got.result == LineClip::kRejected) continue;
    ASSERT_TRUE(inside(got.x1, got.y1, 0) && inside(got.x2, got.y2, 0));
    if (inside(x1, y1, 0) && inside(x2, y2, 0)) {
      ASSERT_EQ(got.result, LineClip::kUnclipped);
      ASSERT_EQ(got.x1, static_cast<int32_t>(x1));
      ASSERT_EQ(got.y2, static_cast<int32_t>(y2));
      continue;
    }
    ASSERT_EQ(got.result, LineClip::kClipped);
    // A rounded-down point is within one pixel on each axis of the segment.
    ASSERT_LE(Distance(x1, y1, x2, y2, got.x1, got.y1), 1.5);
    ASSERT_LE(Distance(x1, y1, x2, y2, got.x2, got.y2), 1.5);
    ASSERT_GE(got.x1, std::floor(std::min(x1, x2)));
    ASSERT_LE(got.x1, std::max(x1, x2));
    ASSERT_GE(got.y2, std::floor(std::min(y1, y2)));
    ASSERT_LE(got.y2, std::max(y1, y2));
  }
}

}  // namespace
