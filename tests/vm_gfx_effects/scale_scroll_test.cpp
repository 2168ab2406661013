// The two effects that remake an image. The resize: its sizes from factors
// and from sizes (with hostile floats), the cap, a scale of 1 that copies
// every pixel, larger and smaller pictures that keep their corners and
// order, every storage and the creation flags kept, and a failure at any
// allocation leaving the image exactly as it was with nothing leaked. The
// scroll: wrap-around in both directions by more than the size, the mask
// colour, and the images it leaves alone.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/vm_gfx_effects/effects_fixture.h"
#include "tests/vm_gfx_effects/failing_alloc.h"
#include "vm/gfx/image_effects.h"

namespace gfx_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A word that names the pixel (x, y) in any format: distinct for every
// pixel of pictures up to 64 x 64, and kept whole by a 16-bit format.
uint32_t Name(int32_t x, int32_t y) { return static_cast<uint32_t>((y << 6) | x); }

class ScaleTest : public EffectsTest {
 protected:
  // An image of the storages in flags on a screen of the format, every
  // storage painted with Name.
  int32_t Named(int32_t format, int32_t w, int32_t h, int32_t flags) {
    const int32_t screen = MakeScreen(format, 16, 16);
    Screen(screen)->device3D = MakeTextureDevice({FormatDesc(format)});
    const int32_t n = OV_ImageCreate(screen, w, h, DepthOf(format), flags);
    EXPECT_GT(n, 0);
    for (const Storage& st : StoragesOf(n)) PaintStorage(st, &Name);
    return n;
  }

  // Where each pixel of a storage came from: (x, y) of the Name it holds.
  static std::pair<int32_t, int32_t> Source(const Storage& st, int32_t x, int32_t y) {
    const uint32_t word = Word(st, x, y);
    return {static_cast<int32_t>(word & 63), static_cast<int32_t>((word >> 6) & 63)};
  }

  // Every storage's bytes, every record word, for "exactly as it was".
  struct Snapshot {
    std::vector<uint8_t> record;
    std::vector<std::vector<uint8_t>> pixels;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot Snap(int32_t n) {
    const auto* bytes = static_cast<const uint8_t*>(VM_BankPtr(n));
    Snapshot s{{bytes, bytes + sizeof(ImageRecord)}, {}};
    for (const Storage& st : StoragesOf(n)) {
      s.pixels.emplace_back(st.pixels, st.pixels + static_cast<ptrdiff_t>(st.pitch) * st.height);
    }
    return s;
  }
};

TEST_F(ScaleTest, NewSizesFromFactorsAndSizes) {
  struct Case {
    int32_t w, h;
    float sx, sy;
    int32_t mode;
    int32_t result, nw, nh;
  };
  const std::vector<Case> cases = {
      {100, 40, 2.0f, 0.5f, 0, 1, 200, 20},     {100, 40, 64.7f, 32.2f, 1, 1, 64, 32},
      {100, 40, 64.7f, 32.2f, 7, 1, 64, 32},    {100, 40, 1.0f, 1.0f, 0, 1, 100, 40},
      {100, 40, 0.009f, 1.0f, 0, 0, 100, 40},  // 0.9 pixels wide
      {100, 40, 0.5f, 0.0f, 1, 0, 100, 40},     {100, 40, 1.999f, 1.0f, 1, 1, 1, 1},
      {100, 40, 5000.0f, 3.0f, 1, 1, 4000, 3},  {100, 40, 3.0f, 5000.0f, 1, 1, 3, 4000},
      {100, 40, 40.0f, 0.1f, 0, 1, 4000, 4},    {3, 2, 1333.4f, 1.0f, 0, 1, 4000, 2},
      {100, 40, kNaN, 1.0f, 0, 0, 100, 40},     {100, 40, 1.0f, kNaN, 1, 0, 100, 40},
      {100, 40, kInf, 2.0f, 1, 1, 4000, 2},     {100, 40, 0.05f, kInf, 0, 1, 5, 4000},
      {100, 40, -kInf, 2.0f, 0, 0, 100, 40},    {100, 40, FLT_MAX, FLT_MAX, 0, 1, 4000, 4000},
      {100, 40, -FLT_MAX, 2.0f, 1, 0, 100, 40}, {100, 40, -0.0f, 2.0f, 0, 0, 100, 40},
      {100, 40, FLT_MIN, 2.0f, 1, 0, 100, 40},  {100, 40, -2.0f, -0.5f, 0, 0, 100, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Call("OV_ImageScale", c.w, c.h, c.sx, c.sy, c.mode));
    const int32_t screen = MakeScreen(1, 8, 8);
    const int32_t n = MakeFXImage(screen, c.w, c.h);
    const Census before = Count();
    EXPECT_EQ(OV_ImageScale(n, c.sx, c.sy, c.mode), c.result);
    EXPECT_EQ(OV_SurfaceWidth(n), c.nw);
    EXPECT_EQ(OV_SurfaceHeight(n), c.nh);
    const OV_Viewport v = *OV_GetViewportPtr(n);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, c.nw);
    EXPECT_EQ(v.bottom, c.nh);
    // The FX bank is height x FXRowBytes(width): Sound checks its size.
    EXPECT_EQ(Image(n)->fx.fxPitch, ovm::gfx::FXRowBytes(c.nw, 1));
    EXPECT_TRUE(Sound(before));
    OV_ImageDelete(n);
  }
}

TEST_F(ScaleTest, ScaleOneCopiesEveryPixelOfEveryStorage) {
  for (int32_t format = 1; format <= 5; ++format) {
    for (const int32_t flags :
         {OV_IMAGE_FX, OV_IMAGE_VIDEO, OV_IMAGE_TEXTURE, OV_IMAGE_VIDEO | OV_IMAGE_FX,
          OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE}) {
      if (format == 5 && (flags & OV_IMAGE_TEXTURE)) continue;  // no texture of format 5
      SCOPED_TRACE(::testing::Message() << "format " << format << ", flags " << flags);
      for (const auto& [w, h] :
           std::vector<std::pair<int32_t, int32_t>>{{13, 7}, {1, 5}, {6, 1}, {1, 1}}) {
        const int32_t n = Named(format, w, h, flags);
        ASSERT_EQ(OV_ImageScale(n, 1.0f, 1.0f, 0), 1);
        for (const Storage& st : StoragesOf(n)) {
          ASSERT_EQ(st.width, w);
          ASSERT_EQ(st.height, h);
          for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
              ASSERT_EQ(Source(st, x, y), std::make_pair(x, y)) << w << " x " << h;
        }
        OV_ImageDelete(n);
      }
    }
  }
}

// Larger and smaller pictures: the first and last pixels take the first and
// last texels, sources never run backwards, a larger picture uses every
// source column and row, and a smaller one never repeats one.
TEST_F(ScaleTest, ResizedPicturesKeepTheirCornersAndOrder) {
  struct Case {
    int32_t w, h, nw, nh;
  };
  const std::vector<Case> cases = {{10, 8, 25, 17}, {10, 8, 4, 3},   {7, 9, 7, 30},
                                   {12, 5, 1, 5},   {12, 5, 12, 1},  {9, 9, 1, 1},
                                   {1, 1, 6, 4},    {33, 20, 64, 2}, {64, 64, 63, 65}};
  for (int32_t format = 1; format <= 5; ++format) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "format " << format << ": " << c.w << " x " << c.h
                                        << " to " << c.nw << " x " << c.nh);
      const int32_t n = Named(format, c.w, c.h, OV_IMAGE_FX);
      ASSERT_EQ(OV_ImageScale(n, static_cast<float>(c.nw), static_cast<float>(c.nh), 1), 1);
      const Storage st = FXStorage(n);
      ASSERT_EQ(st.width, c.nw);
      ASSERT_EQ(st.height, c.nh);
      EXPECT_EQ(Source(st, 0, 0), std::make_pair(0, 0));
      EXPECT_EQ(Source(st, c.nw - 1, c.nh - 1),
                std::make_pair(c.nw > 1 ? c.w - 1 : 0, c.nh > 1 ? c.h - 1 : 0));
      for (int32_t y = 0; y < c.nh; ++y) {
        for (int32_t x = 0; x < c.nw; ++x) {
          const auto [sx, sy] = Source(st, x, y);
          // Every pixel of a row from one source row, of a column from one column.
          ASSERT_EQ(sy, Source(st, 0, y).second) << x << ", " << y;
          ASSERT_EQ(sx, Source(st, x, 0).first) << x << ", " << y;
          if (x > 0) {
            const int32_t step = sx - Source(st, x - 1, y).first;
            ASSERT_GE(step, c.nw >= c.w ? 0 : 1) << x << ", " << y;
            if (c.nw >= c.w) {
              ASSERT_LE(step, 1) << x << ", " << y;
            }
          }
          if (y > 0) {
            const int32_t step = sy - Source(st, x, y - 1).second;
            ASSERT_GE(step, c.nh >= c.h ? 0 : 1) << x << ", " << y;
            if (c.nh >= c.h) {
              ASSERT_LE(step, 1) << x << ", " << y;
            }
          }
        }
      }
      OV_ImageDelete(n);
    }
  }
}

// The FX picture is the rasteriser's textured quad of the old buffer,
// drawn onto a zeroed twin of the new size.
TEST_F(ScaleTest, TheFXPictureIsOneTexturedQuad) {
  for (int32_t format = 1; format <= 5; ++format) {
    const int32_t n = Named(format, 37, 23, OV_IMAGE_FX);
    PaintAll(BaseSeed() + static_cast<uint32_t>(format));
    const Storage old = FXStorage(n);
    const std::vector<uint8_t> texels(old.pixels,
                                      old.pixels + static_cast<ptrdiff_t>(old.pitch) * old.height);
    ASSERT_EQ(OV_ImageScale(n, 2.5f, 0.7f, 0), 1);
    const Storage now = FXStorage(n);
    std::vector<uint8_t> twin(static_cast<size_t>(now.pitch) * static_cast<size_t>(now.height));
    SurfaceDesc* t =
        RAST_AllocSurfaceDesc(format, const_cast<uint8_t*>(texels.data()), old.pitch, 37, 23);
    SpriteDrawMode* m = TPD_Alloc();
    RAST_SetBuffer(twin.data(), now.pitch, format);
    RAST_SetBufferViewPort(0, 0, now.width, now.height);
    const ovm::gfx::ScaleQuad q = ovm::gfx::ScaleQuadFor(37, 23, now.width, now.height);
    RAST_QuadT(t, q.x[0], q.y[0], q.u[0], q.v[0], q.x[1], q.y[1], q.u[1], q.v[1], q.x[2], q.y[2],
               q.u[2], q.v[2], q.x[3], q.y[3], q.u[3], q.v[3], m);
    TPD_Free(m);
    RAST_FreeSurfaceDesc(t);
    EXPECT_EQ(std::memcmp(twin.data(), now.pixels, twin.size()), 0) << "format " << format;
    OV_ImageDelete(n);
  }
}

TEST_F(ScaleTest, EveryStorageFlagAndTheMaskColourAreKept) {
  for (const int32_t flags :
       {OV_IMAGE_VIDEO | OV_IMAGE_SYSTEMMEMORY | OV_IMAGE_FX | OV_IMAGE_TEXTURE,
        OV_IMAGE_VIDEO | OV_IMAGE_FX, OV_IMAGE_FX | OV_IMAGE_TEXTURE}) {
    SCOPED_TRACE(flags);
    const int32_t n = Named(4, 20, 10, flags);
    OV_ImageRenderTo(n, OV_KIND_FX);
    OV_ImageMaskColour(n, 0xFF00FF);
    const Census before = Count();
    OVMD_LogClear(Device(4));
    ASSERT_EQ(OV_ImageScale(n, 0.5f, 3.0f, 0), 1);
    const ImageRecord& img = *Image(n);
    EXPECT_EQ(img.type.flags, flags);
    EXPECT_EQ(img.type.kind, OV_KIND_FX);
    EXPECT_EQ(img.maskColour, 0xFF00FFu);
    for (const Storage& st : StoragesOf(n)) {
      EXPECT_EQ(st.width, 10);
      EXPECT_EQ(st.height, 30);
    }
    // The new video surface in the memory the flags ask for.
    std::vector<uint32_t> caps;
    for (int32_t i = 0; i < OVMD_LogCount(Device(4)); ++i) {
      OVMD_Call call{};
      OVMD_LogEntry(Device(4), i, &call);
      if (call.call == OVMD_CALL_CREATE && !(call.flags & OV_CAPS_TEXTURE))
        caps.push_back(call.flags);
    }
    const uint32_t memory =
        (flags & OV_IMAGE_SYSTEMMEMORY) ? OV_CAPS_SYSTEMMEMORY : OV_CAPS_VIDEOMEMORY;
    EXPECT_EQ(caps,
              (flags & OV_IMAGE_VIDEO) ? std::vector<uint32_t>{memory} : std::vector<uint32_t>{});
    for (OV_DisplaySurface* d : {img.videoSurface, img.texture}) {
      uint32_t key = 0;
      if (!d) continue;
      EXPECT_EQ(OVMD_ColourKey(d, &key), 1);
      EXPECT_EQ(key, 0xFF00FFu);
    }
    EXPECT_TRUE(Sound(before));
  }
}

// The image locked by the host, current or not: unlocked by the resize,
// and the current surface and its viewport given back.
TEST_F(ScaleTest, ALockedOrCurrentImageIsResizedAndTheCurrentSurfaceKept) {
  const int32_t n = Named(4, 20, 10, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  const int32_t screen = Image(n)->screen;
  for (const int32_t current : {screen, n}) {
    OV_SetCurrentSurface(current);
    ASSERT_EQ(OV_LockSurface(n), 1);
    const Census before = Count();
    ASSERT_EQ(OV_ImageScale(n, 1.5f, 1.5f, 0), 1);
    EXPECT_EQ(Image(n)->lock.locked, 0);
    EXPECT_EQ(OV_GetCurrentSurface(), current);
    EXPECT_TRUE(RasteriserViewportIs(*OV_GetViewportPtr(current)));
    EXPECT_TRUE(Sound(before));
  }
  // Drawing on the resized current image reaches its new far corner.
  OV_SetCurrentSurface(n);
  OV_ImageRenderTo(n, OV_KIND_FX);
  OV_Box(0, 0, 45, 22, 0xFFFFFF, 2);
  EXPECT_EQ(PixelAt(n, 44, 21), 0xFFFFFFu);
}

// Failure injection at every allocation a resize makes: the n-th bank
// (the image record's, the FX buffer's), the n-th display surface, and the rasteriser's texture
// description and draw mode. Each leaves the image exactly as it was, and nothing behind.
int32_t g_descFailIn = 0, g_modeFailIn = 0;
SurfaceDesc* FailingDesc(int32_t format, void* pixels, int32_t pitch, int32_t w, int32_t h) {
  if (g_descFailIn > 0 && --g_descFailIn == 0) return nullptr;
  return RAST_AllocSurfaceDesc(format, pixels, pitch, w, h);
}
SpriteDrawMode* FailingMode() {
  if (g_modeFailIn > 0 && --g_modeFailIn == 0) return nullptr;
  return TPD_Alloc();
}

TEST_F(ScaleTest, AFailureAtAnyAllocationLeavesTheImageAsItWas) {
  const int32_t all = OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE;
  const int32_t n = Named(4, 12, 9, all);
  OV_ImageMaskColour(n, 0x123456);
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  table.RAST_AllocSurfaceDesc = &FailingDesc;
  table.TPD_Alloc = &FailingMode;
  ovm::gfx::BindRasteriserTable(table);
  const int32_t refused = BanksRefused();
  struct Point {
    const char* what;
    std::function<void(int32_t)> arm;
  };
  const std::vector<Point> points = {
      {"bank", [](int32_t k) { FailBankIn(k); }},
      {"display surface", [&](int32_t k) { OVMD_FailCreate(Device(4), k); }},
      {"texture description", [](int32_t k) { g_descFailIn = k; }},
      {"draw mode", [](int32_t k) { g_modeFailIn = k; }},
  };
  for (const Point& p : points) {
    int32_t failures = 0;
    for (int32_t k = 1;; ++k) {
      SCOPED_TRACE(::testing::Message() << p.what << " " << k << " fails");
      const Snapshot before = Snap(n);
      const Census census = Count();
      p.arm(k);
      const int32_t scaled = OV_ImageScale(n, 2.0f, 3.0f, 0);
      p.arm(0);
      if (scaled == 1) break;
      ++failures;
      EXPECT_TRUE(Snap(n) == before);
      EXPECT_TRUE(Sound(census));
      ASSERT_LT(k, 50);
    }
    // The successful call grew the image: back to 12 x 9 for the next point.
    EXPECT_GE(failures, 1) << p.what;
    ASSERT_EQ(OV_ImageScale(n, 12.0f, 9.0f, 1), 1);
  }
  // The new record's bank and the new FX bank.
  EXPECT_EQ(BanksRefused() - refused, 2);
  ovm::gfx::BindRasteriserTable(LinkedRasteriser());
}

TEST_F(ScaleTest, AScreenOrAnImageWithoutItsScreenIsNotResized) {
  const int32_t screen = MakeScreen(4, 16, 16);
  const int32_t n = MakeFXImage(screen, 8, 8);
  const Census before = Count();
  EXPECT_EQ(OV_ImageScale(screen, 2.0f, 2.0f, 0), 0);
  EXPECT_EQ(OV_SurfaceWidth(screen), 16);
  Image(n)->screen = 0;
  EXPECT_EQ(OV_ImageScale(n, 2.0f, 2.0f, 0), 0);
  EXPECT_EQ(OV_SurfaceWidth(n), 8);
  Image(n)->screen = screen;
  EXPECT_TRUE(Sound(before));
}

TEST_F(ScaleTest, TheCapOnBothSides) {
  const int32_t n = Named(1, 3, 2, OV_IMAGE_FX);
  const Census before = Count();
  ASSERT_EQ(OV_ImageScale(n, 1e9f, 1e9f, 1), 1);
  const Storage st = FXStorage(n);
  EXPECT_EQ(st.width, 4000);
  EXPECT_EQ(st.height, 4000);
  EXPECT_EQ(Source(st, 3999, 3999), std::make_pair(2, 1));
  EXPECT_EQ(Source(st, 0, 3999), std::make_pair(0, 1));
  EXPECT_TRUE(Sound(before));
}

TEST_F(ScaleTest, ScaledSidesFromHostileFloats) {
  struct Case {
    float f;
    int32_t side;
  };
  const std::vector<Case> cases = {
      {kNaN, 0},
      {-kNaN, 0},
      {kInf, 4000},
      {-kInf, 0},
      {0.0f, 0},
      {-0.0f, 0},
      {FLT_MIN, 0},
      {0.999f, 0},
      {1.0f, 1},
      {64.7f, 64},
      {3999.9f, 3999},
      {4000.0f, 4000},
      {4000.5f, 4000},
      {1e30f, 4000},
      {FLT_MAX, 4000},
      {-FLT_MAX, 0},
      {2147483648.0f, 4000},
  };
  for (const Case& c : cases) EXPECT_EQ(ovm::gfx::ScaledSide(c.f), c.side) << c.f;
}

// ---- The scroll -----------------------------------------------------------------------

class ScrollTest : public ScaleTest {};

TEST_F(ScrollTest, ThePictureMovesWithWrapAround) {
  struct Case {
    int32_t dx, dy;
    int32_t xs, ys;  // the move, each within the size
  };
  const std::vector<Case> cases = {
      {10, 0, 10, 0},
      {0, 10, 0, 10},
      {-10, 3, -10, 3},
      {64, -128, 0, 0},
      {130, -70, 2, -6},
      {-129, 75, -1, 11},
      {INT32_MIN, INT32_MAX, INT32_MIN % 64, INT32_MAX % 64},
      {63, 63, 63, 63},
  };
  for (const int32_t flags : {OV_IMAGE_FX, OV_IMAGE_VIDEO}) {
    const int32_t n = Named(2, 64, 64, flags);
    const int32_t screen = Image(n)->screen;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "flags " << flags << ": scroll " << c.dx << ", " << c.dy);
      for (const Storage& st : StoragesOf(n)) PaintStorage(st, &Name);
      OV_SetCurrentSurface(screen);
      const Census before = Count();
      OV_ImageScroll(n, c.dx, c.dy, 0);
      const Storage st = StorageOf(n);
      for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
          ASSERT_EQ(Source(st, x, y),
                    std::make_pair(((x - c.xs) % 64 + 64) % 64, ((y - c.ys) % 64 + 64) % 64))
              << x << ", " << y;
      EXPECT_EQ(OV_GetCurrentSurface(), screen);
      EXPECT_TRUE(RasteriserViewportIs(*OV_GetViewportPtr(screen)));
      EXPECT_TRUE(Sound(before));
    }
  }
}

// Mode 1: the pixels of the mask colour in the moved picture let the
// image's own pixels show.
TEST_F(ScrollTest, TheMaskColourKeepsThePixelsUnderIt) {
  const int32_t n = Named(4, 8, 4, OV_IMAGE_FX);
  OV_ImageMaskColour(n, Name(0, 0));
  OV_ImageScroll(n, 3, 1, 1);
  const Storage st = StorageOf(n);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool masked = x == 3 && y == 1;  // where (0, 0) moved to
      EXPECT_EQ(Source(st, x, y),
                masked ? std::make_pair(3, 1) : std::make_pair((x + 5) % 8, (y + 3) % 4))
          << x << ", " << y;
    }
  }
}

// The scroll moves the storage the image draws to: with a video surface and
// an FX buffer drawing on either, that one alone; a texture image not at
// all (blits draw nothing on a texture).
TEST_F(ScrollTest, OnlyTheStorageDrawnToMoves) {
  struct Case {
    int32_t flags, kind;
    bool videoMoves, fxMoves;
  };
  const std::vector<Case> cases = {
      {OV_IMAGE_VIDEO | OV_IMAGE_FX, OV_KIND_VIDEO, true, false},
      {OV_IMAGE_VIDEO | OV_IMAGE_FX, OV_KIND_FX, false, true},
      {OV_IMAGE_TEXTURE | OV_IMAGE_FX, OV_KIND_TEXTURE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << ", kind " << c.kind);
    const int32_t n = Named(4, 16, 8, c.flags);
    OV_ImageRenderTo(n, c.kind);
    const Census before = Count();
    OV_ImageScroll(n, 5, 0, 0);
    const ImageRecord& img = *Image(n);
    const auto moved = [](const Storage& st) { return Source(st, 5, 0) == std::make_pair(0, 0); };
    const auto kept = [](const Storage& st) { return Source(st, 5, 0) == std::make_pair(5, 0); };
    if (img.videoPresent == 1) {
      const Storage video = DisplayStorage(img.videoSurface);
      EXPECT_TRUE(c.videoMoves ? moved(video) : kept(video));
    }
    if (img.texturePresent == 1) {
      EXPECT_TRUE(kept(DisplayStorage(img.texture)));
    }
    EXPECT_TRUE(c.fxMoves ? moved(FXStorage(n)) : kept(FXStorage(n)));
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(ScrollTest, ScreensEmptyImagesAndFailedCopiesAreLeftAlone) {
  const int32_t screen = MakeScreen(4, 16, 16);
  const int32_t wide = MakeFXImage(screen, 8, 0);
  const int32_t tall = MakeFXImage(screen, 0, 8);
  const int32_t n = Named(4, 8, 8, OV_IMAGE_VIDEO);
  PaintAll(BaseSeed());
  const Twins twins = TwinAll();
  const Census before = Count();
  OV_ImageScroll(screen, 3, 3, 0);
  OV_ImageScroll(wide, 3, 3, 0);
  OV_ImageScroll(tall, 3, 3, 0);
  OVMD_FailCreate(Device(4), 1);  // the copy's video surface
  OV_ImageScroll(n, 3, 3, 0);
  OVMD_FailCreate(Device(4), 0);
  EXPECT_TRUE(twins.Match());
  EXPECT_TRUE(Sound(before));
}

}  // namespace
}  // namespace gfx_test
