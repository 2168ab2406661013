// Seeded random checks of the polygon rasteriser: hundreds of polygons
// against the plain model, shared-edge triangles in the XOR ink, and
// outlines far beyond the 16-bit coordinate range. A failure names its seed
// and case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/poly/poly.h"
#include "rast/poly/vertex_buffer.h"
#include "tests/rast_poly/poly_model.h"

namespace {

using poly_test::Canvas;
using poly_test::ModelPoly;

constexpr uint32_t kSeeds[] = {1, 0x5EED, 20240611, 0xC0FFEE};

class PolyRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RAST_Init_Lib();
    RAST_SetInkAlpha(255);
  }
};

// A coordinate in lo..hi, snapped to a coarse grid now and then so that
// vertices share rows and columns and outlines degenerate.
int32_t Coordinate(std::mt19937& rng, int32_t lo, int32_t hi) {
  int32_t v = std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  if (rng() % 4 == 0) v -= ((v % 8) + 8) % 8;
  return v;
}

// Random flat and Gouraud polygons of 2 to 8 vertices, partly outside every
// viewport edge, in formats 1 and 4 and the copy and XOR inks: each one
// draws exactly what the model gives, and nothing outside the viewport.
TEST_F(PolyRandomTest, PolygonsMatchThePlainModel) {
  constexpr int32_t kW = 48, kH = 40;
  for (uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t format = rng() % 2 ? 4 : 1;
      const bool gouraud = rng() % 2;
      const bool xorInk = !gouraud && rng() % 3 == 0;
      ovr::Viewport view{static_cast<int32_t>(rng() % 9), static_cast<int32_t>(rng() % 9),
                         kW - static_cast<int32_t>(rng() % 9),
                         kH - static_cast<int32_t>(rng() % 9)};
      const int32_t pick = rng() % 8;
      const int32_t n = pick < 3 ? 3 : (pick < 6 ? 4 : 2 + static_cast<int32_t>(rng() % 7));
      ModelPoly p;
      for (int32_t k = 0; k < n; ++k) {
        p.x.push_back(Coordinate(rng, -24, kW + 24));
        p.y.push_back(Coordinate(rng, -24, kH + 24));
        p.colour.push_back(static_cast<int32_t>(rng()));
        if (k > 0 && rng() % 10 == 0) p.x[k] = p.x[k - 1], p.y[k] = p.y[k - 1];
      }
      const uint32_t colour = static_cast<uint32_t>(rng());

      Canvas got(kW, kH, format, 4, 0x33), want(kW, kH, format, 4, 0x33);
      got.Bind(view.left, view.top, view.right, view.bottom);
      poly_test::LoadVertices(p);
      if (gouraud)
        RAST_DrawGouraudPoly(n, 0);
      else
        ovr::DrawFlatPoly(n, colour, xorInk ? 0x400 : 0);
      const uint32_t flatPixel = poly_test::PixelOf(colour, format);
      poly_test::RenderModel(want, poly_test::ModelSpans(p, view), gouraud, flatPixel, xorInk);

      const std::string diff = poly_test::FirstDifference(got, want);
      if (!diff.empty()) {
        std::string verts;
        for (int32_t k = 0; k < n; ++k)
          verts += " (" + std::to_string(p.x[k]) + ", " + std::to_string(p.y[k]) + ")";
        FAIL() << "seed " << seed << " case " << i << (gouraud ? " Gouraud" : " flat") << " format "
               << format << " viewport " << view.left << "," << view.top << "," << view.right << ","
               << view.bottom << " vertices" << verts << ": " << diff;
      }
    }
  }
}

// Two triangles sharing an edge, drawn in XOR inside the viewport, cover
// each pixel of their union exactly once, and their union is what the quad
// of their four vertices covers: no gap and no double-drawn pixel.
TEST_F(PolyRandomTest, TrianglesSharingAnEdgeCoverTheirUnionOnce) {
  constexpr int32_t kW = 64, kH = 64;
  auto side = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    int32_t tried = 0;
    for (int32_t i = 0; tried < 300 && i < 5000; ++i) {
      int32_t v[8];
      for (int32_t k = 0; k < 8; ++k) v[k] = Coordinate(rng, 0, (k % 2 ? kH : kW) - 1);
      const int32_t ax = v[0], ay = v[1], bx = v[2], by = v[3], cx = v[4], cy = v[5], dx = v[6],
                    dy = v[7];
      const int64_t sc = side(ax, ay, bx, by, cx, cy), sd = side(ax, ay, bx, by, dx, dy);
      if (sc == 0 || sd == 0 || (sc > 0) == (sd > 0)) continue;
      ++tried;
      Canvas first(kW, kH, 4), second(kW, kH, 4), both(kW, kH, 4), quad(kW, kH, 4);
      first.Bind();
      RAST_Tri(ax, ay, bx, by, cx, cy, 0xFFFFFF, 0);
      second.Bind();
      RAST_Tri(bx, by, ax, ay, dx, dy, 0xFFFFFF, 0);
      both.Bind();
      RAST_Tri(ax, ay, bx, by, cx, cy, 0xFFFFFF, 0x400);
      RAST_Tri(bx, by, ax, ay, dx, dy, 0xFFFFFF, 0x400);
      // a, c, b, d is convex when each vertex turns the same way
      const int64_t t0 = side(ax, ay, cx, cy, bx, by), t1 = side(cx, cy, bx, by, dx, dy),
                    t2 = side(bx, by, dx, dy, ax, ay), t3 = side(dx, dy, ax, ay, cx, cy);
      const bool convex =
          (t0 > 0 && t1 > 0 && t2 > 0 && t3 > 0) || (t0 < 0 && t1 < 0 && t2 < 0 && t3 < 0);
      if (convex) {
        quad.Bind();
        RAST_Quad(ax, ay, cx, cy, bx, by, dx, dy, 0xFFFFFF, 0);
      }
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const bool inFirst = first.Get(x, y) != 0, inSecond = second.Get(x, y) != 0;
          ASSERT_FALSE(inFirst && inSecond) << "seed " << seed << " case " << i << ": pixel (" << x
                                            << ", " << y << ") drawn by both triangles";
          ASSERT_EQ(both.Get(x, y) != 0, inFirst || inSecond)
              << "seed " << seed << " case " << i << " at (" << x << ", " << y << ")";
          if (convex) {
            ASSERT_EQ(quad.Get(x, y) != 0, inFirst || inSecond)
                << "seed " << seed << " case " << i << ": quad and triangles differ at (" << x
                << ", " << y << ")";
          }
        }
    }
    EXPECT_GE(tried, 300) << "seed " << seed;
  }
}

// The exact row interval [xmin, xmax] of a convex outline at integer row y.
bool ExactRow(const std::vector<int64_t>& x, const std::vector<int64_t>& y, int64_t row,
              long double* xmin, long double* xmax) {
  bool any = false;
  const size_t n = x.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    if (y[i] == y[j] || row < std::min(y[i], y[j]) || row > std::max(y[i], y[j])) continue;
    const long double at =
        x[i] + static_cast<long double>(x[j] - x[i]) * (row - y[i]) / (y[j] - y[i]);
    *xmin = any ? std::min(*xmin, at) : at;
    *xmax = any ? std::max(*xmax, at) : at;
    any = true;
  }
  return any;
}

// Triangles and quads with vertices far beyond -32768..32767 draw their
// visible part: each row is one run within a pixel of the exact outline,
// clipped to the viewport, and nothing lands outside the viewport.
TEST_F(PolyRandomTest, WideCoordinatesDrawTheirVisiblePart) {
  constexpr int32_t kW = 48, kH = 40;
  const ovr::Viewport view{4, 4, 44, 36};
  const int32_t kRanges[] = {40000, 1000000, 2000000000};
  for (uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < 300; ++i) {
      const int32_t range = kRanges[i % 3];
      const int32_t n = 3 + static_cast<int32_t>(rng() % 2);
      // One vertex near the viewport, the others anywhere in +-range.
      poly_test::VertexValues<int64_t> x, y;
      for (int32_t k = 0; k < n; ++k) {
        const bool near = k == static_cast<int32_t>(i % n);
        x.push_back(near ? Coordinate(rng, -10, kW + 10)
                         : std::uniform_int_distribution<int32_t>(-range, range)(rng));
        y.push_back(near ? Coordinate(rng, -10, kH + 10)
                         : std::uniform_int_distribution<int32_t>(-range, range)(rng));
      }
      if (n == 4) {  // keep quads convex: order the vertices around their centre
        long double cx = 0, cy = 0;
        for (int32_t k = 0; k < 4; ++k) cx += x[k] / 4.0L, cy += y[k] / 4.0L;
        std::vector<int32_t> order = {0, 1, 2, 3};
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
          return std::atan2(static_cast<double>(y[a] - cy), static_cast<double>(x[a] - cx)) <
                 std::atan2(static_cast<double>(y[b] - cy), static_cast<double>(x[b] - cx));
        });
        poly_test::VertexValues<int64_t> ox, oy;
        for (int32_t k : order) ox.push_back(x[k]), oy.push_back(y[k]);
        x = ox, y = oy;
        bool convex = true;
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t a = k, b = (k + 1) % 4, c = (k + 2) % 4;
          const long double turn = static_cast<long double>(x[b] - x[a]) * (y[c] - y[a]) -
                                   static_cast<long double>(y[b] - y[a]) * (x[c] - x[a]);
          convex = convex && turn > 0;
        }
        if (!convex) continue;
      }
      Canvas canvas(kW, kH, 4);
      canvas.Bind(view.left, view.top, view.right, view.bottom);
      for (int32_t k = 0; k < n; ++k) {
        ovr::gVertexBuffer.x[k] = static_cast<int32_t>(x[k]);
        ovr::gVertexBuffer.y[k] = static_cast<int32_t>(y[k]);
      }
      ovr::DrawFlatPoly(n, 0xFFFFFF, 0);

      const std::string where = "seed " + std::to_string(seed) + " case " + std::to_string(i);
      for (int32_t row = -canvas.border; row < kH + canvas.border; ++row) {
        int32_t first = -1, last = -1, runs = 0;
        for (int32_t col = -canvas.border; col < kW + canvas.border; ++col) {
          if (canvas.Get(col, row) == 0) continue;
          ASSERT_TRUE(col >= view.left && col < view.right && row >= view.top && row < view.bottom)
              << where << ": pixel (" << col << ", " << row << ") outside the viewport";
          if (last != col - 1) ++runs;
          if (first < 0) first = col;
          last = col;
        }
        ASSERT_LE(runs, 1) << where << " row " << row;
        long double xmin, xmax;
        const int64_t bottom = *std::max_element(y.begin(), y.end());  // rows end above it
        if (row < view.top || row >= view.bottom || row >= bottom ||
            !ExactRow(x, y, row, &xmin, &xmax))
          continue;
        const long double l = std::max<long double>(view.left, std::floor(xmin));
        const long double r = std::min<long double>(view.right, std::floor(xmax));
        if (r - l < 3) continue;  // slivers may round either way
        ASSERT_EQ(runs, 1) << where << " row " << row << " expected " << static_cast<double>(l)
                           << ".." << static_cast<double>(r);
        EXPECT_LE(std::fabs(static_cast<double>(first - l)), 1.0) << where << " row " << row;
        EXPECT_LE(std::fabs(static_cast<double>(last + 1 - r)), 1.0) << where << " row " << row;
      }
    }
  }
}

}  // namespace
