// The commands' edge cases on a 320 x 200 screen (drawn through its display
// surface) or FX image: clipping and rejection at the viewport's edges, the
// display calls each command makes, the mended behaviours, and the kept
// ones pinned.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "common/colour_word.h"
#include "tests/vm_gfx_commands/commands_fixture.h"

namespace gfx_test {
namespace {

using Pixel = std::pair<int32_t, int32_t>;
constexpr uint32_t kWhite = 0xFFFFFF;

class CommandEdges : public GfxTest {
 protected:
  // A 320 x 200 screen of format 4, made current.
  int32_t Screen320() {
    screen_ = MakeScreen(4, 320, 200);
    OV_SetCurrentSurface(screen_);
    return screen_;
  }
  // An FX image of 320 x 200 on such a screen, made current.
  int32_t FX320() {
    if (!screen_) screen_ = MakeScreen(4, 320, 200);
    const int32_t n = MakeFXImage(screen_, 320, 200);
    OV_SetCurrentSurface(n);
    return n;
  }
  OV_DisplayDevice* Dev() { return Device(4); }

  // The pixels of a surface that are not 0.
  static std::set<Pixel> Drawn(int32_t n) {
    std::set<Pixel> out;
    const Storage st = StorageOf(n);
    for (int32_t y = 0; y < st.height; ++y)
      for (int32_t x = 0; x < st.width; ++x)
        if (PixelAt(n, x, y) != 0) out.insert({x, y});
    return out;
  }
  static std::set<Pixel> Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    std::set<Pixel> out;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) out.insert({x, y});
    return out;
  }

  // The display calls since the log was cleared.
  std::vector<OVMD_Call> Log() {
    std::vector<OVMD_Call> out(static_cast<size_t>(OVMD_LogCount(Dev())));
    for (size_t i = 0; i < out.size(); ++i) OVMD_LogEntry(Dev(), static_cast<int32_t>(i), &out[i]);
    return out;
  }
  int32_t Calls(int32_t kind) {
    int32_t n = 0;
    for (const OVMD_Call& c : Log()) n += c.call == kind;
    return n;
  }

  // A twin of the current surface for the rasteriser to draw in directly.
  Twin TwinOfCurrent() {
    Twin t(StorageOf(OV_GetCurrentSurface()));
    t.BindDest(*OV_GetViewportPtr(OV_GetCurrentSurface()));
    return t;
  }
  // Points the rasteriser at the twin again, after a command moved it.
  static void Bind(Twin& t) { t.BindDest(*OV_GetViewportPtr(OV_GetCurrentSurface())); }
  ::testing::AssertionResult SameAs(Twin& t) {
    std::string where;
    if (t.Matches(StorageOf(OV_GetCurrentSurface()), &where)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where;
  }

  // A w x h FX image on the screen with pixel (x, y) = f(x, y).
  template <class F>
  int32_t PaintedFX(int32_t w, int32_t h, F&& f) {
    const int32_t n = MakeFXImage(screen_, w, h);
    Paint(n, f);
    return n;
  }
  static uint32_t Marked(int32_t x, int32_t y) {
    return 0x01000000u | static_cast<uint32_t>(y << 8 | x);
  }

  int32_t screen_ = 0;
};

TEST_F(CommandEdges, DotsClipAtTheFarEdgesAndMapTheirModes) {
  const int32_t n = FX320();
  OV_SurfaceSetViewport(n, 10, 10, 100, 50);
  OV_Dot(100, 20, kWhite, 1);
  OV_Dot(20, 50, kWhite, 1);
  OV_Dot(9, 20, kWhite, 1);
  EXPECT_TRUE(Drawn(n).empty());
  OV_Dot(99, 49, kWhite, 7);  // modes 0 to 15 draw a plain dot
  OV_Dot(10, 10, kWhite, 0);
  EXPECT_EQ(Drawn(n), (std::set<Pixel>{{99, 49}, {10, 10}}));
  // Mode 16 (and 16 with low bits): the ink alpha.
  RAST_SetInkAlpha(128);
  Twin t = TwinOfCurrent();
  OV_Dot(50, 20, 0xFE0000, 16 | 3);
  Bind(t);
  RAST_Dot(50, 20, 0xFE0000, 16);
  EXPECT_TRUE(SameAs(t));
  EXPECT_NE(PixelAt(n, 50, 20), 0u);
  EXPECT_NE(PixelAt(n, 50, 20) & 0xFFFFFF, 0xFE0000u);
  RAST_SetInkAlpha(255);
}

TEST_F(CommandEdges, PointOutsideTheViewportLocksNothing) {
  const int32_t n = Screen320();
  PokePixel(n, 319, 199, 0x123456);
  OVMD_LogClear(Dev());
  const Census before = Count();
  EXPECT_EQ(OV_Point(320, 10), 0u);
  EXPECT_EQ(OV_Point(-1, 10), 0u);
  EXPECT_EQ(OV_PixelRunLength(10, 200, 1, 0, 0), 0);
  EXPECT_EQ(Calls(OVMD_CALL_LOCK), 0);
  EXPECT_EQ(OV_Point(319, 199), 0x123456u);
  EXPECT_EQ(OV_PixelRunLength(319, 199, -1, 0, 0x123456), 1);
  EXPECT_EQ(Calls(OVMD_CALL_LOCK), 2);
  EXPECT_TRUE(Sound(before));
}

TEST_F(CommandEdges, BoxCornersAreSortedAndClamped) {
  const int32_t n = FX320();
  Twin t = TwinOfCurrent();
  OV_Box(50, 40, 10, 20, kWhite, 1);
  Bind(t);
  RAST_Box(10, 20, 50, 40, kWhite, 1);
  EXPECT_TRUE(SameAs(t));
  OV_Box(50, 40, 10, 20, 0x00FF00, 2);
  Bind(t);
  RAST_Box(10, 20, 50, 40, 0x00FF00, 2);
  EXPECT_TRUE(SameAs(t));
  EXPECT_EQ(Drawn(n).size(), 40u * 20 + 61);  // the fill, and the outline's right and bottom edges
}

// Kept: an outline is clamped to the viewport before it is drawn, so an
// outline bigger than the viewport draws its clamped top and left edges on
// the viewport's first row and column (where the rasteriser alone would
// draw nothing), and no right or bottom edge.
TEST_F(CommandEdges, OutlineBoxIsClampedToTheViewport) {
  const int32_t n = FX320();
  Twin clamped = TwinOfCurrent(), direct = TwinOfCurrent();
  OV_Box(-10, -10, 400, 300, kWhite, 1);
  std::set<Pixel> want = Rect(0, 0, 320, 1);
  for (const Pixel& p : Rect(0, 0, 1, 200)) want.insert(p);
  EXPECT_EQ(Drawn(n), want);
  Bind(clamped);
  RAST_Box(0, 0, 320, 200, kWhite, 1);  // the rasteriser's box on the clamped corners
  EXPECT_TRUE(SameAs(clamped));
  Bind(direct);
  RAST_Box(-10, -10, 400, 300, kWhite, 1);  // on the corners as given: nothing
  EXPECT_FALSE(SameAs(direct));
}

TEST_F(CommandEdges, FilledBoxOnADisplaySurfaceIsAColourFill) {
  const int32_t n = Screen320();
  OVMD_LogClear(Dev());
  OV_Box(-10, 150, 30, 500, 0x80FF8040, 2);
  const std::vector<OVMD_Call> log = Log();
  ASSERT_EQ(log.size(), 1u);  // no lock: one fill of the clamped rectangle
  EXPECT_EQ(log[0].call, OVMD_CALL_BLT);
  EXPECT_EQ(log[0].flags, OV_BLT_COLOURFILL | OV_BLT_WAIT | OV_BLT_ASYNC);
  EXPECT_EQ(log[0].colour, 0x80FF8040u);
  EXPECT_EQ(log[0].dst.left, 0);
  EXPECT_EQ(log[0].dst.top, 150);
  EXPECT_EQ(log[0].dst.right, 30);
  EXPECT_EQ(log[0].dst.bottom, 200);
  EXPECT_EQ(PixelAt(n, 0, 199), 0x80FF8040u);
  // Other modes lock and draw through the rasteriser.
  OVMD_LogClear(Dev());
  OV_Box(0, 0, 10, 10, kWhite, 2 | 64);
  EXPECT_EQ(Calls(OVMD_CALL_LOCK), 1);
  EXPECT_EQ(Calls(OVMD_CALL_BLT), 0);
  // A box reduced to nothing by the clamp makes no display call at all.
  OVMD_LogClear(Dev());
  OV_Box(-10, 0, 0, 10, kWhite, 2);
  EXPECT_TRUE(Log().empty());
}

TEST_F(CommandEdges, ClsOfAHostLockedSurfaceFillsItAndLeavesItLocked) {
  const int32_t n = Screen320();
  ASSERT_EQ(OV_LockSurface(n), 1);
  OVMD_LogClear(Dev());
  const Census before = Count();
  OV_Cls(0x00336699);
  const std::vector<OVMD_Call> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call, OVMD_CALL_UNLOCK);
  EXPECT_EQ(log[1].call, OVMD_CALL_BLT);
  EXPECT_EQ(log[1].result, OV_OK);
  EXPECT_EQ(log[2].call, OVMD_CALL_LOCK);
  EXPECT_TRUE(Sound(before, {n}));
  EXPECT_EQ(PixelAt(n, 0, 0), 0x00336699u);
  EXPECT_EQ(PixelAt(n, 319, 199), 0x00336699u);
  // The relocked block is what the host draws with.
  EXPECT_EQ(OV_GetLockBufferPtr(n)->pixels, StorageOf(n).pixels);
  OV_UnLockSurface(n);
}

// A visible shade box given right to left or bottom to top is drawn.
TEST_F(CommandEdges, ShadeBoxCornersInEitherOrder) {
  FX320();
  Twin t = TwinOfCurrent();
  OV_ShadeBox(50, 10, -20, 30, 0xFF0000, 0x00FF00, 0x0000FF, kWhite, 0, 0);
  OV_ShadeBox(300, 250, 250, 180, 0xFF0000, 0x00FF00, 0x0000FF, kWhite, 64, 0);
  Bind(t);
  RAST_ShadeBox(50, 10, -20, 30, 0xFF0000, 0x00FF00, 0x0000FF, kWhite, 0);
  RAST_ShadeBox(300, 250, 250, 180, 0xFF0000, 0x00FF00, 0x0000FF, kWhite, 64);
  EXPECT_TRUE(SameAs(t));
  EXPECT_NE(PixelAt(OV_GetCurrentSurface(), 0, 10), 0u);
}

// Whether each call reached the rasteriser shows as a lock of the display
// surface; the sums are in 64 bits, so extremes neither wrap into view nor
// out of it.
TEST_F(CommandEdges, CircleAndEllipseRejection) {
  Screen320();
  struct Case {
    int32_t x, y, rx, ry;
    bool passed;
  };
  constexpr Case kCases[] = {
      {-5, 100, 5, 5, true},  // reaches column 0
      {-6, 100, 5, 5, false},
      {324, 100, 5, 5, true},  // x - radius = 319
      {325, 100, 5, 5, false},
      {100, -5, 3, 5, true},
      {100, 205, 3, 5, false},
      {INT_MAX - 5, 20, INT_MAX, 30, true},        // x - rx = -5, x + rx beyond 2^31
      {INT_MIN + 5, 20, INT_MAX - 10, 30, false},  // x + rx = -6
      {INT_MIN + 5, 100, -10, -10, false},         // x + rx would wrap to the far right
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
      {100, 100, INT_MIN, 4, false},  // x + rx far left
  };
  for (const Case& c : kCases) {
    for (bool circle : {true, false}) {
      if (circle && c.rx != c.ry) continue;
      OVMD_LogClear(Dev());
      if (circle) {
        OV_Circle(c.x, c.y, c.rx, kWhite, 0);
      } else {
        OV_Ellipse(c.x, c.y, c.rx, c.ry, kWhite, 0);
      }
      EXPECT_EQ(Calls(OVMD_CALL_LOCK), c.passed ? 1 : 0)
          << (circle ? "circle " : "ellipse ") << c.x << ", " << c.y << ", " << c.rx << ", "
          << c.ry;
    }
  }
}

TEST_F(CommandEdges, HugeCircleMatchesTheRasteriser) {
  FX320();
  Twin t = TwinOfCurrent();
  OV_Circle(INT_MAX - 5, 20, INT_MAX, kWhite, 0);
  OV_Ellipse(INT_MAX - 5, 20, INT_MAX, 50, kWhite, 1);
  OV_Ellipse(160, INT_MIN + 5, 30, INT_MAX, kWhite, 64);
  Bind(t);
  RAST_Circle(INT_MAX - 5, 20, INT_MAX, kWhite, 0);
  RAST_Ellipse(INT_MAX - 5, 20, INT_MAX, 50, kWhite, 1);
  RAST_Ellipse(160, INT_MIN + 5, 30, INT_MAX, kWhite, 64);
  EXPECT_TRUE(SameAs(t));
}

TEST_F(CommandEdges, LinesAreClippedToTheViewport) {
  const int32_t n = FX320();
  OV_Line(-10.0f, 50.0f, 400.0f, 50.0f, kWhite, 1);
  EXPECT_EQ(Drawn(n), Rect(0, 50, 320, 51));
  Paint(n, [](int32_t, int32_t) { return 0u; });
  OV_Line(3.7f, 4.2f, 10.9f, 4.2f, kWhite, 1);
  EXPECT_EQ(Drawn(n), Rect(3, 4, 11, 5));
  Paint(n, [](int32_t, int32_t) { return 0u; });
  OV_Line(-5.5f, 10.0f, -5.5f, 20.0f, kWhite, 1);
  OV_Line(10.0f, -20.0f, 300.0f, -1.0f, kWhite, 1);
  EXPECT_TRUE(Drawn(n).empty());
  // Kept: both ends outside, the right edge stops a row short, and an end
  // that finds no edge takes the other's hit point: one pixel.
  OV_Line(330.0f, 199.0f, -10.0f, 199.0f, kWhite, 1);
  EXPECT_EQ(Drawn(n), (std::set<Pixel>{{0, 199}}));
}

TEST_F(CommandEdges, LineWithANonFiniteCoordinateDrawsNothing) {
  Screen320();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  OVMD_LogClear(Dev());
  OV_Line(nan, 10.0f, 20.0f, 20.0f, kWhite, 1);
  OV_Line(10.0f, 10.0f, 20.0f, -inf, kWhite, 1);
  OV_Line(inf, inf, inf, inf, kWhite, 1);
  EXPECT_EQ(Calls(OVMD_CALL_LOCK), 0);
  EXPECT_TRUE(Drawn(screen_).empty());
}

TEST_F(CommandEdges, ImageBltClipsAtTheViewportAndRejectsBeyondIt) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(32, 32, Marked);
  const Census before = Count();
  EXPECT_EQ(OV_ImageBlt(image, -16, 0, 0), 1);
  EXPECT_EQ(Drawn(n), Rect(0, 0, 16, 32));
  EXPECT_EQ(PixelAt(n, 0, 0), Marked(16, 0));
  EXPECT_EQ(PixelAt(n, 15, 31), Marked(31, 31));
  EXPECT_EQ(OV_ImageBlt(image, -33, 0, 0), 0);
  EXPECT_EQ(OV_ImageBlt(image, -32, 0, 0), 1);  // touching: accepted, nothing drawn
  EXPECT_EQ(OV_ImageBlt(image, 321, 0, 0), 0);
  EXPECT_EQ(OV_ImageBlt(image, 0, INT_MIN, 0), 0);  // y + height in 64 bits
  EXPECT_EQ(OV_ImageBlt(image, INT_MAX, 0, 0), 0);
  EXPECT_EQ(Drawn(n), Rect(0, 0, 16, 32));
  EXPECT_EQ(OV_ImageBlt(0, 0, 0, 0), 0);
  EXPECT_EQ(OV_ImageBlt(screen_, 0, 0, 0), 0);  // not an image
  EXPECT_TRUE(Sound(before));
}

TEST_F(CommandEdges, ImageBltRectTakesPartOfTheImage) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(32, 32, Marked);
  const int32_t rect[4] = {8, 0, 24, 16};
  EXPECT_EQ(OV_ImageBltRect(image, rect, -4, 0, 0), 1);
  EXPECT_EQ(Drawn(n), Rect(0, 0, 12, 16));
  EXPECT_EQ(PixelAt(n, 0, 0), Marked(12, 0));
  EXPECT_EQ(PixelAt(n, 11, 15), Marked(23, 15));
  EXPECT_EQ(OV_ImageBltRect(image, nullptr, 0, 0, 0), 0);
}

// The rectangle is clamped to the image: what lies outside it does not
// exist, and every pixel inside lands where the whole rectangle puts it.
TEST_F(CommandEdges, ImageBltRectIsClampedToTheImage) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(32, 32, Marked);
  const Census before = Count();
  const int32_t rect[4] = {-8, -4, 40, 1000};
  EXPECT_EQ(OV_ImageBltRect(image, rect, 100, 50, 0), 1);
  EXPECT_EQ(Drawn(n), Rect(108, 54, 140, 86));
  EXPECT_EQ(PixelAt(n, 108, 54), Marked(0, 0));
  EXPECT_EQ(PixelAt(n, 139, 85), Marked(31, 31));
  const int32_t wild[4] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_EQ(OV_ImageBltRect(image, wild, 0, 0, 0), 0);  // its corner lands beyond the viewport
  const int32_t reversed[4] = {20, 20, 4, 4};
  EXPECT_EQ(OV_ImageBltRect(image, reversed, 100, 100, 0), 1);
  EXPECT_EQ(Drawn(n), Rect(108, 54, 140, 86));
  EXPECT_TRUE(Sound(before));
}

TEST_F(CommandEdges, GridDrawsEveryCopyRowByRow) {
  Screen320();
  const int32_t image = MakeVideoImage(screen_, 10, 8);
  OVMD_LogClear(Dev());
  const Census before = Count();
  OV_ImageBltGrid(image, 20, 30, 3, 2, 0);
  std::vector<std::pair<int32_t, int32_t>> at;
  for (const OVMD_Call& c : Log())
    if (c.call == OVMD_CALL_BLTFAST) at.push_back({c.dst.left, c.dst.top});
  EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{
                    {20, 30}, {30, 30}, {40, 30}, {20, 38}, {30, 38}, {40, 38}}));
  OV_ImageBltGrid(image, 20, 30, 0, 2, 0);
  OV_ImageBltGrid(image, 20, 30, 3, -1, 0);
  EXPECT_EQ(Calls(OVMD_CALL_BLTFAST), 6);
  EXPECT_TRUE(Sound(before));
}

// Only the copies that can reach the viewport are visited, however many the
// grid has: the same pixels as drawing them all.
TEST_F(CommandEdges, HugeGridVisitsOnlyTheVisibleCopies) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(3, 2, Marked);
  OV_SurfaceSetViewport(n, 7, 5, 100, 60);
  OV_SetCurrentSurface(n);
  const int64_t x = INT_MIN + 7, y = INT_MIN;
  OV_ImageBltGrid(image, static_cast<int32_t>(x), static_cast<int32_t>(y), INT_MAX, INT_MAX, 0);
  EXPECT_EQ(Drawn(n), Rect(7, 5, 100, 60));
  for (const Pixel& p : std::set<Pixel>{{7, 5}, {8, 6}, {50, 33}, {99, 59}}) {
    const int32_t ix = static_cast<int32_t>((p.first - x) % 3),
                  iy = static_cast<int32_t>((p.second - y) % 2);
    EXPECT_EQ(PixelAt(n, p.first, p.second), Marked(ix, iy)) << p.first << ", " << p.second;
  }
}

TEST_F(CommandEdges, TileColumnsStartAtTheViewportCorner) {
  Screen320();
  const int32_t image = MakeVideoImage(screen_, 32, 32);
  OVMD_LogClear(Dev());
  OV_ImageBltTile(image, 10, 0, 0);
  std::set<int32_t> columns;
  for (const OVMD_Call& c : Log()) {
    if (c.call == OVMD_CALL_BLT || c.call == OVMD_CALL_BLTFAST)
      columns.insert(c.dst.left - c.src.left);
  }
  std::set<int32_t> want;
  for (int32_t x = -22; x < 320; x += 32) want.insert(x);
  EXPECT_EQ(columns, want);
  EXPECT_EQ(OVMD_RefusedCount(Dev(), OVMD_CALL_BLT) + OVMD_RefusedCount(Dev(), OVMD_CALL_BLTFAST),
            0);
}

// Unclipped display blits are fast blits to the corner; clipped ones are
// general blits of the clipped rectangles; a far edge exactly on the
// viewport's counts as clipped.
TEST_F(CommandEdges, DisplayBlitFlagsAndForms) {
  Screen320();
  const int32_t video = MakeVideoImage(screen_, 16, 16);
  Screen(screen_)->device3D = MakeTextureDevice({FormatDesc(4)});
  const int32_t texture = OV_ImageCreate(screen_, 16, 16, 32, OV_IMAGE_TEXTURE);
  ASSERT_GT(texture, 0);
  struct Case {
    int32_t image, x, mode;
    int32_t call;
    uint32_t flags;
  };
  const Case kCases[] = {
      {video, 10, 0, OVMD_CALL_BLTFAST, OV_BLTFAST_WAIT},
      {video, 10, 1, OVMD_CALL_BLTFAST, OV_BLTFAST_SRCCOLOURKEY},
      {video, 10, 2, OVMD_CALL_BLTFAST, OV_BLTFAST_WAIT},
      {texture, 10, 0, OVMD_CALL_BLTFAST, OV_BLTFAST_WAIT},
      {texture, 10, 1, OVMD_CALL_BLTFAST, OV_BLTFAST_WAIT | OV_BLTFAST_SRCCOLOURKEY},
      {video, -3, 0, OVMD_CALL_BLT, OV_BLT_WAIT | OV_BLT_ASYNC},
      {video, 304, 1, OVMD_CALL_BLT, OV_BLT_WAIT | OV_BLT_ASYNC | OV_BLT_KEYSRC},
      {texture, 310, 1, OVMD_CALL_BLT, OV_BLT_WAIT | OV_BLT_ASYNC | OV_BLT_KEYSRC},
  };
  for (const Case& c : kCases) {
    OVMD_LogClear(Dev());
    EXPECT_EQ(OV_ImageBlt(c.image, c.x, 20, c.mode), 1);
    const std::vector<OVMD_Call> log = Log();
    ASSERT_EQ(log.size(), 1u) << c.x;
    EXPECT_EQ(log[0].call, c.call) << c.x;
    EXPECT_EQ(log[0].flags, c.flags) << c.x;
    EXPECT_EQ(log[0].result, OV_OK) << c.x;
  }
  OVMD_LogClear(Dev());
  OV_ImageBlt(video, 310, 20, 0);
  ASSERT_EQ(Log().size(), 1u);
  const OVMD_Call clipped = Log()[0];
  EXPECT_EQ(clipped.src.left, 0);
  EXPECT_EQ(clipped.src.right, 10);
  EXPECT_EQ(clipped.dst.left, 310);
  EXPECT_EQ(clipped.dst.right, 320);
  // Touching the viewport's far edge: accepted, but nothing to blit.
  OVMD_LogClear(Dev());
  EXPECT_EQ(OV_ImageBlt(video, 320, 20, 0), 1);
  EXPECT_TRUE(Log().empty());
}

// A blit onto a screen the host holds locked unlocks it for the display blit
// and locks it again.
TEST_F(CommandEdges, DisplayBlitOntoAHostLockedScreen) {
  const int32_t n = Screen320();
  const int32_t video = MakeVideoImage(screen_, 4, 4);
  Paint(video, [](int32_t, int32_t) { return 0x00ABCDEFu; });
  ASSERT_EQ(OV_LockSurface(n), 1);
  const Census before = Count();
  EXPECT_EQ(OV_ImageBlt(video, 5, 5, 0), 1);
  EXPECT_TRUE(Sound(before, {n}));
  EXPECT_EQ(PixelAt(n, 8, 8), 0x00ABCDEFu);
  OV_UnLockSurface(n);
}

TEST_F(CommandEdges, BltFXDrawsNothingWhenTheImageCannotBeLocked) {
  const int32_t n = FX320();
  const int32_t video = MakeVideoImage(screen_, 8, 8);
  Paint(video, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  const Census before = Count();
  OVMD_FailLock(Dev(), 1);
  EXPECT_EQ(OV_ImageBltFX(video, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Drawn(n).empty());
  EXPECT_TRUE(Sound(before));
  EXPECT_EQ(OV_ImageBltFX(video, 0, 0, 0, 0, 0, 0, 0, 0), 1);  // the next lock succeeds
  EXPECT_EQ(Drawn(n), Rect(0, 0, 8, 8));
  EXPECT_TRUE(Sound(before));
}

// With no valid blend surface the blend target is cleared, so an effect
// that reads it draws nothing rather than blending with the last one.
TEST_F(CommandEdges, BltFXClearsAStaleBlendTarget) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(8, 8, [](int32_t, int32_t) { return 0x00101010u; });
  const int32_t blend = PaintedFX(8, 8, [](int32_t, int32_t) { return 0x00202020u; });
  EXPECT_EQ(OV_SetCurrentBlitFXSurface(blend), blend);
  EXPECT_EQ(OV_ImageBltFX(image, 0, 0, 0, 0, 0x40, 0, 1, 0), 1);
  EXPECT_EQ(PixelAt(n, 0, 0), 0x00303030u);
  EXPECT_EQ(OV_SetCurrentBlitFXSurface(0), 0);
  EXPECT_EQ(OV_ImageBltFX(image, 100, 100, 0, 0, 0x40, 0, 1, 0), 1);
  EXPECT_EQ(PixelAt(n, 100, 100), 0u);
  // A blend surface that cannot be locked clears it as well.
  const int32_t video = MakeVideoImage(screen_, 8, 8);
  OV_SetCurrentBlitFXSurface(video);
  OVMD_FailLock(Dev(), 1);
  const Census before = Count();
  EXPECT_EQ(OV_ImageBltFX(image, 200, 100, 0, 0, 0x40, 0, 1, 0), 1);
  EXPECT_EQ(PixelAt(n, 200, 100), 0u);
  EXPECT_TRUE(Sound(before));
}

// The blend surface is read at the image's coordinates, never past its size.
TEST_F(CommandEdges, BltFXReadsTheBlendSurfaceOnlyWithinItsSize) {
  const int32_t n = FX320();
  const int32_t image = PaintedFX(16, 12, [](int32_t, int32_t) { return 0x00101010u; });
  const int32_t blend = PaintedFX(5, 3, [](int32_t, int32_t) { return 0x00010203u; });
  OV_SetCurrentBlitFXSurface(blend);
  const Census before = Count();
  EXPECT_EQ(OV_ImageBltFX(image, 10, 20, 0, 0, 0x40, 0, 1, 0), 1);
  EXPECT_EQ(Drawn(n), Rect(10, 20, 15, 23));
  EXPECT_EQ(PixelAt(n, 10, 20), 0x00111213u);
  // The colour form reads no blend: the whole image.
  EXPECT_EQ(OV_ImageBltFX(image, 100, 20, 0, 0, 0x40, 0x00010101, 0, 0), 1);
  EXPECT_EQ(PixelAt(n, 115, 31), 0x00111111u);
  EXPECT_TRUE(Sound(before));
}

TEST_F(CommandEdges, NothingWithoutACurrentSurface) {
  FX320();
  const int32_t image = MakeFXImage(screen_, 8, 8);
  OV_SetCurrentSurface(0);
  const int32_t rect[4] = {0, 0, 4, 4};
  const Census before = Count();
  OV_Cls(kWhite);
  OV_Dot(1, 1, kWhite, 1);
  OV_Dot2(1, 1, kWhite, 1);
  OV_FastDot_SetCurrentBuffer();
  OV_Box(0, 0, 10, 10, kWhite, 2);
  OV_ShadeBox(0, 0, 10, 10, kWhite, kWhite, kWhite, kWhite, 0, 0);
  OV_Circle(5, 5, 4, kWhite, 0);
  OV_Ellipse(5, 5, 4, 3, kWhite, 0);
  OV_Line(0, 0, 10, 10, kWhite, 1);
  OV_DrawShape(nullptr, 0, kWhite, 2);
  EXPECT_EQ(OV_Point(1, 1), 0u);
  EXPECT_EQ(OV_PixelRunLength(1, 1, 1, 0, 0), 0);
  EXPECT_EQ(OV_ImageBlt(image, 0, 0, 0), 0);
  EXPECT_EQ(OV_ImageBltRect(image, rect, 0, 0, 0), 0);
  EXPECT_EQ(OV_ImageBltFX(image, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  OV_ImageBltGrid(image, 0, 0, 2, 2, 0);
  OV_ImageBltTile(image, 0, 0, 0);
  EXPECT_TRUE(Sound(before));
  for (int32_t s = 1; s < VM_MMCacheSize(); ++s) {
    const Storage st = StorageOf(s);
    for (int32_t y = 0; y < st.height; ++y)
      for (int32_t x = 0; x < st.width; ++x) ASSERT_EQ(PixelAt(s, x, y), 0u);
  }
}

// On a current texture image the drawing commands draw through its
// texture; the blits draw nothing there.
TEST_F(CommandEdges, BlitsDrawNothingOnATextureSurface) {
  Screen320();
  Screen(screen_)->device3D = MakeTextureDevice({FormatDesc(4)});
  const int32_t texture = OV_ImageCreate(screen_, 32, 32, 32, OV_IMAGE_TEXTURE);
  const int32_t image = PaintedFX(8, 8, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  OV_SetCurrentSurface(texture);
  const Census before = Count();
  EXPECT_EQ(OV_ImageBlt(image, 0, 0, 0), 1);
  EXPECT_EQ(OV_ImageBltFX(image, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  OV_ImageBltTile(image, 0, 0, 0);
  EXPECT_TRUE(Drawn(texture).empty());
  OV_Box(0, 0, 4, 4, kWhite, 2 | 64);
  EXPECT_EQ(Drawn(texture), Rect(0, 0, 4, 4));
  EXPECT_TRUE(Sound(before));
}

TEST_F(CommandEdges, AnUnboundRasteriserFunctionDrawsNothing) {
  const int32_t n = FX320();
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  table.RAST_Box = nullptr;
  table.RAST_Blit = nullptr;
  ovm::gfx::BindRasteriserTable(table);
  const int32_t image = PaintedFX(8, 8, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  const Census before = Count();
  OV_Cls(kWhite);
  OV_Box(0, 0, 10, 10, kWhite, 2);
  EXPECT_EQ(OV_ImageBlt(image, 0, 0, 0), 1);
  EXPECT_TRUE(Drawn(n).empty());
  EXPECT_TRUE(Sound(before));
  ovm::gfx::BindRasteriserTable(LinkedRasteriser());
}

// The slot of the shape drawer stays empty until the collision code is
// built: the command is then inert.
// An empty slot (a rasteriser without the shape fill) makes the command inert:
// nothing locked, nothing drawn, the row table not read.
TEST_F(CommandEdges, DrawShapeIsInertWhileUnbound) {
  const auto bound = ovm::gfx::g_rast.RAST_Draw_Shape_Span_Buffer;
  ovm::gfx::g_rast.RAST_Draw_Shape_Span_Buffer = nullptr;
  const int32_t n = Screen320();
  OVMD_LogClear(Dev());
  OV_DrawShape(nullptr, 0, kWhite, 2);
  ovm::gfx::g_rast.RAST_Draw_Shape_Span_Buffer = bound;
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(Drawn(n).empty());
}

TEST_F(CommandEdges, DrawShapeForwardsItsArgumentsWhenBound) {
  ASSERT_NE(ovm::gfx::g_rast.RAST_Draw_Shape_Span_Buffer, nullptr);
  FX320();
  Twin t = TwinOfCurrent();
  // A diamond's edges in a shape row table covering the viewport's 200 rows;
  // the fill empties the rows, so each drawing gets the shape made afresh.
  std::vector<int32_t> table(1 + 200, 0);
  std::vector<uint8_t> nodes(12 * (4 * 200 + 1));
  const auto makeDiamond = [&] {
    std::fill(table.begin(), table.end(), 0);
    Shape_Set_Buffers(table.data(), nodes.data());
    Shape_BufferEdge(160.0f, 20.0f, 260.0f, 100.0f, 0, 200);
    Shape_BufferEdge(260.0f, 100.0f, 160.0f, 180.0f, 0, 200);
    Shape_BufferEdge(160.0f, 180.0f, 60.0f, 100.0f, 0, 200);
    Shape_BufferEdge(60.0f, 100.0f, 160.0f, 20.0f, 0, 200);
  };
  makeDiamond();
  OV_DrawShape(table.data() + 1, 0, kWhite, 2);
  EXPECT_TRUE(std::all_of(table.begin() + 1, table.end(), [](int32_t h) { return h == 0; }));
  makeDiamond();
  Bind(t);
  ovm::gfx::g_rast.RAST_Draw_Shape_Span_Buffer(table.data() + 1, 0, kWhite, 2);
  EXPECT_TRUE(SameAs(t));
  EXPECT_EQ(OV_Point(160, 100), kWhite);
}

// The dot strengths: Dot2 draws on a locked current surface without locking;
// FastDot and FastPoint go through whatever buffer was set.
TEST_F(CommandEdges, DotStrengths) {
  const int32_t n = Screen320();
  OVMD_LogClear(Dev());
  OV_Dot2(5, 5, kWhite, 1);  // not locked: nothing
  EXPECT_TRUE(Drawn(n).empty());
  ASSERT_EQ(OV_LockSurface(n), 1);
  OV_Dot2(5, 5, kWhite, 1);
  OV_Dot2(320, 5, kWhite, 1);  // clipped
  OV_FastDot_SetCurrentBuffer();
  OV_FastDot(6, 6, 0x00123456, 1);
  EXPECT_EQ(OV_FastPoint(6, 6), 0x00123456u);
  EXPECT_EQ(Calls(OVMD_CALL_LOCK), 1);
  OV_UnLockSurface(n);
  EXPECT_EQ(Drawn(n), (std::set<Pixel>{{5, 5}, {6, 6}}));
}

TEST_F(CommandEdges, MaskColourKeysTheDisplaySurfaces) {
  Screen320();
  const int32_t dual = OV_ImageCreate(screen_, 8, 8, 32, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  ASSERT_GT(dual, 0);
  EXPECT_EQ(OV_ImageMaskColour(dual, 0xFF00FF00), 1);
  EXPECT_EQ(OV_ImageGetMaskColour(dual), 0xFF00FF00u);
  uint32_t key = 0;
  ASSERT_EQ(OVMD_ColourKey(Image(dual)->videoSurface, &key), 1);
  EXPECT_EQ(key, ov_colour::PixelForFormat(0xFF00FF00, 4));
  EXPECT_EQ(OV_ImageMaskColour(0, 1), 0);
  EXPECT_EQ(OV_ImageMaskColour(screen_, 1), 0);
  EXPECT_EQ(OV_ImageGetMaskColour(screen_), 0u);
  EXPECT_EQ(OV_ImageGetType(dual), OV_IMAGE_VIDEO | OV_IMAGE_FX);
  EXPECT_EQ(OV_ImageGetType(12345), 0);
  EXPECT_EQ(OV_ImageGetRenderTo(dual), OV_KIND_FX);
  EXPECT_EQ(OV_ImageGetRenderTo(0), 0);
}

// Masked display blits leave out the key exactly as the rasteriser's masked
// blit does.
TEST_F(CommandEdges, MaskedFastBlitMatchesTheMaskedRasteriserBlit) {
  for (int32_t format = 1; format <= 5; ++format) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    const int32_t screen = MakeScreen(format, 40, 30);
    OV_SetCurrentSurface(screen);
    const int32_t dual =
        OV_ImageCreate(screen, 12, 10, DepthOf(format), OV_IMAGE_VIDEO | OV_IMAGE_FX);
    ASSERT_GT(dual, 0);
    const uint32_t key = 0xFF00FF;
    const uint32_t keyValue = ov_colour::PixelForFormat(key, format);
    auto pattern = [&](int32_t x, int32_t y) {
      return (x + y) % 3 == 0
                 ? keyValue
                 : static_cast<uint32_t>(0x9E3779B9u * static_cast<uint32_t>(x * 31 + y));
    };
    OV_ImageMaskColour(dual, key);
    OV_ImageRenderTo(dual, OV_KIND_VIDEO);
    Paint(dual, pattern);  // the video surface; the FX buffer as the oracle's source
    const Storage fx = {static_cast<uint8_t*>(Image(dual)->fx.fxPixels), Image(dual)->fx.fxPitch,
                        format, 12, 10};
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x)
        ov_test::WritePixelWord(fx.pixels + y * fx.pitch + x * BytesPerPixel(format),
                                BytesPerPixel(format), pattern(x, y));
    Twin t = TwinOfCurrent();
    OVMD_LogClear(Device(format));
    OV_ImageBlt(dual, 5, 4, 1);    // a fast blit
    OV_ImageBlt(dual, 33, 25, 1);  // a clipped one
    EXPECT_EQ(OVMD_RefusedCount(Device(format), OVMD_CALL_BLTFAST), 0);
    t.BindDest(*OV_GetViewportPtr(screen));
    Twin src(fx);
    src.BindSrc();
    RAST_Blit(0, 0, 12, 10, 5, 4, static_cast<int32_t>(key), 1);
    RAST_Blit(0, 0, 12, 10, 33, 25, static_cast<int32_t>(key), 1);
    EXPECT_TRUE(SameAs(t));
  }
}

TEST_F(CommandEdges, RenderToSwitchesAmongTheImagesStorages) {
  Screen320();
  const int32_t dual = OV_ImageCreate(screen_, 8, 8, 32, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  OV_SetCurrentSurface(dual);
  EXPECT_EQ(OV_ImageRenderTo(dual, OV_KIND_TEXTURE), 0);  // no texture: nothing changes
  EXPECT_EQ(OV_ImageGetRenderTo(dual), OV_KIND_FX);
  EXPECT_EQ(OV_ImageRenderTo(dual, 3), 0);
  EXPECT_EQ(OV_ImageGetRenderTo(dual), OV_KIND_FX);
  ASSERT_EQ(OV_LockSurface(dual), 1);
  const Census before = Count();
  EXPECT_EQ(OV_ImageRenderTo(dual, OV_KIND_VIDEO), 0);
  EXPECT_EQ(OV_ImageGetRenderTo(dual), OV_KIND_VIDEO);
  EXPECT_TRUE(Sound(before));  // unlocked by the switch
  // The commands see the new kind at once: a fill on the video surface.
  OVMD_LogClear(Dev());
  OV_Cls(0x00FF0000);
  EXPECT_EQ(Calls(OVMD_CALL_BLT), 1);
  EXPECT_EQ(PixelAt(dual, 7, 7), 0x00FF0000u);
}

}  // namespace
}  // namespace gfx_test
