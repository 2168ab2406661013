// Boxes, shade boxes, Gouraud strips and texture strips.
#include <algorithm>
#include <climits>
#include <set>

#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

using Point = std::pair<int, int>;

// Serves both as a box and as a viewport. As a box its corners may come in either order, so the
// tests sort them with min and max; the exclusive bounds hold for fills, while an outline also
// draws on column r and row b.
struct Rect {
  int l, t, r, b;  // right and bottom exclusive
};

// Viewports inside a 24 x 20 canvas, and boxes crossing each edge.
constexpr Rect kView{4, 3, 20, 16};
// Besides plain overlaps, the list holds boxes with no width or no height, boxes that begin
// exactly on the viewport's exclusive right or bottom bound, one with exchanged columns, and one
// whose width does not fit an int.
constexpr Rect kBoxes[] = {
    {10, 10, 20, 20}, {6, 5, 14, 12}, {0, 0, 30, 30},   {-5, 6, 8, 9},
    {15, 1, 25, 7},   {2, 14, 9, 22}, {19, 15, 30, 30}, {5, 5, 5, 9},
    {8, 8, 8, 8},     {20, 5, 25, 9}, {12, 3, 2, 9},    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {9, 16, 12, 18},  {7, 4, 11, 4},
};

// Half-open test: with kView, column 4 is inside and column 20 is not.
bool Inside(const Rect& v, int64_t x, int64_t y) {
  return x >= v.l && x < v.r && y >= v.t && y < v.b;
}

using Boxes = PrimsTest;

// White over black gives the same pixels under the three inks, so one expected set serves them
// all. An empty set is expected for boxes without area or wholly outside the viewport.
TEST_F(Boxes, FilledBoxCoversTheClippedRectangle) {
  for (int format : kFormats)
    for (const Rect& box : kBoxes)
      for (int flags : {2, 2 | 64, 2 | 1024}) {
        Canvas canvas(format, 24, 20);
        RAST_SetBufferViewPort(kView.l, kView.t, kView.r, kView.b);
        RAST_Box(box.l, box.t, box.r, box.b, 0xFFFFFF, flags);
        // Exchanged corners must describe the same box: {12, 3, 2, 9} fills columns 2 to 11, of
        // which the viewport leaves 4 to 11, on rows 3 to 8, so 48 pixels.
        const int64_t l = std::min(box.l, box.r), r = std::max(box.l, box.r);
        const int64_t t = std::min(box.t, box.b), b = std::max(box.t, box.b);
        std::set<Point> want;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 24; ++x)
            if (x >= l && x < r && y >= t && y < b && Inside(kView, x, y)) want.insert({x, y});
        const auto got = canvas.Changed();
        std::set<Point> keys;
        for (const auto& [p, v] : got) {
          keys.insert(p);
          EXPECT_EQ(v, ValueOf(0xFFFFFF, format));  // copy, add and XOR over black agree
        }
        EXPECT_EQ(keys, want) << "format " << format << " flags " << flags << " box " << box.l
                              << "," << box.t << " " << box.r << "," << box.b;
        EXPECT_TRUE(canvas.GuardsIntact());
      }
}

// Bit 2 fills and bit 1 outlines; the higher bits only choose the ink. The same corners give 100
// pixels filled, since row and column 20 are excluded, but 40 outlined, since there they belong to
// the border.
TEST_F(Boxes, FlagsChooseOutlineFillOrNothing) {
  Canvas canvas(4, 32, 32);
  RAST_Box(10, 10, 20, 20, 0xFFFFFF, 2);
  EXPECT_EQ(canvas.Changed().size(), 100u);
  canvas.Clear();
  RAST_Box(10, 10, 20, 20, 0xFFFFFF, 1);
  EXPECT_EQ(canvas.Changed().size(), 40u);  // the 11 x 11 square's border
  EXPECT_EQ(canvas.Raw(20, 20), 0xFFFFFFu);
  canvas.Clear();
  RAST_Box(10, 10, 20, 20, 0xFFFFFF, 3);  // outline wins
  EXPECT_EQ(canvas.Changed().size(), 40u);
  canvas.Clear();
  // Without bit 1 or 2 there is no shape to draw, even when an ink bit is set.
  RAST_Box(10, 10, 20, 20, 0xFFFFFF, 0);
  RAST_Box(10, 10, 20, 20, 0xFFFFFF, 64);
  EXPECT_TRUE(canvas.Changed().empty());
  canvas.Clear(0x010101);
  // A background other than black tells adding from copying: 0x010101 + 0x020202 gives 0x030303,
  // where a copy would leave 0x020202.
  RAST_Box(10, 10, 20, 20, 0x020202, 2 | 64);  // the add ink through the span fill
  EXPECT_EQ(canvas.Raw(15, 15), 0x030303u);
  EXPECT_EQ(canvas.Raw(20, 15), 0x010101u);
}

// The outline counts its writes in the add ink with value 1: every border
// pixel inside the viewport is written, nothing else; unclipped corners are
// written twice, so the XOR ink cancels them.
TEST_F(Boxes, OutlineCoversTheBorderInsideTheViewport) {
  for (const Rect& box : kBoxes) {
    // The loops below run to r and b inclusive, and with INT_MAX as the bound y <= b could never
    // become false.
    if (box.l == INT_MIN) continue;
    Canvas canvas(4, 24, 20);
    RAST_SetBufferViewPort(kView.l, kView.t, kView.r, kView.b);
    RAST_Box(box.l, box.t, box.r, box.b, 1, 1 | 64);
    const int l = std::min(box.l, box.r), r = std::max(box.l, box.r);
    const int t = std::min(box.t, box.b), b = std::max(box.t, box.b);
    std::set<Point> want;
    // Inclusive bounds make boxes without area draw too: {8, 8, 8, 8} is one pixel and {5, 5, 5,
    // 9} a column of five.
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x)
        if ((x == l || x == r || y == t || y == b) && Inside(kView, x, y)) want.insert({x, y});
    std::set<Point> got;
    for (const auto& [p, v] : canvas.Changed()) got.insert(p);
    EXPECT_EQ(got, want) << "box " << l << "," << t << " " << r << "," << b;
    EXPECT_TRUE(canvas.GuardsIntact());
  }
  Canvas canvas(4, 24, 20);
  // The first XOR turns a corner from 0 to 0xFFFFFF and the second turns it back to 0, while (6,
  // 5), next to a corner, is written once and stays white.
  RAST_Box(5, 5, 12, 9, 0xFFFFFF, 1 | 1024);
  for (const Point& p : {Point{5, 5}, Point{12, 5}, Point{5, 9}, Point{12, 9}})
    EXPECT_EQ(canvas.Raw(p.first, p.second), 0u);
  EXPECT_EQ(canvas.Raw(6, 5), 0xFFFFFFu);
}

// Uses the add ink with value 1 as a write counter. A corner that clipping leaves alone in the
// viewport, and the box of one pixel, must be written once and not twice as unclipped corners are.
TEST_F(Boxes, SinglePixelOutlines) {
  struct Case {
    Rect box, view;
    Point pixel;
  };
  const Case cases[] = {
      {{7, 7, 7, 7}, {0, 0, 24, 20}, {7, 7}},        // the 1 x 1 box
      {{0, 0, 10, 10}, {10, 10, 15, 15}, {10, 10}},  // clipped to its corner
      {{0, 5, 10, 12}, {4, 5, 5, 6}, {4, 5}},        // clipped to one pixel of its top edge
      {{3, 3, 9, 9}, {6, 9, 7, 10}, {6, 9}},         // one pixel of the bottom edge
  };
  for (const Case& c : cases) {
    Canvas canvas(4, 24, 20);
    RAST_SetBufferViewPort(c.view.l, c.view.t, c.view.r, c.view.b);
    RAST_Box(c.box.l, c.box.t, c.box.r, c.box.b, 1, 1 | 64);
    const auto got = canvas.Changed();
    // Has to stop the test on failure, because the lines below dereference the first entry, which
    // an empty result lacks.
    ASSERT_EQ(got.size(), 1u) << c.box.l << "," << c.box.t;
    EXPECT_EQ(got.begin()->first, c.pixel);
    EXPECT_EQ(got.begin()->second, 1u);  // written once
  }
  // A box clipped to an interior pixel draws nothing.
  Canvas canvas(4, 24, 20);
  // The viewport is the single pixel (5, 5), while the outline runs along rows and columns 0 and
  // 10.
  RAST_SetBufferViewPort(5, 5, 6, 6);
  RAST_Box(0, 0, 10, 10, 1, 1);
  EXPECT_TRUE(canvas.Changed().empty());
}

// The shade box, pixel by pixel: edges in 16.16 stepping by
// (end - start) / height per row, per-pixel step (R - L) / width, span ends
// at the clipped columns, then the Gouraud walk of the span.
uint32_t RefShade(const Rect& box, const Rect& view, const uint32_t c[4], int x, int y) {
  // Only the coordinates are sorted. The colours stay with the sorted corners: c[0] top left, c[1]
  // top right, c[2] bottom right, c[3] bottom left. The box must have an area and overlap the
  // viewport, or the divisions below are by zero; the caller ensures this by asking only for
  // pixels inside both.
  const int64_t l = std::min(box.l, box.r), r = std::max(box.l, box.r);
  const int64_t t = std::min(box.t, box.b), b = std::max(box.t, box.b);
  const int64_t width = r - l, height = b - t;
  const int64_t sl = std::max<int64_t>(l, view.l), sr = std::min<int64_t>(r, view.r);
  // Offsets from l of the first visible column and of the visible end. For a box from 0 to 24 in a
  // viewport from 4 to 20, e is 4 and f is 20, with a width of 24 and a span of 16 pixels.
  const int64_t e = l < view.l ? view.l - l : 0, f = r > view.r ? view.r - l : width;
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    auto ch = [&](uint32_t col) { return int64_t((col >> shift) & 0xFF) << 16; };
    // The division comes before the multiplication, so the truncated step is added up once per
    // row. Multiplying first would round differently and no longer match bit for bit.
    const int64_t L = ch(c[0]) + (y - t) * ((ch(c[3]) - ch(c[0])) / height);
    const int64_t R = ch(c[1]) + (y - t) * ((ch(c[2]) - ch(c[1])) / height);
    const int64_t s = (R - L) / width;
    // The colours at the clipped ends are cut to whole bytes, and the span is then interpolated
    // afresh between them, so a clipped box can differ slightly from the same pixels of an
    // unclipped one.
    const int64_t lc = ((L + e * s) >> 16) & 0xFF, rc = ((L + f * s) >> 16) & 0xFF;
    // For a row two pixels wide from 0 to 255, step is 255 * 65536 / 2 = 0x7F8000, so the second
    // pixel gets 0x7F. The right colour itself is not reached, as it belongs to the excluded end.
    const int64_t n = sr - sl, step = (rc - lc) * 65536 / n;
    out |= uint32_t((lc * 65536 + (x - sl) * step) >> 16) << shift;
  }
  return out;
}

// The boxes match the viewport exactly, overlap it on all sides, cover a single pixel, come with
// exchanged columns, or start a million columns away, where a rounding error in the step would add
// up.
TEST_F(Boxes, ShadeBoxInterpolatesFromItsCorners) {
  std::mt19937 rng(5);
  const Rect boxes[] = {{4, 3, 20, 16}, {0, 0, 24, 20}, {-30, -40, 22, 18},
                        {6, 5, 7, 6},   {19, 2, 8, 14}, {-1000000, 5, 12, 2000000}};
  for (int format : kFormats)
    for (const Rect& box : boxes) {
      const uint32_t c[4] = {uint32_t(rng()), uint32_t(rng()), uint32_t(rng()), uint32_t(rng())};
      Canvas canvas(format, 24, 20);
      RAST_SetBufferViewPort(kView.l, kView.t, kView.r, kView.b);
      RAST_ShadeBox(box.l, box.t, box.r, box.b, c[0], c[1], c[2], c[3], 0);
      const int64_t l = std::min(box.l, box.r), r = std::max(box.l, box.r);
      const int64_t t = std::min(box.t, box.b), b = std::max(box.t, box.b);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
          const bool in = x >= l && x < r && y >= t && y < b && Inside(kView, x, y);
          // RefShade divides by the box's size and the span's length, so it is evaluated only for
          // pixels that are drawn.
          const uint32_t want = in ? ValueOf(RefShade(box, kView, c, x, y), format) : 0;
          ASSERT_EQ(canvas.Raw(x, y), want) << "format " << format << " at " << x << "," << y;
        }
      EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST_F(Boxes, ShadeBoxCases) {
  Canvas canvas(4, 8, 8);
  RAST_ShadeBox(0, 0, 2, 1, 0, 0xFFFFFF, 0xFFFFFF, 0, 0);
  EXPECT_EQ(canvas.Raw(0, 0), 0u);
  EXPECT_EQ(canvas.Raw(1, 0), 0x7F7F7Fu);
  canvas.Clear();
  // Four equal corners must give a flat 6 x 6 square, without drift from the steps.
  RAST_ShadeBox(1, 1, 7, 7, 0x336699, 0x336699, 0x336699, 0x336699, 2);
  EXPECT_EQ(canvas.Changed().size(), 36u);
  EXPECT_EQ(canvas.Raw(6, 6), 0x336699u);
  canvas.Clear(0x101010);
  RAST_ShadeBox(0, 0, 4, 4, 0x010101, 0x010101, 0x010101, 0x010101, 64);
  EXPECT_EQ(canvas.Raw(2, 2), 0x111111u);
  canvas.Clear();
  RAST_ShadeBox(3, 3, 3, 6, ~0u, ~0u, ~0u, ~0u, 0);   // no width
  RAST_ShadeBox(3, 3, 6, 3, ~0u, ~0u, ~0u, ~0u, 0);   // no height
  RAST_ShadeBox(0, 0, 4, 4, ~0u, ~0u, ~0u, ~0u, 16);  // the Gouraud fill has no alpha ink
  EXPECT_TRUE(canvas.Changed().empty());
}

using GouraudStrips = PrimsTest;

// The strip's channels: cL * 65536 plus k steps of (cR - cL) * 65536 / n.
uint32_t RefStrip(int64_t p1, uint32_t c1, int64_t p2, uint32_t c2, int64_t at) {
  // The colours move with their ends, unlike in the shade box. A strip clipped at its start still
  // counts steps from the unclipped p1, with no second interpolation between the clipped ends. The
  // ends must differ, which holds for pixels inside a strip.
  if (p1 > p2) std::swap(p1, p2), std::swap(c1, c2);
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const int64_t l = (c1 >> shift) & 0xFF, r = (c2 >> shift) & 0xFF;
    out |= uint32_t((l * 65536 + (at - p1) * ((r - l) * 65536 / (p2 - p1))) >> 16) << shift;
  }
  return out;
}

TEST_F(GouraudStrips, RowsAndColumnsClippedAtBothEnds) {
  std::mt19937 rng(6);
  struct Ends {
    int p1, p2;
  };
  const Ends ends[] = {{0, 4}, {4, 0}, {-10, 12}, {10, 40}, {-100000, 100000},
                       {5, 6}, {7, 7}, {30, 40}};
  for (int format : kFormats)
    for (const Ends& e : ends)
      for (bool vertical : {false, true}) {
        Canvas canvas(format, 24, 24);
        RAST_SetBufferViewPort(3, 3, 20, 20);
        const uint32_t c1 = static_cast<uint32_t>(rng()), c2 = static_cast<uint32_t>(rng());
        // Well inside the viewport, so that only the strip's own direction is clipped here.
        const int line = 10;
        if (vertical)
          RAST_VertGouraudStrip(e.p1, c1, e.p2, c2, line);
        else
          RAST_HoriGouraudStrip(e.p1, c1, e.p2, c2, line);
        for (int k = 0; k < 24; ++k) {
          const int lo = std::min(e.p1, e.p2), hi = std::max(e.p1, e.p2);
          const bool in = k >= lo && k < hi && k >= 3 && k < 20;
          const uint32_t want = in ? ValueOf(RefStrip(e.p1, c1, e.p2, c2, k), format) : 0;
          const uint32_t got = vertical ? canvas.Raw(line, k) : canvas.Raw(k, line);
          ASSERT_EQ(got, want) << "format " << format << (vertical ? " column" : " row") << " from "
                               << e.p1 << " to " << e.p2 << " at " << k;
        }
        // The loop above reads one line only; the total also catches pixels written beside it. For
        // -10 to 12 it is 12 - 3 = 9, and for 30 to 40 the negative difference becomes 0.
        EXPECT_EQ(canvas.Changed().size(),
                  size_t(std::max(
                      0, std::min(std::max(e.p1, e.p2), 20) - std::max(std::min(e.p1, e.p2), 3))));
      }
}

TEST_F(GouraudStrips, StepAndOutsideCases) {
  Canvas canvas(4, 8, 8);
  RAST_HoriGouraudStrip(0, 0, 4, 0xFF0000, 1);
  // The step is 0xFF0000 / 4 = 0x3FC000, which gives the reds 0, 0x3F, 0x7F and 0xBF.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Raw(x, 1), uint32_t((x * 0x3FC000) >> 16) << 16);
  canvas.Clear();
  RAST_SetBufferViewPort(2, 2, 6, 6);
  RAST_HoriGouraudStrip(0, ~0u, 7, ~0u, 1);  // row above the viewport
  RAST_HoriGouraudStrip(0, ~0u, 7, ~0u, 6);  // row at its bottom bound
  RAST_VertGouraudStrip(0, ~0u, 7, ~0u, 6);
  RAST_VertGouraudStrip(0, ~0u, 7, ~0u, 1);
  EXPECT_TRUE(canvas.Changed().empty());
}

using TextureStrips = PrimsTest;

TEST_F(TextureStrips, TexelsAlongTheClampedPath) {
  for (int format : kFormats) {
    Canvas tex(format, 6, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        tex.SetRaw(x, y, ValueOf(static_cast<uint32_t>(0x10 * (y + 1) << 8 | (x + 1)), format));
    SurfaceDesc* desc = RAST_AllocSurfaceDesc(format, tex.pixels(), tex.pitch(), 6, 4);
    struct Case {
      int p1, u1, v1, p2, u2, v2;
    };
    const Case cases[] = {
        {0, 0, 0, 4, 4 << 16, 0},                    // texels 0..3 of row 0
        {4, 4 << 16, 0, 0, 0, 0},                    // the ends exchanged
        {1, 0, 1 << 16, 15, 40 << 16, 3 << 16},      // u beyond the last column: clamped
        {-8, -(5 << 16), 9 << 16, 12, 5 << 16, -7},  // starts left of the viewport
        {2, 0x18000, 0x28000, 9, 0x8000, 0x8000},    // fractions
    };
    for (const Case& c : cases)
      for (bool vertical : {false, true}) {
        Canvas canvas(format, 12, 12);
        canvas.Bind();
        RAST_SetBufferViewPort(0, 0, 10, 10);
        const int line = 5;
        if (vertical)
          RAST_VertTextureStrip(desc, c.p1, c.u1, c.v1, c.p2, c.u2, c.v2, line);
        else
          RAST_HoriTextureStrip(desc, c.p1, c.u1, c.v1, c.p2, c.u2, c.v2, line);
        // When the ends are exchanged, their texel coordinates must go with them, or the texture
        // would run the wrong way.
        const bool swap = c.p1 > c.p2;
        const int64_t pl = swap ? c.p2 : c.p1, pr = swap ? c.p1 : c.p2;
        auto clampTo = [](int64_t v, int64_t hi) { return std::clamp<int64_t>(v, 0, hi); };
        // The ends are clamped to the last texel, 5 and 3 in 16.16, before the step is taken.
        // Clamping changes the slope of the whole path, and does not merely hold the texels beyond
        // the edge.
        const int64_t uL = clampTo(swap ? c.u2 : c.u1, 5 << 16),
                      uR = clampTo(swap ? c.u1 : c.u2, 5 << 16);
        const int64_t vL = clampTo(swap ? c.v2 : c.v1, 3 << 16),
                      vR = clampTo(swap ? c.v1 : c.v2, 3 << 16);
        // Steps count from the unclipped start. In the strip from -8 to 12, u runs from 0 to 5 and
        // v from 3 to 0, so du is 16384 and dv is -9830; the first visible pixel, 8 steps in,
        // takes column 2 of row 1.
        const int64_t du = (uR - uL) / (pr - pl), dv = (vR - vL) / (pr - pl);
        for (int k = 0; k < 12; ++k) {
          // The canvas is two pixels larger than the viewport, so positions 10 and 11 must stay
          // black for strips that run past 10.
          const bool in = k >= pl && k < pr && k < 10 && k >= 0;
          const uint32_t want =
              in ? tex.Raw(int((uL + (k - pl) * du) >> 16), int((vL + (k - pl) * dv) >> 16)) : 0;
          ASSERT_EQ(vertical ? canvas.Raw(line, k) : canvas.Raw(k, line), want)
              << "format " << format << " from " << c.p1 << " to " << c.p2 << " at " << k;
        }
        EXPECT_TRUE(canvas.GuardsIntact());
      }
    RAST_FreeSurfaceDesc(desc);
  }
}

TEST_F(TextureStrips, RejectedStrips) {
  Canvas tex(4, 4, 4);
  // A white texture makes a strip that is wrongly drawn show on the black canvas.
  tex.Clear(0xFFFFFF);
  SurfaceDesc* desc = RAST_AllocSurfaceDesc(4, tex.pixels(), tex.pitch(), 4, 4);
  Canvas canvas(4, 8, 8);
  RAST_SetBufferViewPort(0, 0, 6, 6);
  RAST_HoriTextureStrip(nullptr, 0, 0, 0, 4, 0, 0, 1);  // no texture
  RAST_HoriTextureStrip(desc, 0, 0, 0, 4, 0, 0, 6);     // row outside
  RAST_VertTextureStrip(desc, 0, 0, 0, 4, 0, 0, -1);    // column outside
  RAST_HoriTextureStrip(desc, 3, 0, 0, 3, 0, 0, 1);     // no length
  RAST_HoriTextureStrip(desc, 7, 0, 0, 9, 0, 0, 1);     // right of the viewport
  desc->format = 1;                                     // narrower texels than the target's
  RAST_HoriTextureStrip(desc, 0, 0, 0, 4, 0, 0, 1);
  // Each field is restored before the next case, so that a strip is rejected for one reason at a
  // time.
  desc->format = 4;
  desc->width = 0;  // an empty texture has no texel to copy
  RAST_HoriTextureStrip(desc, 0, 0, 0, 4, 0, 0, 1);
  EXPECT_TRUE(canvas.Changed().empty());
  desc->width = 4;
  desc->format = 5;  // same pixel size: copied as it stands
  RAST_HoriTextureStrip(desc, 0, 0, 0, 4, 0, 0, 1);
  // This strip is drawn with the same descriptor and ends as the two rejected before it, which
  // shows that the changed field alone stopped them.
  EXPECT_EQ(canvas.Changed().size(), 4u);
  RAST_FreeSurfaceDesc(desc);
}

}  // namespace
}  // namespace prims_test
