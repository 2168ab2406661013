// Surfaces: the accessors, locking, viewports, the current surface and its
// re-validation, the lock bracket and surface descriptions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "gfx_support/gfx_fixture.h"
#include "rast/core/render_state.h"

// Viewports compared and printed by the test macros.
bool operator==(const OV_Viewport& a, const OV_Viewport& b) {
  // The comparison covers all four edges, so two empty viewports at different places are not
  // equal. The tests rely on this to tell where a clamped viewport ended up.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// This function and the comparison stand outside gfx_test because the templates behind the test
// macros find them by argument-dependent lookup, in the namespace of OV_Viewport. Without this one
// a failed check would print raw bytes.
void PrintTo(const OV_Viewport& v, std::ostream* os) {
  *os << "(" << v.left << ", " << v.top << ", " << v.right << ", " << v.bottom << ")";
}

namespace gfx_test {
namespace {

using SurfaceTest = GfxTest;
using ovm::gfx::g_surface;

// Copies the rasteriser's own viewport into the type used by surfaces, so that the two can be
// compared directly. They are separate state and may differ between one draw and the next.
OV_Viewport RasteriserViewport() {
  const ovr::Viewport& v = ovr::gState.view;
  return {v.left, v.top, v.right, v.bottom};
}

// The accessors return addresses inside the records and not copies, so a write through them
// changes the surface itself. The display surface returned follows the kind: the back surface for
// a screen, the video surface or the texture for an image, and null for an FX image.
TEST_F(SurfaceTest, AccessorsPointIntoTheRecords) {
  const int32_t screen = MakeScreen(4, 320, 200);
  const int32_t fx = MakeFXImage(screen, 30, 20);
  const int32_t video = MakeVideoImage(screen, 31, 21);
  const int32_t texture = MakeVideoImage(screen, 32, 22, OV_IMAGE_TEXTURE);
  ScreenRecord* s = Screen(screen);
  EXPECT_EQ(OV_ValidSurface(screen), 1);
  EXPECT_EQ(OV_GetGfxSurface(screen), s->backSurface);
  EXPECT_EQ(OV_GetLockBufferPtr(screen), &s->lock);
  EXPECT_EQ(OV_GetSurfaceSizePtr(screen), &s->size);
  EXPECT_EQ(OV_GetViewportPtr(screen), &s->viewport);
  EXPECT_EQ(OV_SurfaceGetViewportPtr(screen), &s->viewport);
  EXPECT_EQ(OV_GetImageTypePtr(screen), &s->type);
  EXPECT_EQ(OV_GetFXImagePtr(screen), nullptr);
  EXPECT_EQ(OV_SurfaceWidth(screen), 320);
  EXPECT_EQ(OV_SurfaceHeight(screen), 200);
  EXPECT_EQ(OV_SurfaceDepth(screen), 32);
  for (const int32_t n : {fx, video, texture}) {
    ImageRecord* r = Image(n);
    EXPECT_EQ(OV_ValidSurface(n), 1);
    EXPECT_EQ(OV_GetLockBufferPtr(n), &r->lock);
    EXPECT_EQ(OV_GetSurfaceSizePtr(n), &r->size);
    EXPECT_EQ(OV_GetViewportPtr(n), &r->viewport);
    EXPECT_EQ(OV_GetImageTypePtr(n), &r->type);
    // The FX block is part of each image record, so its address is returned even for images
    // without an FX buffer. A pointer that is not null therefore does not mean that there are
    // pixels; a screen has no such block and gives null.
    EXPECT_EQ(OV_GetFXImagePtr(n), &r->fx);
    EXPECT_EQ(OV_SurfaceWidth(n), r->size.width);
    EXPECT_EQ(OV_SurfaceHeight(n), r->size.height);
    EXPECT_EQ(OV_SurfaceDepth(n), 32);
  }
  EXPECT_EQ(OV_GetGfxSurface(fx), nullptr);
  EXPECT_EQ(OV_GetGfxSurface(video), Image(video)->videoSurface);
  EXPECT_EQ(OV_GetGfxSurface(texture), Image(texture)->texture);
}

// Bad numbers give null or 0 from every call here, without a change in the counts.
// OV_SetCurrentSurface returns 0 for a good surface as well, so the current number is read back to
// see the refusal.
TEST_F(SurfaceTest, HostileNumbersGiveZeroAndChangeNothing) {
  MakeScreen(4, 32, 32);
  for (const Hostile& h : HostileNumbers(0)) {
    const Census before = Count();
    const int32_t n = h.number;
    EXPECT_EQ(OV_ValidSurface(n), 0) << h.what;
    EXPECT_EQ(OV_GetGfxSurface(n), nullptr) << h.what;
    EXPECT_EQ(OV_GetLockBufferPtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_GetSurfaceSizePtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_GetViewportPtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_GetImageTypePtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_GetFXImagePtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_SurfaceWidth(n), 0) << h.what;
    EXPECT_EQ(OV_SurfaceHeight(n), 0) << h.what;
    EXPECT_EQ(OV_SurfaceDepth(n), 0) << h.what;
    EXPECT_EQ(OV_SurfacePTR(n), nullptr) << h.what;
    EXPECT_EQ(OV_SurfacePitch(n), 0) << h.what;
    EXPECT_EQ(OV_SurfaceFormat(n), 0) << h.what;
    EXPECT_EQ(OV_SurfaceGetViewportPtr(n), nullptr) << h.what;
    EXPECT_EQ(OV_LockSurface(n), 0) << h.what;
    EXPECT_EQ(OV_UnLockSurface(n), 0) << h.what;
    EXPECT_EQ(OV_SurfaceSetViewport(n, 0, 0, 4, 4), nullptr) << h.what;
    EXPECT_EQ(OV_SetCurrentSurface(n), 0) << h.what;
    EXPECT_EQ(OV_GetCurrentSurface(), 0) << h.what;
    EXPECT_EQ(OV_SetCurrentBlitFXSurface(n), 0) << h.what;
    EXPECT_EQ(ovm::gfx::DescribeSurface(n), nullptr) << h.what;
    EXPECT_TRUE(Sound(before)) << h.what;
  }
}

TEST_F(SurfaceTest, FXLockTakesTheBufferAndKeepsItAfterUnlock) {
  const int32_t screen = MakeScreen(2, 64, 64);
  const int32_t image = MakeFXImage(screen, 10, 10);
  const OV_LockBlock* lock = OV_GetLockBufferPtr(image);
  EXPECT_EQ(OV_LockSurface(image), 1);
  EXPECT_TRUE(Sound(Count(), {image}));
  EXPECT_EQ(lock->pixels, Image(image)->fx.fxPixels);
  // Ten pixels at 2 bytes are 20, which the row rule for FX buffers raises to 24.
  EXPECT_EQ(lock->pitch, 24);
  EXPECT_EQ(lock->format, 2);
  // Locks do not nest: a second lock is refused, and one unlock is enough to end the first.
  EXPECT_EQ(OV_LockSurface(image), 0);
  EXPECT_EQ(OV_UnLockSurface(image), 1);
  EXPECT_EQ(OV_UnLockSurface(image), 0);
  // The block keeps its address, pitch and format after the unlock, so only the locked field tells
  // whether they are in force.
  EXPECT_EQ(lock->pixels, Image(image)->fx.fxPixels);
  EXPECT_EQ(lock->pitch, 24);
  EXPECT_EQ(lock->format, 2);
  EXPECT_TRUE(Sound(Count()));
}

// For a screen, a video image and a texture alike, address and pitch come from the display's lock
// and are not worked out from the width. The test asks the device for its own values and compares
// them.
TEST_F(SurfaceTest, DisplayLockTakesTheSurfacesAddressAndPitch) {
  const int32_t screen = MakeScreen(3, 50, 40);
  const int32_t video = MakeVideoImage(screen, 7, 5);
  const int32_t texture = MakeVideoImage(screen, 6, 4, OV_IMAGE_TEXTURE);
  for (const int32_t n : {screen, video, texture}) {
    const Census before = Count();
    ASSERT_EQ(OV_LockSurface(n), 1);
    EXPECT_TRUE(Sound(before, {n}));
    const OV_DisplaySurface* d = OV_GetGfxSurface(n);
    int32_t pitch = 0;
    void* pixels = OVMD_Pixels(d, &pitch);
    EXPECT_EQ(OV_GetLockBufferPtr(n)->pixels, pixels);
    EXPECT_EQ(OV_GetLockBufferPtr(n)->pitch, pitch);
    EXPECT_EQ(OV_GetLockBufferPtr(n)->format, 3);
    EXPECT_EQ(OV_SurfaceFormat(n), 3);
    EXPECT_EQ(OV_LockSurface(n), 0);
    EXPECT_EQ(OV_UnLockSurface(n), 1);
    EXPECT_TRUE(Sound(before));
    EXPECT_EQ(OV_UnLockSurface(n), 0);
  }
}

// What a lock refuses: an injected failure, a kind without a storage, a
// display surface that cannot hold the record, an FX block that no longer
// names its buffer. Nothing is left locked by a refusal.
TEST_F(SurfaceTest, RefusedLocks) {
  const int32_t screen = MakeScreen(1, 64, 64);
  struct Case {
    const char* what;
    // Each function brings about one fault and takes both numbers, so that one signature serves
    // the screen and image cases alike; onScreen says which of the two is then locked.
    void (*spoil)(int32_t screen, int32_t image);
    bool onScreen;
  } const cases[] = {
      {"display lock fails",
       [](int32_t s, int32_t) { OVMD_FailLock(ovm::gfx::ScreenOf(s)->directDraw, 1); }, true},
      {"screen of kind 2", [](int32_t s, int32_t) { OV_GetImageTypePtr(s)->kind = 2; }, true},
      {"kind 3", [](int32_t s, int32_t) { OV_GetImageTypePtr(s)->kind = 3; }, true},
      {"no back surface", [](int32_t s, int32_t) { ovm::gfx::ScreenOf(s)->backSurface = nullptr; },
       true},
      {"back surface without operations",
       [](int32_t s, int32_t) {
         // The object is static because the record keeps its address after the function has
         // returned.
         static OV_DisplaySurface bare{nullptr};
         ovm::gfx::ScreenOf(s)->backSurface = &bare;
       },
       true},
      {"back surface without a lock operation",
       [](int32_t s, int32_t) {
         static const OV_DisplaySurfaceOps none{};
         static OV_DisplaySurface bare{&none};
         ovm::gfx::ScreenOf(s)->backSurface = &bare;
       },
       true},
      {"record wider than its surface",
       [](int32_t s, int32_t) { OV_GetSurfaceSizePtr(s)->width = 65; }, true},
      {"record taller than its surface",
       [](int32_t s, int32_t) { OV_GetSurfaceSizePtr(s)->height = 65; }, true},
      {"record pixels wider than the surface's",
       [](int32_t s, int32_t) { OV_GetLockBufferPtr(s)->format = 4; }, true},
      {"FX image without its buffer",
       [](int32_t, int32_t i) { OV_GetFXImagePtr(i)->fxPresent = 0; }, false},
      {"FX bank freed", [](int32_t, int32_t i) { VM_Free(OV_GetFXImagePtr(i)->fxBank); }, false},
      {"FX rows too short for the lock format",
       [](int32_t, int32_t i) { OV_GetLockBufferPtr(i)->format = 4; }, false},
      {"FX bank too short for the rows",
       [](int32_t, int32_t i) { OV_GetSurfaceSizePtr(i)->height = 11; }, false},
      {"video image without a video surface",
       [](int32_t, int32_t i) { ovm::gfx::ImageOf(i)->type.kind = OV_KIND_VIDEO; }, false},
  };
  for (const Case& c : cases) {
    // A fresh image is made for every case, so only the shared screen needs restoring. It has 10
    // by 10 pixels of format 1, so 20 bytes in rows of 24 and a bank of 240. Format 4 would need
    // 40 bytes a row, and an eleventh row would need 264 bytes, which is why those two cases are
    // refused.
    const int32_t image = MakeFXImage(screen, 10, 10);
    const ScreenRecord saved = *Screen(screen);
    const int32_t n = c.onScreen ? screen : image;
    c.spoil(screen, image);
    // The count is taken after the fault is in place, because freeing the FX bank changes it by
    // itself.
    const Census before = Count();
    EXPECT_EQ(OV_LockSurface(n), 0) << c.what;
    // An injected lock failure is used up by the attempt it stops. Asking for the pointer and
    // asking for the pitch each try a lock of their own, so the fault is set again before each of
    // them.
    c.spoil(screen, image);
    EXPECT_EQ(OV_SurfacePTR(n), nullptr) << c.what;
    c.spoil(screen, image);
    EXPECT_EQ(OV_SurfacePitch(n), 0) << c.what;
    EXPECT_EQ(OV_GetLockBufferPtr(n)->locked, 0) << c.what;
    // The surface is taken from the saved record, since some cases replace the pointer in the live
    // one.
    EXPECT_EQ(OVMD_IsLocked(saved.backSurface), 0) << c.what;
    EXPECT_EQ(Count(), before) << c.what;
    *Screen(screen) = saved;
    // Disarms a lock failure that may still be pending, so that it cannot reach the next case.
    OVMD_FailLock(Device(1), 0);
  }
}

TEST_F(SurfaceTest, UnlockFailsWhenTheDisplayRefuses) {
  const int32_t screen = MakeScreen(4, 16, 16);
  ASSERT_EQ(OV_LockSurface(screen), 1);
  // Unlocked behind the record's back: the record stays locked.
  Screen(screen)->backSurface->ops->Unlock(Screen(screen)->backSurface);
  // The display refuses to unlock what is no longer locked, and the record must not claim a
  // success: its locked field stays 1 and the result is 0.
  EXPECT_EQ(OV_UnLockSurface(screen), 0);
  EXPECT_EQ(OV_GetLockBufferPtr(screen)->locked, 1);
  // No call can undo this lock now, so the field is reset by hand.
  OV_GetLockBufferPtr(screen)->locked = 0;
}

// OV_SurfacePTR and OV_SurfacePitch take a lock when there is none, read the block and unlock
// again, so the counts are unchanged afterwards. OV_SurfaceFormat takes no lock and answers 0
// while the surface is unlocked.
TEST_F(SurfaceTest, PointerAndPitchLockForTheReadFormatDoesNot) {
  const int32_t screen = MakeScreen(4, 64, 48);
  const int32_t image = MakeFXImage(screen, 13, 3);
  for (const int32_t n : {screen, image}) {
    const Census before = Count();
    const OV_LockBlock* lock = OV_GetLockBufferPtr(n);
    EXPECT_EQ(OV_SurfaceFormat(n), 0);
    void* pixels = OV_SurfacePTR(n);
    EXPECT_NE(pixels, nullptr);
    EXPECT_EQ(pixels, lock->pixels);
    EXPECT_EQ(OV_SurfacePitch(n), lock->pitch);
    EXPECT_TRUE(Sound(before));
    ASSERT_EQ(OV_LockSurface(n), 1);
    // With the host's lock in place the pointer comes from that lock, which must still be held
    // afterwards.
    EXPECT_EQ(OV_SurfacePTR(n), pixels);
    EXPECT_EQ(OV_SurfaceFormat(n), 4);
    EXPECT_TRUE(Sound(before, {n}));
    OV_UnLockSurface(n);
  }
  // A row of 13 pixels at 4 bytes is 52 bytes, raised to 56.
  EXPECT_EQ(OV_SurfacePitch(image), 56);
}

// The corners are first put in order and then clamped to the surface. From 50, 60 and -10, 500
// come the ranges -10 to 50 and 60 to 500, which end as 0 to 50 and 60 to 200 on a screen of 320
// by 200. An area wholly outside collapses to an empty one on the nearest edge, as 500 to 600
// becomes 320 to 320. The case with the extreme integers shows that the full range of input is
// accepted.
TEST_F(SurfaceTest, ViewportsStayInsideTheirSurface) {
  const int32_t screen = MakeScreen(4, 320, 200);
  struct Case {
    int32_t x1, y1, x2, y2;
    OV_Viewport stored;
  } const cases[] = {
      {50, 60, -10, 500, {0, 60, 50, 200}},
      {0, 0, 320, 200, {0, 0, 320, 200}},
      {10, 20, 30, 40, {10, 20, 30, 40}},
      {500, 0, 600, 100, {320, 0, 320, 100}},
      {0, 300, 100, 250, {0, 200, 100, 200}},
      {-50, -40, -10, -5, {0, 0, 0, 0}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {0, 0, 320, 200}},
      {7, 7, 7, 7, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    OV_Viewport* v = OV_SurfaceSetViewport(screen, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(v, OV_GetViewportPtr(screen));
    EXPECT_EQ(*v, c.stored) << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2;
  }
}

TEST_F(SurfaceTest, SettingAViewportLeavesTheRasteriserAlone) {
  const int32_t screen = MakeScreen(4, 320, 200);
  OV_SetCurrentSurface(screen);
  EXPECT_EQ(RasteriserViewport(), (OV_Viewport{0, 0, 320, 200}));
  // This writes to the record alone. g_surface.viewport points into that record and shows the
  // change at once, while the rasteriser keeps its copy until the surface is made current again.
  OV_SurfaceSetViewport(screen, 5, 6, 7, 8);
  EXPECT_EQ(RasteriserViewport(), (OV_Viewport{0, 0, 320, 200}));
  EXPECT_EQ(*g_surface.viewport, (OV_Viewport{5, 6, 7, 8}));
  OV_SetCurrentSurface(screen);
  EXPECT_EQ(RasteriserViewport(), (OV_Viewport{5, 6, 7, 8}));
}

TEST_F(SurfaceTest, CurrentSurfaceHandsTheRasteriserItsClampedViewport) {
  const int32_t screen = MakeScreen(4, 320, 200);
  const int32_t image = MakeFXImage(screen, 40, 30);
  EXPECT_EQ(OV_SetCurrentSurface(image), 0);
  EXPECT_EQ(OV_GetCurrentSurface(), image);
  EXPECT_EQ(g_surface.lock, OV_GetLockBufferPtr(image));
  EXPECT_EQ(g_surface.type, OV_GetImageTypePtr(image));
  EXPECT_EQ(g_surface.viewport, OV_GetViewportPtr(image));
  EXPECT_EQ(RasteriserViewport(), (OV_Viewport{0, 0, 40, 30}));
  // A viewport the host wrote beyond the surface reaches the rasteriser clamped.
  *OV_GetViewportPtr(screen) = {-100, 250, 1000, 100};
  OV_SetCurrentSurface(screen);
  EXPECT_EQ(RasteriserViewport(), (OV_Viewport{0, 200, 320, 200}));
  // Zero deselects the surface, and the three pointers into its record must go with it, or they
  // could outlive the bank.
  EXPECT_EQ(OV_SetCurrentSurface(0), 0);
  EXPECT_EQ(OV_GetCurrentSurface(), 0);
  EXPECT_EQ(g_surface.lock, nullptr);
  EXPECT_EQ(g_surface.viewport, nullptr);
  EXPECT_EQ(g_surface.type, nullptr);
}

// The host frees, resizes or swaps the current bank: no current surface.
TEST_F(SurfaceTest, ACurrentBankThatChangedIsNoLongerCurrent) {
  struct Case {
    const char* what;
    void (*change)(int32_t current, int32_t other);
  } const cases[] = {
      {"freed", [](int32_t n, int32_t) { VM_Free(n); }},
      {"resized", [](int32_t n, int32_t) { VM_Resize(n, 4096); }},
      {"swapped with another screen", [](int32_t n, int32_t other) { VM_SwapBankPtrs(n, other); }},
      {"swapped with a plain bank",
       [](int32_t n, int32_t) {
         // The bank has the right size but does not hold a screen. In the case before it the
         // number does name a genuine screen after the swap, yet it is no longer the one that was
         // made current, and it is refused as well.
         VM_SwapBankPtrs(n, VM_Alloc(static_cast<int32_t>(sizeof(ScreenRecord))));
       }},
  };
  for (const Case& c : cases) {
    const int32_t screen = MakeScreen(4, 32, 32);
    const int32_t other = MakeScreen(4, 32, 32);
    OV_SetCurrentSurface(screen);
    c.change(screen, other);
    // The change is made behind the back of g_surface, so each user has to validate it again. The
    // check reports false, the number reads as 0, the draw does not run and the stored lock
    // pointer ends as null.
    EXPECT_FALSE(ovm::gfx::CurrentSurfaceValid()) << c.what;
    EXPECT_EQ(OV_GetCurrentSurface(), 0) << c.what;
    bool ran = false;
    EXPECT_FALSE(ovm::gfx::LockBracket([&] { ran = true; })) << c.what;
    EXPECT_FALSE(ran) << c.what;
    EXPECT_EQ(g_surface.lock, nullptr) << c.what;
  }
}

TEST_F(SurfaceTest, BlitFXSurfaceTakesOnlySurfaces) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t image = MakeFXImage(screen, 4, 4);
  EXPECT_EQ(OV_SetCurrentBlitFXSurface(image), image);
  EXPECT_EQ(OV_SetCurrentBlitFXSurface(screen), screen);
  // A refused number does not leave the earlier choice standing: the screen set just before is
  // dropped and the global becomes 0.
  EXPECT_EQ(OV_SetCurrentBlitFXSurface(VM_Alloc(300)), 0);
  EXPECT_EQ(g_surface.blitFXSurface, 0);
}

TEST_F(SurfaceTest, BracketLocksForTheDrawAndUnlocksOnlyWhatItLocked) {
  const int32_t screen = MakeScreen(5, 64, 32);
  const int32_t image = MakeFXImage(screen, 16, 8);
  for (const int32_t n : {screen, image}) {
    OV_SetCurrentSurface(n);
    // The new viewport is in the record only, and the next call then spoils the rasteriser's copy
    // on purpose. The bracket must therefore hand over the record's viewport itself before it runs
    // the draw.
    OV_SurfaceSetViewport(n, 2, 3, 9, 7);
    // The rasteriser's viewport went stale since the surface was made current.
    RAST_SetBufferViewPort(-1000, -1000, 1000, 1000);
    for (const bool hostLocked : {false, true}) {
      if (hostLocked) {
        ASSERT_EQ(OV_LockSurface(n), 1);
      }
      // Counted after the host's lock, so the comparison below includes it. The bracket borrows
      // such a lock and leaves it held, but releases one that it took itself.
      const Census before = Count();
      int32_t calls = 0;
      EXPECT_TRUE(ovm::gfx::LockBracket([&] {
        ++calls;
        EXPECT_EQ(OV_GetLockBufferPtr(n)->locked, 1);
        // The destination is checked inside the draw, as the address and pitch need only be right
        // while the bracket runs it.
        EXPECT_EQ(ovr::gState.dest.pixels, OV_GetLockBufferPtr(n)->pixels);
        EXPECT_EQ(ovr::gState.dest.pitch, OV_GetLockBufferPtr(n)->pitch);
        EXPECT_EQ(ovr::gState.dest.format, 5);
        EXPECT_EQ(RasteriserViewport(), (OV_Viewport{2, 3, 9, 7}));
      }));
      EXPECT_EQ(calls, 1);
      if (hostLocked) {
        EXPECT_TRUE(Sound(before, {n}));
        OV_UnLockSurface(n);
      } else {
        EXPECT_TRUE(Sound(before));
      }
    }
  }
}

TEST_F(SurfaceTest, BracketDrawsNothingWithoutASurfaceALockOrTheBinding) {
  const int32_t screen = MakeScreen(4, 16, 16);
  bool ran = false;
  const auto draw = [&] { ran = true; };
  // Nothing has been made current yet, so this is the refusal for a missing surface.
  EXPECT_FALSE(ovm::gfx::LockBracket(draw));
  OV_SetCurrentSurface(screen);
  OVMD_FailLock(Device(4), 1);
  const Census before = Count();
  EXPECT_FALSE(ovm::gfx::LockBracket(draw));
  EXPECT_TRUE(Sound(before));
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  // A table with a single entry missing is treated as unusable: either of the two functions being
  // null stops the draw.
  table.RAST_SetBuffer = nullptr;
  ovm::gfx::BindRasteriserTable(table);
  EXPECT_FALSE(ovm::gfx::LockBracket(draw));
  table = LinkedRasteriser();
  table.RAST_SetBufferViewPort = nullptr;
  ovm::gfx::BindRasteriserTable(table);
  EXPECT_FALSE(ovm::gfx::LockBracket(draw));
  EXPECT_FALSE(ran);
  // The binding is global, so the full table is put back. The draw then runs with the same
  // surface, which shows that the refusals above were due to the missing parts, and the final
  // count shows that none of them left a lock.
  ovm::gfx::BindRasteriserTable(LinkedRasteriser());
  EXPECT_TRUE(ovm::gfx::LockBracket(draw));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Sound(before));
}

// The host frees or replaces a storage while the surface is locked: its
// lock block still names the old pixels, which nothing hands on.
TEST_F(SurfaceTest, ALockWhoseStorageWentHandsOutNothing) {
  const int32_t screen = MakeScreen(4, 32, 32);
  struct Case {
    const char* what;
    int32_t flags;
    void (*spoil)(int32_t image);
  } const cases[] = {
      {"FX bank freed", OV_IMAGE_FX, [](int32_t i) { VM_Free(OV_GetFXImagePtr(i)->fxBank); }},
      {"FX bank resized", OV_IMAGE_FX,
       [](int32_t i) { VM_Resize(OV_GetFXImagePtr(i)->fxBank, 1 << 16); }},
      {"FX block moved", OV_IMAGE_FX, [](int32_t i) { OV_GetFXImagePtr(i)->fxPitch += 8; }},
      {"video surface dropped", OV_IMAGE_VIDEO,
       [](int32_t i) { ovm::gfx::ImageOf(i)->videoPresent = 0; }},
  };
  for (const Case& c : cases) {
    // The images are made anew for each case, because the faults destroy or alter the storage of
    // the image they are applied to.
    const int32_t image = MakeVideoImage(screen, 8, 8, c.flags);
    const int32_t other = MakeFXImage(screen, 8, 8);
    ASSERT_EQ(OV_LockSurface(image), 1) << c.what;
    c.spoil(image);
    // Making the surface current is still allowed, and the host's lock is still marked. The
    // bracket has to compare the lock block with the storage as it is now, and refuse when they
    // disagree.
    OV_SetCurrentSurface(image);
    bool ran = false;
    EXPECT_FALSE(ovm::gfx::LockBracket([&] { ran = true; })) << c.what;
    EXPECT_FALSE(ran) << c.what;
    EXPECT_EQ(ovm::gfx::DescribeSurface(image), nullptr) << c.what;
    Paint(other, [](int32_t, int32_t) { return 9u; });
    // Copies are tried in both directions, so the stale surface is met once as the source and once
    // as the target. The pixel value of 9 in the other image must survive both.
    OV_SurfaceCopyRect(other, 0, 0, 8, 8, image, 0, 0, 0);
    OV_SurfaceCopyRect(image, 0, 0, 8, 8, other, 0, 0, 0);
    EXPECT_EQ(PixelAt(other, 1, 1), 9u) << c.what;
    // The refusal does not clear the host's lock mark, so the test resets it by hand.
    EXPECT_EQ(OV_GetLockBufferPtr(image)->locked, 1) << c.what;
    OV_GetLockBufferPtr(image)->locked = 0;
    if (c.flags == OV_IMAGE_VIDEO) {
      // The display surface still exists and is still locked by the display. Marking it present
      // again lets OV_GetGfxSurface find it, and the direct call ends that lock.
      ovm::gfx::ImageOf(image)->videoPresent = 1;
      OV_DisplaySurface* video = OV_GetGfxSurface(image);
      video->ops->Unlock(video);
    }
  }
}

// A description is made only of a locked surface, since it carries the pixel address. The pitch is
// 64 for 21 pixels of 3 bytes, which make 63. The viewport from -4 to 40 is clamped to 0 to 21,
// while 2 to 8 already lies within the 9 rows and is kept.
TEST_F(SurfaceTest, DescriptionOfALockedSurface) {
  const int32_t screen = MakeScreen(3, 64, 32);
  const int32_t image = MakeFXImage(screen, 21, 9);
  EXPECT_EQ(ovm::gfx::DescribeSurface(image), nullptr);  // not locked
  ASSERT_EQ(OV_LockSurface(image), 1);
  *OV_GetViewportPtr(image) = {-4, 2, 40, 8};
  SurfaceDesc* desc = ovm::gfx::DescribeSurface(image);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->format, 3);
  EXPECT_EQ(desc->pixels, Image(image)->fx.fxPixels);
  EXPECT_EQ(desc->pitch, 64);
  EXPECT_EQ(desc->width, 21);
  EXPECT_EQ(desc->height, 9);
  EXPECT_EQ(desc->viewLeft, 0);
  EXPECT_EQ(desc->viewTop, 2);
  EXPECT_EQ(desc->viewRight, 21);
  EXPECT_EQ(desc->viewBottom, 8);
  // The caller gives the description back with this function, which also accepts null, so a failed
  // description needs no special path.
  ovm::gfx::FreeDescription(desc);
  ovm::gfx::FreeDescription(nullptr);
  OV_UnLockSurface(image);
}

// Only at 16 bits does the green mask decide: 0x7E0 gives 1, 0x3E0 gives 2 and another mask gives
// 0. A count of 24 gives 3 even with an empty mask. A count of 15 gives 0 although its mask is
// that of format 2, so the bit count has to match first.
TEST_F(SurfaceTest, FormatCodeOfADisplaySurfacesFormat) {
  struct Case {
    uint32_t bits, green;
    int32_t code;
  } const cases[] = {
      {16, 0x7E0, 1},  {16, 0x3E0, 2}, {16, 0x0F0, 0}, {24, 0, 3},
      {32, 0xFF00, 4}, {8, 0, 0},      {15, 0x3E0, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    OV_PixelFormatDesc f{};
    f.flags = OV_PF_RGB;
    f.rgbBitCount = c.bits;
    f.greenMask = c.green;
    EXPECT_EQ(ovm::gfx::SurfaceFormatCode(f), c.code) << c.bits << " bits, green " << c.green;
  }
  // Descriptions built for formats 1 to 4 must lead back to the same code, which keeps the
  // fixture's table and the function in step.
  for (const int32_t format : {1, 2, 3, 4}) {
    EXPECT_EQ(ovm::gfx::SurfaceFormatCode(FormatDesc(format)), format);
  }
}

}  // namespace
}  // namespace gfx_test
