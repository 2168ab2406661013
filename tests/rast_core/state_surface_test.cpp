// Surface descriptors and the private surfaces of the rectangle effects.
#include <gtest/gtest.h>

#include <cstring>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"

namespace {

// Checks how surface descriptors are built, changed and released. A descriptor from
// RAST_AllocSurfaceDesc only refers to pixels the caller keeps, so RAST_FreeSurfaceDesc must leave
// them alone, while ovr::CreateSurface also allocates the pixel buffer and is paired with
// ovr::DestroySurface. The setters hand back the descriptor they were given, or null for null, and
// work on its own viewport rather than on the shared ovr::gState.
TEST(SurfaceDesc, AllocFillsEveryField) {
  uint8_t pixels[16];
  SurfaceDesc* d = RAST_AllocSurfaceDesc(4, pixels, 1024, 200, 100);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->format, 4);
  EXPECT_EQ(d->pixels, pixels);
  EXPECT_EQ(d->pitch, 1024);
  EXPECT_EQ(d->pitchShift, 10);
  EXPECT_EQ(d->width, 200);
  EXPECT_EQ(d->height, 100);
  EXPECT_EQ(d->maskColour, 0u);
  EXPECT_EQ(d->viewLeft, 0);
  EXPECT_EQ(d->viewTop, 0);
  EXPECT_EQ(d->viewRight, 200);
  EXPECT_EQ(d->viewBottom, 100);
  EXPECT_EQ(RAST_GetSurfaceDescType(d), 4);
  // The pixels live on the stack: freeing them too would abort here.
  EXPECT_EQ(RAST_FreeSurfaceDesc(d), 1);
}

TEST(SurfaceDesc, PitchShiftOnlyForPowersOfTwoUpTo2To23) {
  struct Case {
    int32_t pitch, shift;
  };
  // The shift is the base-2 logarithm of the pitch: 1024 is 2^10 and gives 10, while 1280 is no
  // power of two and gives 0. Zero therefore means that no shift can replace the multiplication,
  // except for pitch 1, where 2^0 happens to agree.
  const Case cases[] = {{1024, 10},    {1280, 0}, {1, 0},     {2, 1}, {8388608, 23},
                        {16777216, 0}, {0, 0},    {-1024, 0}, {3, 0}, {4096, 12}};
  for (const Case& c : cases) {
    SurfaceDesc* d = RAST_AllocSurfaceDesc(1, nullptr, c.pitch, 1, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pitchShift, c.shift) << "pitch " << c.pitch;
    RAST_FreeSurfaceDesc(d);
  }
}

TEST(SurfaceDesc, ViewportAndMaskSettersFollowTheRuleAndTolerateNull) {
  SurfaceDesc* d = RAST_AllocSurfaceDesc(5, nullptr, 64, 16, 16);
  ASSERT_NE(d, nullptr);
  const ovr::Viewport before = ovr::gState.view;
  // The corners arrive in reverse order, so left and top must come from the smaller values, 10 and
  // 20.
  EXPECT_EQ(RAST_SetSurfaceDescVP(d, 100, 80, 10, 20), d);
  EXPECT_EQ(d->viewLeft, 10);
  EXPECT_EQ(d->viewTop, 20);
  EXPECT_EQ(d->viewRight, 100);
  EXPECT_EQ(d->viewBottom, 80);
  // Independent of the global viewport.
  EXPECT_EQ(ovr::gState.view.left, before.left);
  EXPECT_EQ(ovr::gState.view.right, before.right);
  EXPECT_EQ(RAST_SetSurfaceDescMaskColour(d, 0xFF00FF00u), d);
  EXPECT_EQ(d->maskColour, 0xFF00FF00u);
  RAST_FreeSurfaceDesc(d);

  EXPECT_EQ(RAST_SetSurfaceDescVP(nullptr, 1, 2, 3, 4), nullptr);
  EXPECT_EQ(RAST_SetSurfaceDescMaskColour(nullptr, 1), nullptr);
  EXPECT_EQ(RAST_GetSurfaceDescType(nullptr), 0);
}

TEST(PrivateSurface, CreateRefusesEmptySizesAndOwnsItsBuffer) {
  struct Case {
    int32_t pitch, width, height;
  };
  // Each row spoils exactly one of the three sizes, with zero or a negative number, so a missing
  // check on one of them cannot hide behind another.
  const Case refused[] = {{0, 4, 4}, {16, 0, 4}, {16, 4, 0}, {-16, 4, 4}, {16, -1, 4}, {16, 4, -1}};
  for (const Case& c : refused) {
    EXPECT_EQ(ovr::CreateSurface(4, c.pitch, c.width, c.height), nullptr)
        << c.pitch << "," << c.width << "," << c.height;
  }

  SurfaceDesc* d = ovr::CreateSurface(4, 40, 10, 7);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->format, 4);
  EXPECT_EQ(d->pitch, 40);
  EXPECT_EQ(d->width, 10);
  EXPECT_EQ(d->height, 7);
  EXPECT_EQ(d->viewRight, 10);
  EXPECT_EQ(d->viewBottom, 7);
  ASSERT_NE(d->pixels, nullptr);
  std::memset(d->pixels, 0xAB, 40 * 7);  // the whole pitch x height is ours
  EXPECT_EQ(ovr::DestroySurface(d), 1);
  EXPECT_EQ(ovr::DestroySurface(nullptr), 0);
}

}  // namespace
