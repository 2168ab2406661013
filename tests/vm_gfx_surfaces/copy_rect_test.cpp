// The rectangle copy between surfaces: clipping against a reference over
// seeded rectangles on every kind of surface, the path each pair of kinds
// takes, what it locks, and the numbers it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx_support/gfx_fixture.h"
#include "rast/core/render_state.h"

namespace gfx_test {
namespace {

using CopyRectTest = GfxTest;

// A surface's pixels as words, row by row.
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> v;
  uint32_t& at(int64_t x, int64_t y) { return v[static_cast<size_t>(y * width + x)]; }
  uint32_t at(int64_t x, int64_t y) const { return v[static_cast<size_t>(y * width + x)]; }
};

Pixels Snap(int32_t surface) {
  Pixels p{OV_SurfaceWidth(surface), OV_SurfaceHeight(surface), {}};
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) p.v.push_back(GfxTest::PixelAt(surface, x, y));
  }
  return p;
}

struct Copy {
  int32_t x1, y1, x2, y2, dx, dy, mode;
};

// What a copy must leave in the destination: every source pixel inside the
// rectangle (corners in either order) and inside the source lands at its
// place relative to (dx, dy) when that place is inside the destination's
// viewport; pixels equal to key are left out when keyed.
Pixels Reference(const Pixels& src, Pixels dst, const OV_Viewport& v, const Copy& c, bool keyed,
                 uint32_t key) {
  const int64_t sx1 = std::min(c.x1, c.x2), sx2 = std::max(c.x1, c.x2);
  const int64_t sy1 = std::min(c.y1, c.y2), sy2 = std::max(c.y1, c.y2);
  for (int64_t sy = std::max<int64_t>(sy1, 0); sy < std::min<int64_t>(sy2, src.height); ++sy) {
    for (int64_t sx = std::max<int64_t>(sx1, 0); sx < std::min<int64_t>(sx2, src.width); ++sx) {
      const int64_t tx = c.dx + (sx - sx1), ty = c.dy + (sy - sy1);
      if (tx < v.left || tx >= v.right || ty < v.top || ty >= v.bottom) continue;
      if (keyed && src.at(sx, sy) == key) continue;
      dst.at(tx, ty) = src.at(sx, sy);
    }
  }
  return dst;
}

uint32_t ValueMask(int32_t format) {
  switch (format) {
    case 1:
      return 0xFFFF;
    case 2:
      return 0x7FFF;
    case 3:
      return 0xFFFFFF;
    default:
      return 0xFFFFFFFF;
  }
}

bool IsDisplay(int32_t kind) { return kind == OV_KIND_VIDEO || kind == OV_KIND_TEXTURE; }

// Seeded copies among a screen and FX, video and texture images of one
// format, viewports moved at random, every pair of surfaces, both modes.
TEST_F(CopyRectTest, CopiesMatchTheReferenceOverSeededRectangles) {
  const uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  const auto offset = [&](int32_t low, int32_t high) {
    return low + static_cast<int32_t>(rng() % static_cast<uint32_t>(high - low));
  };
  // Mostly near the surfaces, reversed corners included; now and then an
  // extreme number.
  const auto near = [&](int32_t low, int32_t high) {
    switch (rng() % 32) {
      case 0:
        return INT32_MIN + static_cast<int32_t>(rng() % 3);
      case 1:
        return INT32_MAX - static_cast<int32_t>(rng() % 3);
      default:
        return low + static_cast<int32_t>(rng() % static_cast<uint32_t>(high - low));
    }
  };
  for (int32_t format = 1; format <= 5; ++format) {
    const int32_t screen = MakeScreen(format, 48, 40);
    std::vector<int32_t> surfaces = {screen, MakeFXImage(screen, 40, 30),
                                     MakeFXImage(screen, 24, 20), MakeVideoImage(screen, 30, 26)};
    // Textures of a format-5 screen are format 4 (no alpha formats), which
    // the display cannot blit to or from format 5.
    if (format != 5) surfaces.push_back(MakeVideoImage(screen, 20, 30, OV_IMAGE_TEXTURE));
    OV_ImageMaskColour(surfaces[3], 0x00808080);
    uint32_t videoKey = 0;
    ASSERT_EQ(OVMD_ColourKey(Image(surfaces[3])->videoSurface, &videoKey), 1);
    std::uniform_int_distribution<uint32_t> value;
    for (const int32_t n : surfaces) {
      ASSERT_GT(n, 0);
      // One pixel in eight is the video image's colour key.
      Paint(n, [&](int32_t, int32_t) {
        const uint32_t v = value(rng) & ValueMask(format);
        return rng() % 8 == 0 ? videoKey : v;
      });
    }
    int32_t copied = 0;
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t src = surfaces[rng() % surfaces.size()];
      const int32_t dst = surfaces[rng() % surfaces.size()];
      const int32_t srcKind = OV_GetImageTypePtr(src)->kind;
      const int32_t dstKind = OV_GetImageTypePtr(dst)->kind;
      // The rasteriser's blit within one buffer is not a copy through a temporary.
      if (src == dst && !(IsDisplay(srcKind) && IsDisplay(dstKind))) continue;
      const int32_t sw = OV_SurfaceWidth(src), sh = OV_SurfaceHeight(src);
      const int32_t dw = OV_SurfaceWidth(dst), dh = OV_SurfaceHeight(dst);
      if (rng() % 2) {
        OV_SurfaceSetViewport(dst, 0, 0, dw, dh);
      } else {
        OV_SurfaceSetViewport(dst, near(-4, dw + 4), near(-4, dh + 4), near(-4, dw + 4),
                              near(-4, dh + 4));
      }
      // Corners a width apart, given in either order.
      int32_t x1 = near(-4, sw), y1 = near(-4, sh);
      int32_t x2 = x1 >= sw ? near(-4, sw) : x1 + offset(1, sw + 1);
      int32_t y2 = y1 >= sh ? near(-4, sh) : y1 + offset(1, sh + 1);
      if (rng() % 4 == 0) std::swap(x1, x2);
      if (rng() % 4 == 0) std::swap(y1, y2);
      const Copy c{
          x1, y1, x2, y2, near(-sw / 2, dw), near(-sh / 2, dh), static_cast<int32_t>(rng() % 2)};
      uint32_t key = 0;
      const bool keyed = c.mode == 1 && IsDisplay(srcKind) && IsDisplay(dstKind) &&
                         OVMD_ColourKey(OV_GetGfxSurface(src), &key) == 1;
      const Pixels before = Snap(dst);
      const Pixels expected = Reference(Snap(src), before, *OV_GetViewportPtr(dst), c, keyed, key);
      const Census census = Count();
      OV_SurfaceCopyRect(src, c.x1, c.y1, c.x2, c.y2, dst, c.dx, c.dy, c.mode);
      const Pixels got = Snap(dst);
      ASSERT_TRUE(got.v == expected.v)
          << "seed " << seed << " format " << format << " copy " << i << ": " << src << " -> "
          << dst << " (" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ") to (" << c.dx
          << ", " << c.dy << ") mode " << c.mode;
      ASSERT_TRUE(Sound(census)) << "format " << format << " copy " << i;
      copied += got.v != before.v;
    }
    // The rectangles are drawn so that many copies change something.
    EXPECT_GT(copied, 120) << "format " << format;
  }
}

TEST_F(CopyRectTest, ReversedCornersCopyTheSameRectangle) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t src = MakeFXImage(screen, 40, 50);
  const int32_t dst = MakeFXImage(screen, 40, 50);
  Paint(src, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 100 + y); });
  OV_SurfaceCopyRect(src, 10, 40, 30, 20, dst, 0, 0, 0);
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const bool inside = x < 20 && y < 20;
      ASSERT_EQ(PixelAt(dst, x, y), inside ? static_cast<uint32_t>((x + 10) * 100 + y + 20) : 0u)
          << x << ", " << y;
    }
  }
}

// The display copies kinds 1 and 4 among themselves, the rasteriser every
// pair with an FX image; a screen of kind 2 has nothing to copy.
TEST_F(CopyRectTest, KindPairsChooseTheirPath) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t fxScreen = MakeScreen(4, 32, 32, OV_KIND_FX);
  const int32_t video = MakeVideoImage(screen, 16, 16);
  const int32_t fx = MakeFXImage(screen, 16, 16);
  const int32_t texture = MakeVideoImage(screen, 16, 16, OV_IMAGE_TEXTURE);
  struct Case {
    int32_t src, dst;
    int32_t blts;   // display blits made
    int32_t locks;  // display locks taken (and given back)
    bool copies;
  } const cases[] = {
      {video, screen, 1, 0, true}, {screen, texture, 1, 0, true}, {texture, video, 1, 0, true},
      {fx, screen, 0, 1, true},    {video, fx, 0, 1, true},       {texture, fx, 0, 1, true},
      {fx, texture, 0, 1, true},   {fx, fxScreen, 0, 0, false},   {fxScreen, fx, 0, 0, false},
  };
  for (const Case& c : cases) {
    Paint(c.src,
          [](int32_t x, int32_t y) { return 0x01000000u | static_cast<uint32_t>(x << 8 | y); });
    Paint(c.dst, [](int32_t, int32_t) { return 0u; });
    OVMD_LogClear(Device(4));
    const Census before = Count();
    OV_SurfaceCopyRect(c.src, 0, 0, 8, 8, c.dst, 3, 2, 0);
    EXPECT_TRUE(Sound(before)) << c.src << " -> " << c.dst;
    int32_t blts = 0, locks = 0, unlocks = 0;
    for (int32_t i = 0; i < OVMD_LogCount(Device(4)); ++i) {
      OVMD_Call call{};
      OVMD_LogEntry(Device(4), i, &call);
      blts += call.call == OVMD_CALL_BLT;
      locks += call.call == OVMD_CALL_LOCK;
      unlocks += call.call == OVMD_CALL_UNLOCK;
    }
    EXPECT_EQ(blts, c.blts) << c.src << " -> " << c.dst;
    EXPECT_EQ(locks, c.locks) << c.src << " -> " << c.dst;
    EXPECT_EQ(unlocks, c.locks) << c.src << " -> " << c.dst;
    EXPECT_EQ(PixelAt(c.dst, 4, 3), c.copies ? 0x01000101u : 0u) << c.src << " -> " << c.dst;
  }
}

TEST_F(CopyRectTest, TheRasteriserCopyConvertsBetweenFormats) {
  const int32_t wide = MakeScreen(4, 32, 32);
  const int32_t narrow = MakeScreen(1, 32, 32);
  const int32_t from = MakeFXImage(wide, 4, 1);
  const int32_t to = MakeFXImage(narrow, 4, 1);
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  Paint(from, [&](int32_t x, int32_t) { return colours[x]; });
  OV_SurfaceCopyRect(from, 0, 0, 4, 1, to, 0, 0, 0);
  const uint32_t expected[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(to, x, 0), expected[x]) << x;
}

TEST_F(CopyRectTest, UnlocksOnlyWhatItLockedAndSkipsWhatItCannotLock) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t fx = MakeFXImage(screen, 8, 8);
  Paint(fx, [](int32_t, int32_t) { return 0x55u; });
  // The host holds the source: it stays locked.
  ASSERT_EQ(OV_LockSurface(fx), 1);
  Census before = Count();
  OV_SurfaceCopyRect(fx, 0, 0, 8, 8, screen, 0, 0, 0);
  EXPECT_TRUE(Sound(before, {fx}));
  EXPECT_EQ(PixelAt(screen, 7, 7), 0x55u);
  ASSERT_EQ(OV_UnLockSurface(fx), 1);
  // The destination refuses its lock: no copy, and the source is given back.
  Paint(screen, [](int32_t, int32_t) { return 0u; });
  OVMD_FailLock(Device(4), 1);
  before = Count();
  OV_SurfaceCopyRect(fx, 0, 0, 8, 8, screen, 0, 0, 0);
  EXPECT_TRUE(Sound(before));
  EXPECT_EQ(PixelAt(screen, 7, 7), 0u);
  // Without the blit bound the copy is inert.
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  table.RAST_Blit = nullptr;
  ovm::gfx::BindRasteriserTable(table);
  OV_SurfaceCopyRect(fx, 0, 0, 8, 8, screen, 0, 0, 0);
  EXPECT_TRUE(Sound(before));
  EXPECT_EQ(PixelAt(screen, 7, 7), 0u);
}

TEST_F(CopyRectTest, MinusOneIsTheCurrentSurfaceWhoseViewportComesBack) {
  const int32_t screen = MakeScreen(4, 64, 48);
  const int32_t fx = MakeFXImage(screen, 8, 8);
  Paint(fx, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + 8 * y + 1); });
  OV_SetCurrentSurface(screen);
  OV_SurfaceSetViewport(screen, 4, 4, 40, 40);
  OV_SetCurrentSurface(screen);
  OV_SurfaceCopyRect(fx, 0, 0, 8, 8, -1, 10, 10, 0);
  EXPECT_EQ(PixelAt(screen, 10, 10), 1u);
  OV_SurfaceCopyRect(-1, 10, 10, 12, 12, fx, 0, 0, 0);
  EXPECT_EQ(PixelAt(fx, 1, 1), 10u);
  const ovr::Viewport& v = ovr::gState.view;
  EXPECT_EQ(v.left, 4);
  EXPECT_EQ(v.top, 4);
  EXPECT_EQ(v.right, 40);
  EXPECT_EQ(v.bottom, 40);
  // With no current surface, -1 names nothing.
  OV_SetCurrentSurface(0);
  const Pixels before = Snap(fx);
  OV_SurfaceCopyRect(-1, 0, 0, 8, 8, fx, 0, 0, 0);
  OV_SurfaceCopyRect(fx, 0, 0, 8, 8, -1, 0, 0, 0);
  EXPECT_TRUE(Snap(fx).v == before.v);
}

TEST_F(CopyRectTest, HostileSurfacesCopyNothing) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t fx = MakeFXImage(screen, 8, 8);
  Paint(fx, [](int32_t, int32_t) { return 7u; });
  for (const Hostile& h : HostileNumbers(0)) {
    const Census before = Count();
    const Pixels screenBefore = Snap(screen);
    OV_SurfaceCopyRect(h.number, 0, 0, 8, 8, screen, 0, 0, 0);
    OV_SurfaceCopyRect(fx, 0, 0, 8, 8, h.number, 0, 0, 0);
    EXPECT_TRUE(Snap(screen).v == screenBefore.v) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
}

}  // namespace
}  // namespace gfx_test
