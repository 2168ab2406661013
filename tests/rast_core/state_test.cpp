// Render targets, the viewport rule, the MMX switch, start-up tables and the
// shared span buffer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

namespace {

// Puts the global render state back after a test that changes it.
class StateTest : public ::testing::Test {
 protected:
  void TearDown() override { ovr::gState = saved_; }
  ovr::RenderState saved_ = ovr::gState;
};

TEST(RenderStateLoad, EverythingStartsEmpty) {
  // gState is a default-constructed RenderState: these are its load values.
  const ovr::RenderState fresh;
  for (const ovr::RenderTarget* t : {&fresh.dest, &fresh.src, &fresh.srcBlend}) {
    EXPECT_EQ(t->pixels, nullptr);
    EXPECT_EQ(t->pitch, 0);
    EXPECT_EQ(t->format, 0);
  }
  EXPECT_EQ(fresh.view.left, 0);
  EXPECT_EQ(fresh.view.top, 0);
  EXPECT_EQ(fresh.view.right, 0);
  EXPECT_EQ(fresh.view.bottom, 0);
  EXPECT_EQ(fresh.inkAlpha, 255);
}

TEST_F(StateTest, EachSetterWritesItsOwnTargetAndLeavesTheViewport) {
  uint8_t a[4], b[4], c[4];
  RAST_SetBufferViewPort(1, 2, 3, 4);
  RAST_SetBuffer(a, 640, 1);
  RAST_SetSrcBuffer(b, -320, 3);
  RAST_SetSrcBlendBuffer(c, 4096, 5);
  EXPECT_EQ(ovr::gState.dest.pixels, a);
  EXPECT_EQ(ovr::gState.dest.pitch, 640);
  EXPECT_EQ(ovr::gState.dest.format, 1);
  EXPECT_EQ(ovr::gState.src.pixels, b);
  EXPECT_EQ(ovr::gState.src.pitch, -320);
  EXPECT_EQ(ovr::gState.src.format, 3);
  EXPECT_EQ(ovr::gState.srcBlend.pixels, c);
  EXPECT_EQ(ovr::gState.srcBlend.pitch, 4096);
  EXPECT_EQ(ovr::gState.srcBlend.format, 5);
  EXPECT_EQ(ovr::gState.view.left, 1);
  EXPECT_EQ(ovr::gState.view.bottom, 4);
}

TEST_F(StateTest, ViewportTakesMinAndMaxOfEachAxis) {
  struct Case {
    int32_t x1, y1, x2, y2, left, top, right, bottom;
  };
  const Case cases[] = {
      {100, 80, 10, 20, 10, 20, 100, 80}, {10, 20, 100, 80, 10, 20, 100, 80},
      {10, 80, 100, 20, 10, 20, 100, 80}, {-5, -7, -9, 3, -9, -7, -5, 3},
      {4, 4, 4, 4, 4, 4, 4, 4},
  };
  for (const Case& c : cases) {
    RAST_SetBufferViewPort(c.x1, c.y1, c.x2, c.y2);
    const ovr::Viewport& v = ovr::gState.view;
    EXPECT_EQ(v.left, c.left) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(v.top, c.top);
    EXPECT_EQ(v.right, c.right);
    EXPECT_EQ(v.bottom, c.bottom);
  }
}

TEST_F(StateTest, PointTestIncludesLeftTopAndExcludesRightBottom) {
  RAST_SetBufferViewPort(100, 80, 10, 20);
  struct Case {
    int32_t x, y, inside;
  };
  const Case cases[] = {{10, 20, 1}, {99, 79, 1}, {100, 79, 0}, {99, 80, 0},
                        {9, 50, 0},  {50, 19, 0}, {50, 50, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ovr::PointInViewPort(c.x, c.y), c.inside) << c.x << "," << c.y;

  // An empty viewport (the load value) holds no pixel at all.
  RAST_SetBufferViewPort(0, 0, 0, 0);
  EXPECT_EQ(ovr::PointInViewPort(0, 0), 0);
}

TEST_F(StateTest, ImageInViewPortTouchesAtTheStoredBounds) {
  RAST_SetBufferViewPort(0, 0, 320, 200);
  struct Case {
    int32_t x, y, w, h, result;
  };
  const Case cases[] = {
      {320, 0, 10, 10, 1},  // starts exactly at right: still touching
      {321, 0, 10, 10, 0},  // past right
      {-20, 0, 10, 10, 0},  // ends before left
      {-10, 0, 10, 10, 1},  // ends exactly at left
      {0, 200, 10, 10, 1},  // starts exactly at bottom
      {0, 201, 10, 10, 0},  // past bottom
      {0, -10, 10, 10, 1},  // ends exactly at top
      {0, -11, 10, 10, 0},  // ends above top
      {100, 50, 5, 5, 1},   // fully inside
      {-1000, -1000, 5000, 5000, 1},
      // Sums that would wrap in 32 bits must not turn a miss into a hit.
      {-2147483647, 0, 2147483647, 10, 1},
      {-2147483647, 0, -2147483647, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RAST_ImageInViewPort(c.x, c.y, c.w, c.h), c.result)
        << c.x << "," << c.y << "," << c.w << "," << c.h;
  }
}

TEST_F(StateTest, MmxSwitchFollowsTheProcessor) {
  const int32_t has = CPU_CheckMMX();
#if defined(__x86_64__)
  EXPECT_EQ(has, 1);  // every x86-64 processor has MMX
#endif
  ASSERT_TRUE(has == 0 || has == 1);
  ovr::gState.mmx = 0;
  EXPECT_EQ(RAST_SetMMXState(3), has);
  EXPECT_EQ(RAST_GetMMXState(), has);
  if (has) {
    EXPECT_EQ(RAST_SetMMXState(2), 0);
    EXPECT_EQ(RAST_GetMMXState(), 0);
    EXPECT_EQ(RAST_SetMMXState(-1), 1);
  } else {
    EXPECT_EQ(RAST_SetMMXState(1), 0);
    EXPECT_EQ(RAST_GetMMXState(), 0);
  }
}

// An exact integer square root floor, independent of floating point.
int64_t ISqrtFloor(int64_t n) {
  int64_t lo = 0, hi = 1 << 15;
  while (lo < hi) {
    const int64_t mid = (lo + hi + 1) / 2;
    if (mid * mid <= n) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

TEST_F(StateTest, InitLibBuildsExactCircleTableAndSetsTheSwitch) {
  ovr::gState.mmx = 7;
  ASSERT_EQ(RAST_Init_Lib(), 1);
  EXPECT_EQ(ovr::gState.mmx, CPU_CheckMMX());
  EXPECT_EQ(ovr::CircleTable[0], 16383);
  EXPECT_EQ(ovr::CircleTable[16383], 0);
  int wrongInSingle = 0;
  for (int64_t k = 0; k < ovr::kCircleTableSize; ++k) {
    const int64_t n = 16384 * 16384 - (k + 1) * (k + 1);
    const int32_t entry = ovr::CircleTable[k];
    ASSERT_EQ(entry, ISqrtFloor(n)) << "entry " << k;
    ASSERT_EQ(entry, static_cast<int32_t>(std::sqrt(static_cast<double>(n)))) << "entry " << k;
    if (static_cast<int32_t>(std::sqrt(static_cast<float>(n))) != entry) ++wrongInSingle;
    if (k > 0) {
      ASSERT_LE(entry, ovr::CircleTable[k - 1]) << "the quarter circle falls";
    }
  }
  // The table really needs the wider arithmetic.
  EXPECT_GT(wrongInSingle, 0);

  // The texel effects are there, and a second call rebuilds the same table.
  EXPECT_NE(ovr::gTexelEffects[1], nullptr);
  const std::vector<int32_t> first(ovr::CircleTable, ovr::CircleTable + ovr::kCircleTableSize);
  ASSERT_EQ(RAST_Init_Lib(), 1);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), ovr::CircleTable));
}

TEST(SpanBuffer, GrowsOnlyWhenAskedForMore) {
  ovr::SpanRecord* a = ovr::BorrowSpans(64);
  ASSERT_NE(a, nullptr);
  // The whole of the requested room is usable (the sanitizer build checks).
  for (int i = 0; i < 64; ++i) a[i] = ovr::SpanRecord{i, 0, 0, 0, 0, i, 0, 0, 0};
  EXPECT_EQ(ovr::BorrowSpans(64), a);
  EXPECT_EQ(ovr::BorrowSpans(1), a);
  EXPECT_EQ(ovr::BorrowSpans(0), a);
  EXPECT_EQ(ovr::BorrowSpans(-5), a);
  ovr::SpanRecord* b = ovr::BorrowSpans(5000);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 5000; ++i) b[i].y = i;
  EXPECT_EQ(b[4999].y, 4999);
  EXPECT_EQ(ovr::BorrowSpans(4999), b);
}

#if defined(__SANITIZE_ADDRESS__)
#define OVR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVR_ASAN 1
#endif
#endif

#if !defined(OVR_ASAN)
// In a child limited to 1 GiB of address space, ask for 2^31 - 1 records
// (77 GB): the request fails cleanly, and a later small one succeeds.
[[noreturn]] void GrowPastTheAddressLimit() {
  const rlimit lim{1ull << 30, 1ull << 30};
  setrlimit(RLIMIT_AS, &lim);
  ovr::SpanRecord* big = ovr::BorrowSpans(2147483647);
  ovr::SpanRecord* small = ovr::BorrowSpans(8);
  if (small) small[7].y = 1;
  std::exit(big == nullptr && small != nullptr ? 0 : 1);
}
#endif

TEST(SpanBufferDeathTest, FailedGrowthReturnsNullAndRecovers) {
#if defined(OVR_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator aborts instead of failing";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowPastTheAddressLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
