// The image table: creation with each storage and its failures, deletion,
// the two clones, the video-to-FX copy and the change to an FX-only image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx_support/gfx_fixture.h"

namespace gfx_test {
namespace {

using ImageTest = GfxTest;

// An FX image is made of two banks: the image record, whose number is returned, and a second bank
// that holds the pixels. That is why the bank count rises by two while no display surface appears.
// A row of 100 pixels at 2 bytes takes 200 bytes and is stored as 208, and 50 such rows give the
// 10400 bytes checked below.
TEST_F(ImageTest, FXImageOfAFormat1Screen) {
  const int32_t screen = MakeScreen(1, 320, 200);
  const Census before = Count();
  const int32_t image = OV_ImageCreate(screen, 100, 50, 16, OV_IMAGE_FX);
  ASSERT_GT(image, 0);
  EXPECT_TRUE(Sound({before.banks + 2, before.liveSurfaces, 0}));
  const ImageRecord* r = Image(image);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(VM_BankSize(image), static_cast<int32_t>(sizeof(ImageRecord)));
  EXPECT_EQ(r->type.kind, OV_KIND_FX);
  EXPECT_EQ(r->type.flags, OV_IMAGE_FX);
  EXPECT_EQ(r->fx.fxPitch, 208);
  EXPECT_EQ(r->fx.fxFormat, 1);
  EXPECT_EQ(r->lock.format, 1);
  EXPECT_EQ(r->lock.locked, 0);
  EXPECT_EQ(VM_BankSize(r->fx.fxBank), 10400);
  EXPECT_EQ(VM_BankType(r->fx.fxBank), 0);
  // The record keeps both the number and the address of its pixel bank. They must agree at
  // creation, because deletion tells by the address whether the number still stands for the same
  // bank.
  EXPECT_EQ(VM_BankPtr(r->fx.fxBank), r->fx.fxPixels);
  const auto* bytes = static_cast<const uint8_t*>(r->fx.fxPixels);
  // A new buffer must read as zero throughout. The sync tests depend on this when they take a
  // first word of 0 to mean that nothing was copied.
  EXPECT_EQ(std::count(bytes, bytes + 10400, 0), 10400);
  EXPECT_EQ(r->viewport.left, 0);
  EXPECT_EQ(r->viewport.top, 0);
  EXPECT_EQ(r->viewport.right, 100);
  EXPECT_EQ(r->viewport.bottom, 50);
  EXPECT_EQ(r->maskColour, 0u);
  EXPECT_EQ(r->size.depth, 16);
  EXPECT_EQ(r->screen, screen);
  EXPECT_EQ(r->directDraw, Screen(screen)->directDraw);
  EXPECT_EQ(r->created, 1);
  EXPECT_EQ(r->videoPresent, 0);
  EXPECT_EQ(r->texturePresent, 0);
}

// A row is rounded up to the next multiple of 8 that lies strictly above its pixel bytes, so an
// exact multiple still grows: 100 pixels of format 4 are 400 bytes and give 408, and 101 pixels
// are 404 bytes and give 408 as well. An empty row still takes 8. Formats 0 and 9 count as one
// byte a pixel, so 8 pixels of format 9 give 16. The last case has 536870910 pixels, or 2147483640
// bytes; the next multiple is 2^31, which no longer fits int32_t, so the result is -1.
TEST_F(ImageTest, FXRowBytesPadsToEightAndEightMore) {
  struct Case {
    int64_t width;
    int32_t format;
    int64_t bytes;
  } const cases[] = {
      {100, 1, 208}, {101, 4, 408}, {100, 4, 408}, {0, 4, 8},  {1, 3, 8},
      {3, 3, 16},    {7, 0, 8},     {8, 9, 16},    {5, 2, 16}, {(INT32_MAX - 8) / 4 + 1, 4, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ovm::gfx::FXRowBytes(c.width, c.format), c.bytes)
        << "width " << c.width << " format " << c.format;
  }
}

// Storages are made in the order video, FX, texture, and each one made sets the kind, so with
// several flags the last in that order wins. The banks column counts the record plus an FX bank if
// there is one; the surfaces column counts one display surface each for video and texture.
// OV_IMAGE_SYSTEMMEMORY adds neither, as it goes with the video surface.
TEST_F(ImageTest, KindIsTheLastStorageMade) {
  const int32_t screen = MakeScreen(4, 64, 64);
  struct Case {
    int32_t flags, kind, banks, surfaces;
  } const cases[] = {
      {OV_IMAGE_VIDEO, OV_KIND_VIDEO, 1, 1},
      {OV_IMAGE_VIDEO | OV_IMAGE_SYSTEMMEMORY, OV_KIND_VIDEO, 1, 1},
      {OV_IMAGE_FX, OV_KIND_FX, 2, 0},
      {OV_IMAGE_TEXTURE, OV_KIND_TEXTURE, 1, 1},
      {OV_IMAGE_VIDEO | OV_IMAGE_FX, OV_KIND_FX, 2, 1},
      {OV_IMAGE_VIDEO | OV_IMAGE_TEXTURE, OV_KIND_TEXTURE, 1, 2},
      {OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE, OV_KIND_TEXTURE, 2, 2},
  };
  for (const Case& c : cases) {
    const Census before = Count();
    const int32_t image = OV_ImageCreate(screen, 16, 8, 32, c.flags);
    ASSERT_GT(image, 0) << "flags " << c.flags;
    EXPECT_EQ(Image(image)->type.kind, c.kind) << "flags " << c.flags;
    EXPECT_EQ(Image(image)->type.flags, c.flags);
    EXPECT_TRUE(Sound({before.banks + c.banks, before.liveSurfaces + c.surfaces, 0}))
        << "flags " << c.flags;
    // Deleting inside the loop brings the counts back to where this case began, which shows that
    // every mix of storages is given back in full.
    EXPECT_EQ(OV_ImageDelete(image), 1);
    EXPECT_TRUE(Sound(before)) << "flags " << c.flags;
  }
}

TEST_F(ImageTest, VideoSurfacesAreRequestedWithTheirMemoryAndCleared) {
  const int32_t screen = MakeScreen(2, 64, 64);
  OV_DisplayDevice* device = Device(2);
  for (const int32_t flags : {OV_IMAGE_VIDEO, OV_IMAGE_VIDEO | OV_IMAGE_SYSTEMMEMORY}) {
    // The log is emptied for each set of flags, so the search below sees calls made from this
    // creation onwards and cannot be satisfied by a fill from the previous pass.
    OVMD_LogClear(device);
    const int32_t image = OV_ImageCreate(screen, 20, 10, 16, flags);
    ASSERT_GT(image, 0);
    const OV_DisplaySurface* video = Image(image)->videoSurface;
    EXPECT_EQ(OVMD_Width(video), 20);
    EXPECT_EQ(OVMD_Height(video), 10);
    EXPECT_EQ(OVMD_Format(video), 2);
    // Created, keyed with the mask colour 0, then cleared over the viewport.
    bool filled = false;
    for (int32_t i = 0; i < OVMD_LogCount(device); ++i) {
      OVMD_Call call{};
      OVMD_LogEntry(device, i, &call);
      // Three things must hold for a call to count: it is aimed at this surface, it is a colour
      // fill, and it succeeded. A later matching fill overwrites the answer of an earlier one, so
      // the last fill has to cover the full 20 by 10 pixels.
      if (call.call == OVMD_CALL_BLT && call.surface == video && (call.flags & OV_BLT_COLOURFILL) &&
          call.result == OV_OK) {
        filled = call.dst.right == 20 && call.dst.bottom == 10;
      }
    }
    EXPECT_TRUE(filled);
    // Starting at 1 lets the check tell a key of 0 that was really read from a variable that was
    // never written.
    uint32_t key = 1;
    EXPECT_EQ(OVMD_ColourKey(video, &key), 1);
    EXPECT_EQ(key, 0u);
  }
}

// Flags that name no storage are refused, and OV_IMAGE_SYSTEMMEMORY by itself is among them. Each
// side is limited on its own account too: 32768 by 1 at 4 bytes a pixel would need a single row of
// 131080 bytes, which fits a bank easily, yet it is refused for its width. The last case has two
// acceptable sides and fails on their product.
TEST_F(ImageTest, RefusedArgumentsMakeNothing) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const Census before = Count();
  struct Case {
    int32_t width, height, flags;
  } const cases[] = {
      {16, 16, 0},
      {16, 16, OV_IMAGE_SYSTEMMEMORY},
      {16, 16, 0x10},
      {-1, 16, OV_IMAGE_FX},
      {16, -1, OV_IMAGE_FX},
      {32768, 1, OV_IMAGE_FX},
      {1, 32768, OV_IMAGE_FX},
      // 32767 rows of 131080 bytes: beyond 2^31 - 1.
      {32767, 32767, OV_IMAGE_FX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OV_ImageCreate(screen, c.width, c.height, 32, c.flags), 0)
        << c.width << " x " << c.height << " flags " << c.flags;
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(ImageTest, HostileScreensMakeNothing) {
  const int32_t screen = MakeScreen(4, 64, 64);
  // A live image is a real record but not a screen, so its number goes into the list as a record
  // of the wrong kind for this argument.
  const int32_t image = MakeFXImage(screen, 8, 8);
  for (const Hostile& h : HostileNumbers(image)) {
    const Census before = Count();
    EXPECT_EQ(OV_ImageCreate(h.number, 8, 8, 32, OV_IMAGE_FX), 0) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
}

// What a storage needs decides whether it can be made. Video and texture surfaces both come from
// the screen's directDraw object, so both fail without it, while an FX buffer is an ordinary bank
// and still succeeds.
TEST_F(ImageTest, NullDisplayObjectsFailTheirStorage) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const Census before = Count();
  Screen(screen)->directDraw = nullptr;
  EXPECT_EQ(OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_VIDEO), 0);
  EXPECT_EQ(OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_TEXTURE), 0);
  EXPECT_GT(OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_FX), 0);
  // This second screen keeps its directDraw object and loses only device3D, which shows that a
  // texture needs both of them.
  const int32_t noTextures = MakeScreen(4, 8, 8);
  Screen(noTextures)->device3D = nullptr;
  EXPECT_EQ(OV_ImageCreate(noTextures, 8, 8, 32, OV_IMAGE_TEXTURE), 0);
  // A device whose table is missing, and one whose operation is.
  OV_DisplayDevice noTable{nullptr};
  OV_DisplayDeviceOps noCreate{nullptr};
  OV_DisplayDevice noOp{&noCreate};
  // A pointer that is not null is not enough: the operations table and the create entry in it must
  // be there as well, or the video storage fails without a call through null.
  for (OV_DisplayDevice* device : {&noTable, &noOp}) {
    Screen(screen)->directDraw = device;
    EXPECT_EQ(OV_ImageCreate(screen, 8, 8, 32, OV_IMAGE_VIDEO), 0);
  }
  // Surfaces are compared here rather than banks, since the FX image and the second screen were
  // meant to be made and stay. The one extra surface belongs to that screen, so none of the
  // refused creations left one.
  EXPECT_EQ(Count().liveSurfaces, before.liveSurfaces + 1);  // noTextures' back surface
}

// The n-th display surface of a creation fails: the image bank, the FX bank
// and every surface made before the failure are given back.
TEST_F(ImageTest, AFailedCreationLeavesNothingBehind) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t all = OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE;
  // With all three flags the display is asked for two surfaces, the video surface first and the
  // texture second, as the FX buffer is a bank. Failing the first stops at the start; failing the
  // second leaves a video surface and an FX bank to be undone.
  for (const int32_t failing : {1, 2}) {
    const Census before = Count();
    OVMD_FailCreate(Device(4), failing);
    EXPECT_EQ(OV_ImageCreate(screen, 16, 16, 32, all), 0) << "create " << failing << " fails";
    EXPECT_TRUE(Sound(before)) << "create " << failing << " fails";
  }
  // Zero switches the injected failure off, so the refusal that follows has the missing texture
  // format as its cause.
  OVMD_FailCreate(Device(4), 0);
  // No texture format of the screen's depth: the video surface and FX bank go.
  Screen(screen)->size.depth = 8;
  const Census before = Count();
  EXPECT_EQ(OV_ImageCreate(screen, 16, 16, 32, all), 0);
  EXPECT_TRUE(Sound(before));
}

// The search walks the offered formats and skips those that are not plain RGB or not of the
// screen's depth. The first usable one is kept as a fallback, and the search ends as soon as the
// screen's own format turns up. On a screen of format 1, an offer of 2 then 1 looks at two formats
// and takes 1, while 2 then 4 looks at both and settles for 2, because 4 has another depth.
TEST_F(ImageTest, TextureFormatIsPlainRGBOfTheScreensDepthPreferringItsOwnFormat) {
  OV_PixelFormatDesc alpha = FormatDesc(5);
  // The refused descriptions are built from format 1, the screen's own format in their cases, with
  // one thing changed each time. Were that change ignored, they would be taken as an exact match
  // at once, so the offer counts of 6 and 3 show that they were passed over.
  OV_PixelFormatDesc lum = FormatDesc(1);
  lum.flags |= OV_PF_LUMINANCE;
  OV_PixelFormatDesc bump = FormatDesc(1);
  bump.flags |= OV_PF_BUMPDUDV;
  OV_PixelFormatDesc bumpLum = FormatDesc(1);
  bumpLum.flags |= OV_PF_BUMPLUMINANCE;
  OV_PixelFormatDesc fourCC = FormatDesc(1);
  fourCC.flags |= OV_PF_FOURCC;
  fourCC.fourCC = 0x31545844;
  OV_PixelFormatDesc codeOnly = FormatDesc(1);
  // A nonzero code without OV_PF_FOURCC is enough for a refusal, so both the flag and the code
  // have to be looked at.
  codeOnly.fourCC = 0x31545844;
  struct Case {
    const char* what;
    int32_t screenFormat;
    std::vector<OV_PixelFormatDesc> offered;
    int32_t chosen;  // the texture's format, 0: creation fails
    int32_t offers;  // formats looked at
  } const cases[] = {
      {"exact first", 1, {FormatDesc(1), FormatDesc(2)}, 1, 1},
      {"exact after another of the depth", 1, {FormatDesc(2), FormatDesc(1)}, 1, 2},
      {"another of the depth", 1, {FormatDesc(2), FormatDesc(4)}, 2, 2},
      {"refused kinds passed over", 1, {lum, bump, bumpLum, fourCC, codeOnly, FormatDesc(1)}, 1, 6},
      {"alpha passed over", 5, {alpha, FormatDesc(4)}, 4, 2},
      {"only refused ones", 1, {lum, fourCC, FormatDesc(4)}, 0, 3},
      {"none at all", 4, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const int32_t screen = MakeScreen(c.screenFormat, 32, 32);
    OV_TextureDevice* textures = MakeTextureDevice(c.offered);
    Screen(screen)->device3D = textures;
    const Census before = Count();
    // The depth of 16 passed here does not steer the choice: the screen of format 5 still ends up
    // with a texture of format 4, since the depth compared is the screen's.
    const int32_t image = OV_ImageCreate(screen, 8, 8, 16, OV_IMAGE_TEXTURE);
    // The count tells when the search stopped, which the chosen format alone cannot show. It is
    // checked before the branch so that it covers failed creations too.
    EXPECT_EQ(OVMD_TextureFormatsOffered(textures), c.offers) << c.what;
    if (c.chosen == 0) {
      EXPECT_EQ(image, 0) << c.what;
      EXPECT_TRUE(Sound(before)) << c.what;
      continue;
    }
    ASSERT_GT(image, 0) << c.what;
    EXPECT_EQ(OVMD_Format(Image(image)->texture), c.chosen) << c.what;
    uint32_t key = 1;
    EXPECT_EQ(OVMD_ColourKey(Image(image)->texture, &key), 1) << c.what;
    EXPECT_EQ(key, 0u) << c.what;
  }
}

TEST_F(ImageTest, DeletingTheCurrentImageMakesItsScreenCurrent) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const Census before = Count();
  // The counts were taken before this image existed, so the check after the deletion asks for its
  // record, FX bank and video surface to be gone together.
  const int32_t image = MakeVideoImage(screen, 8, 8, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  OV_SetCurrentSurface(image);
  OV_SetCurrentBlitFXSurface(image);
  // Deletion has to cope with an image that is locked, current and set for FX blits all at once.
  // No global may keep its number afterwards, because the bank table can give that number to
  // something else.
  ASSERT_EQ(OV_LockSurface(image), 1);
  EXPECT_EQ(OV_ImageDelete(image), 1);
  EXPECT_EQ(OV_GetCurrentSurface(), screen);
  EXPECT_EQ(ovm::gfx::g_surface.blitFXSurface, 0);
  EXPECT_TRUE(Sound(before));
  // The number is dead now, so a second deletion is refused and returns 0.
  EXPECT_EQ(OV_ImageDelete(image), 0);
}

TEST_F(ImageTest, DeleteTouchesNothingThatIsNotAnImageWithItsScreen) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t image = MakeVideoImage(screen, 8, 8);
  for (const Hostile& h : HostileNumbers(screen)) {
    const Census before = Count();
    EXPECT_EQ(OV_ImageDelete(h.number), 0) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
  // An image whose screen number no longer names a screen.
  Image(image)->screen = VM_Alloc(static_cast<int32_t>(sizeof(ScreenRecord)));
  const Census before = Count();
  EXPECT_EQ(OV_ImageDelete(image), 0);
  EXPECT_TRUE(Sound(before));
  Image(image)->screen = screen;
}

// The FX bank number of an image whose bank the host freed and reused is
// not freed with the image.
TEST_F(ImageTest, DeleteFreesTheFXBankOnlyWhileItHoldsTheBuffer) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t image = MakeFXImage(screen, 8, 8);
  const int32_t fxBank = Image(image)->fx.fxBank;
  VM_Free(fxBank);
  // Large enough to be served away from the freed block, so only the number
  // is shared: the case where the bank's address alone tells them apart.
  const int32_t other = VM_Alloc(1 << 20);
  // The test has meaning only if the freed number is handed out again, so this premise is asserted
  // before the deletion.
  ASSERT_EQ(other, fxBank);
  EXPECT_EQ(OV_ImageDelete(image), 1);
  EXPECT_EQ(VM_BankExist(other), 1);
}

// Drawing and reading go to the storage that type.kind names, so the test sets the kind to reach
// each of the three in turn. Adding the kind to the pattern makes their contents differ, and a
// clone that filled all of them from a single source would fail.
TEST_F(ImageTest, ACloneCopiesEveryStorageKindAndMaskColour) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t flags = OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE;
  const int32_t image = MakeVideoImage(screen, 12, 7, flags);
  ASSERT_GT(image, 0);
  ImageRecord* r = Image(image);
  const auto pattern = [](int32_t x, int32_t y) {
    // The factor 13 is larger than the greatest x of 11, so x + 13 * y is different for each
    // pixel, and a shifted row or column shows up.
    return 0x10203u * static_cast<uint32_t>(x + 13 * y);
  };
  for (const int32_t kind : {OV_KIND_VIDEO, OV_KIND_FX, OV_KIND_TEXTURE}) {
    r->type.kind = kind;
    Paint(image, [&](int32_t x, int32_t y) { return pattern(x, y) + static_cast<uint32_t>(kind); });
  }
  OV_ImageMaskColour(image, 0x00FF00FF);
  // Creation with all three flags would end with the kind TEXTURE. Setting FX first means that the
  // copy can have this kind only if the clone takes it over from the source.
  r->type.kind = OV_KIND_FX;
  const Census before = Count();
  const int32_t copy = OV_ImageClone(image);
  ASSERT_GT(copy, 0);
  EXPECT_TRUE(Sound({before.banks + 2, before.liveSurfaces + 2, 0}));
  const ImageRecord* c = Image(copy);
  EXPECT_EQ(c->type.kind, OV_KIND_FX);
  EXPECT_EQ(c->type.flags, flags);
  EXPECT_EQ(c->maskColour, 0x00FF00FFu);
  EXPECT_NE(c->fx.fxBank, r->fx.fxBank);
  EXPECT_NE(c->videoSurface, r->videoSurface);
  // The mask colour has to reach the display surfaces as their colour key and not just the record,
  // since keyed blits read it there.
  for (const OV_DisplaySurface* s : {c->videoSurface, c->texture}) {
    uint32_t key = 0;
    EXPECT_EQ(OVMD_ColourKey(s, &key), 1);
    EXPECT_EQ(key, 0x00FF00FFu);
  }
  for (const int32_t kind : {OV_KIND_VIDEO, OV_KIND_FX, OV_KIND_TEXTURE}) {
    r->type.kind = kind;
    Image(copy)->type.kind = kind;
    for (int32_t y = 0; y < 7; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        ASSERT_EQ(PixelAt(copy, x, y), PixelAt(image, x, y))
            << "kind " << kind << " at " << x << ", " << y;
      }
    }
  }
}

// The two clones report a number that is no image differently, -1 from OV_ImageClone and 0 from
// the older one. A creation that fails inside either gives 0, so a caller that tests only for -1
// would miss it.
TEST_F(ImageTest, CloneOfWhatIsNoImageIsMinusOne) {
  const int32_t screen = MakeScreen(4, 64, 64);
  for (const Hostile& h : HostileNumbers(screen)) {
    const Census before = Count();
    EXPECT_EQ(OV_ImageClone(h.number), -1) << h.what;
    EXPECT_EQ(OV_ImageClone_ORIGINAL(h.number), 0) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
  // Creation of the copy fails: its result.
  const int32_t image = MakeVideoImage(screen, 8, 8);
  const Census before = Count();
  OVMD_FailCreate(Device(4), 1);
  EXPECT_EQ(OV_ImageClone(image), 0);
  // The failure is armed again so that the second clone meets it on its own first surface.
  OVMD_FailCreate(Device(4), 1);
  EXPECT_EQ(OV_ImageClone_ORIGINAL(image), 0);
  EXPECT_TRUE(Sound(before));
}

// The older clone copies the record, but owns storages of its own: deleting
// either image leaves the other whole.
TEST_F(ImageTest, TheOriginalCloneSharesNoStorage) {
  const int32_t screen = MakeScreen(3, 64, 64);
  const int32_t flags = OV_IMAGE_VIDEO | OV_IMAGE_FX;
  const int32_t image = MakeVideoImage(screen, 9, 5, flags);
  ASSERT_GT(image, 0);
  const auto pattern = [](int32_t x, int32_t y) {
    // The added 1 keeps the first pixel from being 0, so no painted pixel can pass for one of a
    // freshly cleared surface. The FX buffer gets the complement, cut to the 24 bits of format 3,
    // so the two storages differ everywhere.
    return 0x030507u * static_cast<uint32_t>(x + 9 * y + 1);
  };
  Image(image)->type.kind = OV_KIND_VIDEO;
  Paint(image, pattern);
  Image(image)->type.kind = OV_KIND_FX;
  Paint(image, [&](int32_t x, int32_t y) { return ~pattern(x, y) & 0xFFFFFF; });
  OV_SurfaceSetViewport(image, 1, 1, 4, 4);
  OV_ImageMaskColour(image, 0x123456);
  // The kind is FX at this point, so the lock holds the FX buffer and leaves the video surface
  // free for the display blit. The record is copied while it says locked, and the copy must
  // nevertheless start unlocked.
  ASSERT_EQ(OV_LockSurface(image), 1);
  const Census before = Count();
  const int32_t copy = OV_ImageClone_ORIGINAL(image);
  ASSERT_GT(copy, 0);
  // The source is still locked by the test, so it is named as the one surface allowed to be in
  // that state.
  EXPECT_TRUE(Sound({before.banks + 2, before.liveSurfaces + 1, 0}, {image}));
  const ImageRecord* c = Image(copy);
  EXPECT_EQ(c->lock.locked, 0);
  EXPECT_EQ(c->lock.format, 3);
  EXPECT_EQ(c->viewport.right, 4);  // the record is copied
  EXPECT_EQ(c->maskColour, 0x123456u);
  EXPECT_NE(c->fx.fxBank, Image(image)->fx.fxBank);
  EXPECT_NE(c->videoSurface, Image(image)->videoSurface);
  uint32_t key = 0;
  EXPECT_EQ(OVMD_ColourKey(c->videoSurface, &key), 1);
  EXPECT_EQ(key, 0x123456u);
  ASSERT_EQ(OV_UnLockSurface(image), 1);
  // Video pixels went through a display blit, FX bytes through a bank copy.
  for (const int32_t kind : {OV_KIND_VIDEO, OV_KIND_FX}) {
    Image(image)->type.kind = kind;
    Image(copy)->type.kind = kind;
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(PixelAt(copy, x, y), PixelAt(image, x, y)) << kind;
    }
  }
  const Census withBoth = Count();
  EXPECT_EQ(OV_ImageDelete(image), 1);
  EXPECT_TRUE(Sound({withBoth.banks - 2, withBoth.liveSurfaces - 1, 0}));
  // The source is gone, so the pixel is compared with the pattern itself: 0x030507 times 3 + 9 * 2
  // + 1 = 22 is 0x426E9A.
  Image(copy)->type.kind = OV_KIND_VIDEO;
  EXPECT_EQ(PixelAt(copy, 3, 2), pattern(3, 2) & 0xFFFFFF);
  EXPECT_EQ(OV_ImageDelete(copy), 1);
  EXPECT_TRUE(Sound({withBoth.banks - 4, withBoth.liveSurfaces - 2, 0}));
}

TEST_F(ImageTest, SyncCopiesTheVideoSurfaceIntoTheFXBuffer) {
  for (const int32_t format : {1, 2, 3, 4}) {
    const int32_t screen = MakeScreen(format, 64, 64);
    const int32_t image = MakeVideoImage(screen, 11, 6, OV_IMAGE_VIDEO | OV_IMAGE_FX);
    ASSERT_GT(image, 0);
    Image(image)->type.kind = OV_KIND_VIDEO;
    Paint(image, [](int32_t x, int32_t y) {
      // The mask keeps values within 15 bits, which the narrowest of the four formats can hold, so
      // the same pattern works for all of them.
      return static_cast<uint32_t>(0x1111 * (x + 1) + 0x777 * y) & 0x7FFF;
    });
    const Census before = Count();
    // The result is 0 although the copy takes place, so callers learn nothing from it and the test
    // has to read the buffer.
    EXPECT_EQ(OV_ImageSync(image, OV_IMAGE_VIDEO, OV_IMAGE_FX), 0);
    EXPECT_TRUE(Sound(before));
    const Storage fx = {static_cast<uint8_t*>(Image(image)->fx.fxPixels), Image(image)->fx.fxPitch,
                        format, 11, 6};
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 11; ++x) {
        // The buffer is read directly while the kind stays VIDEO, so PixelAt supplies the other
        // side of the comparison. Rows have to be stepped by the pitch: 11 pixels of format 3 are
        // 33 bytes in a row of 40, and row 5 starts at byte 200.
        const uint8_t* p = fx.pixels + y * fx.pitch + x * BytesPerPixel(format);
        ASSERT_EQ(ov_test::ReadPixelWord(p, BytesPerPixel(format)), PixelAt(image, x, y))
            << "format " << format << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(ImageTest, SyncDoesNothingWithoutBothStoragesOrWithALockedSurface) {
  const int32_t screen = MakeScreen(4, 64, 64);
  const int32_t both = MakeVideoImage(screen, 4, 4, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  const int32_t video = MakeVideoImage(screen, 4, 4);
  const int32_t fx = MakeFXImage(screen, 4, 4);
  Image(both)->type.kind = OV_KIND_VIDEO;
  Paint(both, [](int32_t, int32_t) { return 0xABCDEFu; });
  // The first FX pixel serves as the sign of a copy. It starts at 0 and would become 0xABCDEF, and
  // the result of the sync is 0 in either case.
  const auto fxWord = [&] { return *static_cast<uint32_t*>(Image(both)->fx.fxPixels); };
  struct Case {
    const char* what;
    int32_t image, from, to;
  } const cases[] = {
      {"from texture", both, OV_IMAGE_TEXTURE, OV_IMAGE_FX},
      {"to video", both, OV_IMAGE_VIDEO, OV_IMAGE_VIDEO},
      {"no FX buffer", video, OV_IMAGE_VIDEO, OV_IMAGE_FX},
      {"no video surface", fx, OV_IMAGE_VIDEO, OV_IMAGE_FX},
      {"the screen", screen, OV_IMAGE_VIDEO, OV_IMAGE_FX},
  };
  for (const Case& c : cases) {
    const Census before = Count();
    EXPECT_EQ(OV_ImageSync(c.image, c.from, c.to), 0) << c.what;
    EXPECT_EQ(fxWord(), 0u) << c.what;
    EXPECT_TRUE(Sound(before)) << c.what;
  }
  // Locked by the host, or a refused display lock: nothing is copied.
  ASSERT_EQ(OV_LockSurface(both), 1);
  OV_ImageSync(both, OV_IMAGE_VIDEO, OV_IMAGE_FX);
  EXPECT_EQ(fxWord(), 0u);
  ASSERT_EQ(OV_UnLockSurface(both), 1);
  // One display lock is made to fail. The next sync, with nothing else changed, succeeds, which
  // proves that the refusal left no lock behind and that the earlier zeros came from the refusals.
  OVMD_FailLock(Device(4), 1);
  OV_ImageSync(both, OV_IMAGE_VIDEO, OV_IMAGE_FX);
  EXPECT_EQ(fxWord(), 0u);
  OV_ImageSync(both, OV_IMAGE_VIDEO, OV_IMAGE_FX);
  EXPECT_EQ(fxWord(), 0xABCDEFu);
}

TEST_F(ImageTest, PrepareFXKeepsTheVideoPixelsAndDropsTheDisplayStorages) {
  const int32_t screen = MakeScreen(1, 64, 64);
  for (const bool hostLocked : {false, true}) {
    const int32_t image = MakeVideoImage(screen, 10, 4, OV_IMAGE_VIDEO | OV_IMAGE_TEXTURE);
    ASSERT_GT(image, 0);
    // The texture was made last, so without this line the pattern would go into the texture and
    // not into the video surface whose pixels are to be kept.
    Image(image)->type.kind = OV_KIND_VIDEO;
    Paint(image, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x0841 * (x + 2 * y)); });
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 10; ++x) expected.push_back(PixelAt(image, x, y));
    }
    // Being current makes the change harder: the pointers held for the current surface concern
    // storages about to be released, so the screen has to take over.
    OV_SetCurrentSurface(image);
    if (hostLocked) {
      ASSERT_EQ(OV_LockSurface(image), 1);
    }
    const Census before = Count();
    EXPECT_EQ(OV_ImagePrepareFX(image), 1);
    // One bank is added for the FX pixels and two display surfaces go, while the record keeps its
    // number. No surface may be left locked, even where the host held the lock before the call.
    EXPECT_TRUE(Sound({before.banks + 1, before.liveSurfaces - 2, 0}));
    const ImageRecord* r = Image(image);
    EXPECT_EQ(r->type.flags, OV_IMAGE_FX);
    EXPECT_EQ(r->type.kind, OV_KIND_FX);
    EXPECT_EQ(r->videoPresent, 0);
    EXPECT_EQ(r->videoSurface, nullptr);
    EXPECT_EQ(r->texturePresent, 0);
    EXPECT_EQ(r->texture, nullptr);
    EXPECT_EQ(OV_GetCurrentSurface(), screen);
    std::vector<uint32_t> got;
    for (int32_t y = 0; y < 4; ++y) {
      // These reads come from the new FX buffer, as the kind has changed, while the expected
      // values were taken from the video surface beforehand.
      for (int32_t x = 0; x < 10; ++x) got.push_back(PixelAt(image, x, y));
    }
    EXPECT_EQ(got, expected) << (hostLocked ? "host-locked" : "unlocked");
  }
}

// The display ends the image's lock behind its back, so the unlock before
// the change fails: the lock goes with the released surface, and drawing
// then takes the FX buffer, never the old address.
TEST_F(ImageTest, PrepareFXDropsALockItCouldNotUndo) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t image = MakeVideoImage(screen, 8, 8);
  ASSERT_EQ(OV_LockSurface(image), 1);
  OV_DisplaySurface* video = Image(image)->videoSurface;
  // The call goes straight to the display operation, so the record is not told and still says that
  // it is locked.
  video->ops->Unlock(video);
  const Census before = Count();
  EXPECT_EQ(OV_ImagePrepareFX(image), 1);
  EXPECT_TRUE(Sound({before.banks + 1, before.liveSurfaces - 1, 0}));
  OV_SetCurrentSurface(image);
  // The bracket has to run the draw with a lock taken from the new storage. Had the old lock
  // survived in the record, the draw would receive the address of the released surface.
  EXPECT_TRUE(ovm::gfx::LockBracket(
      [&] { EXPECT_EQ(OV_GetLockBufferPtr(image)->pixels, Image(image)->fx.fxPixels); }));
}

TEST_F(ImageTest, PrepareFXOfWhatIsNoImageIsZero) {
  const int32_t screen = MakeScreen(4, 64, 64);
  for (const Hostile& h : HostileNumbers(screen)) {
    const Census before = Count();
    EXPECT_EQ(OV_ImagePrepareFX(h.number), 0) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
  const int32_t image = MakeVideoImage(screen, 4, 4);
  // With no screen there is nothing to take the change through, so it is refused before the image
  // is altered: the kind is still VIDEO afterwards.
  Image(image)->screen = 0;
  const Census before = Count();
  EXPECT_EQ(OV_ImagePrepareFX(image), 0);
  EXPECT_TRUE(Sound(before));
  EXPECT_EQ(Image(image)->type.kind, OV_KIND_VIDEO);
  Image(image)->screen = screen;
}

// Drawing switches only to a storage the image owns, whatever its flags say;
// a display object without operations is never called.
TEST_F(ImageTest, RenderToNeedsTheStorageItself) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t image = MakeVideoImage(screen, 8, 8, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  EXPECT_EQ(OV_ImageRenderTo(image, OV_KIND_VIDEO), 0);
  EXPECT_EQ(Image(image)->type.kind, OV_KIND_VIDEO);
  EXPECT_EQ(OV_ImagePrepareFX(image), 1);
  // The flags now claim storages that were released by the change. The kind must stay FX, since
  // switching by the flags would send the next draw to a null surface.
  Image(image)->type.flags |= OV_IMAGE_VIDEO | OV_IMAGE_TEXTURE;
  for (const int32_t kind : {OV_KIND_VIDEO, OV_KIND_TEXTURE}) {
    OV_ImageRenderTo(image, kind);
    EXPECT_EQ(Image(image)->type.kind, OV_KIND_FX) << kind;
  }
  const int32_t video = MakeVideoImage(screen, 8, 8);
  OV_DisplaySurface* real = Image(video)->videoSurface;
  OV_DisplaySurface bare{nullptr};
  // This surface exists but has no operations. Setting the mask colour still returns 1, whereas a
  // lock needs the display and returns 0. The real surface is put back at the end, because the
  // replacement is a local variable.
  Image(video)->videoSurface = &bare;
  EXPECT_EQ(OV_ImageMaskColour(video, 0x123456), 1);
  EXPECT_EQ(OV_LockSurface(video), 0);
  Image(video)->videoSurface = real;
}

// The value comes back just as it was given, including 7 and -1, and is not reduced to 0 or 1.
TEST_F(ImageTest, TextureCachingSwitch) {
  EXPECT_EQ(OV_CacheTexturesChanges(7), 7);
  EXPECT_EQ(OV_CacheTexturesChanges(-1), -1);
  EXPECT_EQ(OV_CacheTexturesChanges(0), 0);
}

}  // namespace
}  // namespace gfx_test
