// Flat and Gouraud polygons: fill convention, vertex order and winding, the
// ink rule, formats, Gouraud colours at clipped ends, and the calls that must
// draw nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/core/span_fill.h"
#include "rast/poly/poly.h"
#include "rast/poly/vertex_buffer.h"
#include "tests/rast_poly/poly_model.h"

namespace {

using poly_test::Canvas;
using poly_test::PixelOf;

class PolyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RAST_Init_Lib();
    RAST_SetInkAlpha(255);
  }
};

// Draws a flat polygon of the listed vertices through the entry point of its
// size (3: RAST_Tri, 4: RAST_Quad, others: DrawFlatPoly).
void DrawFlat(const std::vector<int32_t>& xy, uint32_t colour, int32_t mode) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  if (n == 3) return RAST_Tri(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], colour, mode);
  if (n == 4)
    return RAST_Quad(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7], colour, mode);
  for (int32_t i = 0; i < n; ++i) {
    ovr::gVertexBuffer.x[i] = xy[size_t(2 * i)];
    ovr::gVertexBuffer.y[i] = xy[size_t(2 * i + 1)];
  }
  ovr::DrawFlatPoly(n, colour, mode);
}

// The vertex list rotated by r places and, when `reverse`, walked backwards.
std::vector<int32_t> Reordered(const std::vector<int32_t>& xy, int32_t r, bool reverse) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  std::vector<int32_t> out;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = reverse ? ((r - i) % n + n) % n : (r + i) % n;
    out.push_back(xy[size_t(2 * k)]);
    out.push_back(xy[size_t(2 * k + 1)]);
  }
  return out;
}

struct CoverageCase {
  const char* name;
  std::vector<int32_t> xy;
  std::function<bool(int32_t, int32_t)> covers;  // the pixels the rule fills
};

// Polygons whose edges fall on whole columns at every row, in every vertex
// order and both windings, on every format: exactly the expected pixels get
// the colour in the destination's format, nothing else changes.
TEST_F(PolyTest, FlatCoverageIsTheFillConventionInEveryOrderAndFormat) {
  const std::vector<CoverageCase> cases = {
      {"square",
       {10, 10, 20, 10, 20, 20, 10, 20},
       [](int32_t x, int32_t y) { return x >= 10 && x < 20 && y >= 10 && y < 20; }},
      {"right triangle",
       {0, 0, 8, 0, 0, 8},
       [](int32_t x, int32_t y) { return y >= 0 && y < 8 && x >= 0 && x < 8 - y; }},
      {"apex on top",
       {8, 2, 14, 8, 2, 8},
       [](int32_t x, int32_t y) { return y >= 2 && y < 8 && x >= 10 - y && x < 6 + y; }},
      // The first three vertices are collinear in some orders: the winding of
      // the whole outline still finds the left edge.
      {"collinear start",
       {0, 0, 5, 5, 10, 10, 0, 10},
       [](int32_t x, int32_t y) { return y >= 0 && y < 10 && x >= 0 && x < y; }},
      {"octagon",
       {2, 0, 6, 0, 8, 2, 8, 6, 6, 8, 2, 8, 0, 6, 0, 2},
       [](int32_t x, int32_t y) {
         const int32_t l = std::max({0, 2 - y, y - 6}), r = std::min({8, 6 + y, 14 - y});
         return y >= 0 && y < 8 && x >= l && x < r;
       }},
      {"one row", {3, 4, 9, 4, 6, 4}, [](int32_t, int32_t) { return false; }},
      {"one line", {0, 0, 10, 10, 5, 5}, [](int32_t, int32_t) { return false; }},
      {"two vertices", {0, 0, 10, 10}, [](int32_t, int32_t) { return false; }},
  };
  const uint32_t colour = 0xC0123456;  // the alpha byte must survive on 32-bit targets
  for (int32_t format = 1; format <= 5; ++format) {
    const uint32_t expected = PixelOf(colour, format);
    for (const CoverageCase& c : cases) {
      const int32_t n = static_cast<int32_t>(c.xy.size() / 2);
      for (int32_t r = 0; r < n; ++r)
        for (bool reverse : {false, true}) {
          Canvas canvas(24, 24, format);
          canvas.Bind();
          DrawFlat(Reordered(c.xy, r, reverse), colour, 0);
          for (int32_t y = -canvas.border; y < canvas.h + canvas.border; ++y)
            for (int32_t x = -canvas.border; x < canvas.w + canvas.border; ++x)
              ASSERT_EQ(canvas.Get(x, y), c.covers(x, y) ? expected : 0u)
                  << c.name << " format " << format << " rotation " << r
                  << (reverse ? " reversed" : "") << " at (" << x << ", " << y << ")";
        }
    }
  }
}

// drawMode passes only its bits 4 to 15 as the ink, 2 when they are zero:
// a polygon draws what the span fillers draw over the same rows in that ink.
TEST_F(PolyTest, DrawModeSelectsTheInk) {
  struct InkCase {
    int32_t drawMode, ink;
  };
  const InkCase cases[] = {{0, 2},       {1, 2},          {0xF, 2},      {0x10, 16},
                           {0x1F, 16},   {0x20, 32},      {0x40, 64},    {0x10040, 64},
                           {0x80, 128},  {0x400, 1024},   {0x800, 2048}, {0x1000, 4096},
                           {0x30, 0x30}, {0x8000, 0x8000}};
  RAST_SetInkAlpha(100);
  for (const InkCase& c : cases)
    for (bool gouraud : {false, true}) {
      Canvas got(16, 8, 4, 2, 0x5A), want(16, 8, 4, 2, 0x5A);
      want.Bind();
      std::vector<ovr::SpanRecord> spans;
      for (int32_t y = 2; y < 6; ++y) spans.push_back({y, 3, 0x102030, 0, 0, 12, 0xF0E0D0, 0, 0});
      if (gouraud)
        ovr::FillGouraudSpans(spans.data(), 4, 0, c.ink);
      else
        ovr::FillSpans(spans.data(), 4, 0x00A0B0C0, c.ink);
      got.Bind();
      if (gouraud)
        RAST_QuadG(3, 2, 0x102030, 12, 2, 0xF0E0D0, 12, 6, 0xF0E0D0, 3, 6, 0x102030, c.drawMode);
      else
        RAST_Quad(3, 2, 12, 2, 12, 6, 3, 6, 0x00A0B0C0, c.drawMode);
      EXPECT_EQ(poly_test::FirstDifference(got, want), "")
          << "drawMode 0x" << std::hex << c.drawMode << (gouraud ? " Gouraud" : " flat");
    }
}

// Gouraud spans carry the edges' colours; with horizontal clipping the ends
// move to the colour interpolated at the viewport's bounds, so a clipped
// polygon shows the same pixels as the unclipped one where the steps divide
// evenly.
TEST_F(PolyTest, GouraudColoursFollowTheEdgesAndTheClippedBounds) {
  // Left column 0x000000 and 0x400000, right column 0x0000FF and 0x4000FF,
  // over 8 columns and 4 rows: every channel step divides evenly.
  auto draw = [] { RAST_QuadG(0, 0, 0x000000, 8, 0, 0x0000FF, 8, 4, 0x4000FF, 0, 4, 0x400000, 0); };
  for (int32_t format : {1, 4}) {
    Canvas full(8, 4, format);
    full.Bind();
    draw();
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const uint32_t red = static_cast<uint32_t>((0x40 * 65536 / 4 * y) >> 16);
        const uint32_t blue = static_cast<uint32_t>((x * (0xFF * 65536 / 8)) >> 16);
        ASSERT_EQ(full.Get(x, y), PixelOf(red << 16 | blue, format))
            << "format " << format << " (" << x << ", " << y << ")";
      }
    for (auto [vl, vr] : {std::pair{3, 8}, std::pair{0, 6}, std::pair{3, 6}, std::pair{1, 2}}) {
      Canvas clipped(8, 4, format);
      clipped.Bind(vl, 0, vr, 4);
      draw();
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = -1; x <= 8; ++x)
          ASSERT_EQ(clipped.Get(x, y), x >= vl && x < vr ? full.Get(x, y) : 0u)
              << "format " << format << " viewport columns " << vl << ".." << vr << " at (" << x
              << ", " << y << ")";
    }
  }
}

// A polygon that starts above the viewport shows exactly the rows the
// unclipped polygon has there: the hidden rows are advanced as if walked.
TEST_F(PolyTest, RowsAboveTheViewportAdvanceTheEdgesExactly) {
  const std::vector<int32_t> xy = {5, 3, 29, 51, 17, 70, 1, 59};
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  // Tops inside the first segments, on a vertex row, and past several vertices.
  for (int32_t top : {4, 20, 50, 51, 52, 59, 60, 69}) {
    Canvas full(32, 72, 4), clipped(32, 72, 4);
    for (Canvas* c : {&full, &clipped}) {
      c->Bind(0, c == &full ? 0 : top, 32, 72);
      RAST_QuadG(xy[0], xy[1], colours[0], xy[2], xy[3], colours[1], xy[4], xy[5], colours[2],
                 xy[6], xy[7], colours[3], 0);
    }
    for (int32_t y = 0; y < 72; ++y)
      for (int32_t x = 0; x < 32; ++x)
        ASSERT_EQ(clipped.Get(x, y), y >= top ? full.Get(x, y) : 0u)
            << "viewport top " << top << " at (" << x << ", " << y << ")";
  }
}

// Calls that must leave every pixel alone: vertex counts outside 2..8, a
// polygon outside the viewport, no pixel format, an ink that draws nothing,
// and the Gouraud filler's non-Gouraud inks.
TEST_F(PolyTest, NothingIsDrawnForRejectedCalls) {
  struct Case {
    const char* name;
    int32_t format;
    std::function<void()> draw;
  };
  auto loadSquare = [] {
    const int32_t x[8] = {2, 10, 10, 2, 2, 10, 10, 2}, y[8] = {2, 2, 10, 10, 2, 2, 10, 10};
    for (int i = 0; i < 8; ++i) {
      ovr::gVertexBuffer.x[i] = x[i];
      ovr::gVertexBuffer.y[i] = y[i];
      ovr::gVertexBuffer.colour[i] = 0xFFFFFF;
    }
  };
  const std::vector<Case> cases = {
      {"flat n = -1", 4,
       [&] {
         loadSquare();
         ovr::DrawFlatPoly(-1, 0xFFFFFF, 0);
       }},
      {"flat n = 0", 4,
       [&] {
         loadSquare();
         ovr::DrawFlatPoly(0, 0xFFFFFF, 0);
       }},
      {"flat n = 1", 4,
       [&] {
         loadSquare();
         ovr::DrawFlatPoly(1, 0xFFFFFF, 0);
       }},
      {"flat n = 9", 4,
       [&] {
         loadSquare();
         ovr::DrawFlatPoly(9, 0xFFFFFF, 0);
       }},
      {"Gouraud n = 1", 4,
       [&] {
         loadSquare();
         RAST_DrawGouraudPoly(1, 0);
       }},
      {"Gouraud n = 9", 4,
       [&] {
         loadSquare();
         RAST_DrawGouraudPoly(9, 0);
       }},
      {"Gouraud n = 1 << 30", 4,
       [&] {
         loadSquare();
         RAST_DrawGouraudPoly(1 << 30, 0);
       }},
      {"left of the viewport", 4, [] { RAST_Quad(-9, 0, -1, 0, -1, 9, -9, 9, 0xFFFFFF, 0); }},
      {"ends at the viewport's left", 4, [] { RAST_Tri(-9, 0, -1, 0, -1, 9, 0xFFFFFF, 0); }},
      {"starts at the viewport's right", 4, [] { RAST_Tri(16, 0, 20, 0, 20, 9, 0xFFFFFF, 0); }},
      {"above the viewport", 4, [] { RAST_Tri(0, -9, 9, -9, 9, 0, 0xFFFFFF, 0); }},
      {"below the viewport", 4, [] { RAST_Tri(0, 12, 9, 12, 9, 20, 0xFFFFFF, 0); }},
      {"format 0", 0, [] { RAST_Quad(2, 2, 10, 2, 10, 10, 2, 10, 0xFFFFFF, 0); }},
      {"format 6", 6, [] { RAST_Quad(2, 2, 10, 2, 10, 10, 2, 10, 0xFFFFFF, 0); }},
      {"ink 48", 4, [] { RAST_Quad(2, 2, 10, 2, 10, 10, 2, 10, 0xFFFFFF, 0x30); }},
      {"Gouraud in ink 16", 4,
       [] { RAST_TriG(2, 2, 0xFFFFFF, 10, 2, 0xFFFFFF, 10, 10, 0xFFFFFF, 0x10); }},
      {"Gouraud in ink 1024", 4,
       [] { RAST_TriG(2, 2, 0xFFFFFF, 10, 2, 0xFFFFFF, 10, 10, 0xFFFFFF, 0x400); }},
  };
  for (const Case& c : cases) {
    Canvas canvas(16, 12, 4);
    RAST_SetBuffer(canvas.Origin(), canvas.pitch, c.format);
    RAST_SetBufferViewPort(0, 0, 16, 12);
    c.draw();
    EXPECT_EQ(poly_test::FirstDifference(canvas, Canvas(16, 12, 4)), "") << c.name;
  }
}

// The entry points fill the vertex buffer as the following textured polygons
// and the scene replay read it: X, Y and colour arrays, 32 bytes apart.
TEST_F(PolyTest, EntryPointsFillTheVertexBuffer) {
  EXPECT_EQ(RAST_GetVertexBufferModulo(), 32);
  EXPECT_EQ(
      reinterpret_cast<char*>(ovr::gVertexBuffer.y) - reinterpret_cast<char*>(ovr::gVertexBuffer.x),
      RAST_GetVertexBufferModulo());
  Canvas canvas(8, 8, 4);
  canvas.Bind();
  for (int i = 0; i < 8; ++i) ovr::gVertexBuffer.colour[i] = 0x77;
  RAST_Tri(1, 2, 3, 4, 5, 6, 0xFF, 0);
  EXPECT_EQ(std::vector<int32_t>(ovr::gVertexBuffer.x, ovr::gVertexBuffer.x + 3),
            (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(std::vector<int32_t>(ovr::gVertexBuffer.y, ovr::gVertexBuffer.y + 3),
            (std::vector<int32_t>{2, 4, 6}));
  EXPECT_EQ(ovr::gVertexBuffer.colour[0], 0x77) << "flat polygons leave the colours alone";

  RAST_QuadG(1, 1, 0x10, 7, 1, 0x20, 7, 7, 0x30, 1, 7, 0x40, 0);
  EXPECT_EQ(std::vector<int32_t>(ovr::gVertexBuffer.colour, ovr::gVertexBuffer.colour + 5),
            (std::vector<int32_t>{0x10, 0x20, 0x30, 0x40, 0x77}));

  const Canvas before = canvas;
  RAST_QuadSetGouraud(0xA, 0xB, 0xC, 0xD);
  EXPECT_EQ(std::vector<int32_t>(ovr::gVertexBuffer.colour, ovr::gVertexBuffer.colour + 5),
            (std::vector<int32_t>{0xA, 0xB, 0xC, 0xD, 0x77}));
  EXPECT_EQ(std::vector<int32_t>(ovr::gVertexBuffer.x, ovr::gVertexBuffer.x + 4),
            (std::vector<int32_t>{1, 7, 7, 1}));
  EXPECT_EQ(poly_test::FirstDifference(canvas, before), "") << "RAST_QuadSetGouraud draws nothing";
}

}  // namespace
