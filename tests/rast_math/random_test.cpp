// The random generator and OV_Rnd.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/math/fast_math.h"

namespace {

// Each test starts from the generator's load state and puts it back.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { ovr::gRandom = ovr::RandomState{}; }
  void TearDown() override { ovr::gRandom = saved_; }
  ovr::RandomState saved_ = ovr::gRandom;
};

std::vector<uint32_t> Words(int n) {
  std::vector<uint32_t> w;
  for (int i = 0; i < n; ++i) w.push_back(ovr::NextRandomWord());
  return w;
}

TEST_F(RandomTest, LoadStateAndTheFirstWords) {
  const ovr::RandomState s;
  EXPECT_EQ(s.cong, 30903u);
  EXPECT_EQ(s.shift, 30903u);
  EXPECT_EQ(s.lagA, 30903u);
  EXPECT_EQ(s.lagB, 30903u);
  EXPECT_EQ(s.carry, 0u);
  EXPECT_EQ(Words(3), (std::vector<uint32_t>{1828706413u, 3543002515u, 293887783u}));
}

TEST_F(RandomTest, EachPartStepsByItsRule) {
  ovr::gRandom = {0xFFFFFFFFu, 0x80000001u, 0xC0000000u, 0xFFFFFFFFu, 3};
  const uint32_t w = ovr::NextRandomWord();
  const ovr::RandomState& s = ovr::gRandom;
  EXPECT_EQ(s.cong, 69069u * 0xFFFFFFFFu + 1u);
  uint32_t x = 0x80000001u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  EXPECT_EQ(s.shift, x);
  EXPECT_EQ(s.lagA, 0xFFFFFFFFu);
  EXPECT_EQ(s.lagB, 3u + 2u * 0xFFFFFFFFu + 0xC0000000u);
  // (0 + 0x30000000 + 0x1FFFFFFF) >> 30 = 1
  EXPECT_EQ(s.carry, 1u);
  EXPECT_EQ(w, s.cong + s.shift + s.lagB);
}

TEST_F(RandomTest, RandomizeRestartsFromASeed) {
  const std::vector<uint32_t> unseeded = Words(8);
  ovr::gRandom.carry = 2;
  OV_Randomize(7);
  EXPECT_EQ(ovr::gRandom.cong, 7u);
  EXPECT_EQ(ovr::gRandom.shift, 7u);
  EXPECT_EQ(ovr::gRandom.lagA, 7u);
  EXPECT_EQ(ovr::gRandom.lagB, 7u);
  EXPECT_EQ(ovr::gRandom.carry, 2u);  // the carry keeps its value
  ovr::gRandom.carry = 0;
  const std::vector<uint32_t> seven = Words(8);
  EXPECT_NE(seven, unseeded);
  OV_Randomize(7);
  ovr::gRandom.carry = 0;
  EXPECT_EQ(Words(8), seven);

  const ovr::RandomState before = ovr::gRandom;
  const std::vector<uint32_t> expected = Words(4);
  ovr::gRandom = before;
  OV_Randomize(0);  // changes nothing
  EXPECT_EQ(Words(4), expected);
  OV_Randomize(-1);
  EXPECT_EQ(ovr::gRandom.cong, 0xFFFFFFFFu);
}

TEST_F(RandomTest, RndScalesTheFirstWord) {
  // r = (limit + 0.99f) * w * (2^32 - 1) / 2^64, accepted when r <= limit.
  const double u = 1828706413.0 * 4294967295.0 / 18446744073709551616.0;
  EXPECT_EQ(OV_Rnd(10.0f), static_cast<float>((10.0 + static_cast<double>(0.99f)) * u));
}

TEST_F(RandomTest, RndStaysWithinTheLimitAndRedrawsAboveIt) {
  for (float limit : {10.0f, 1.0f, 0.5f, 255.0f, 0.01f}) {
    double low = static_cast<double>(limit), high = 0;
    for (int i = 0; i < 2000; ++i) {
      const float r = OV_Rnd(limit);
      ASSERT_GE(r, 0.0f) << limit;
      ASSERT_LE(r, limit) << limit;
      low = std::min(low, static_cast<double>(r));
      high = std::max(high, static_cast<double>(r));
    }
    // The accepted draws spread over the whole range.
    EXPECT_LT(low, static_cast<double>(limit) * 0.05) << limit;
    EXPECT_GT(high, static_cast<double>(limit) * 0.95) << limit;
  }
  // A small limit rejects most draws: each call consumes several words.
  ovr::gRandom = ovr::RandomState{};
  OV_Rnd(0.01f);
  ovr::RandomState afterOne = ovr::gRandom;
  ovr::gRandom = ovr::RandomState{};
  ovr::NextRandomWord();
  EXPECT_NE(afterOne.cong, ovr::gRandom.cong);
}

TEST_F(RandomTest, RndEndsForZeroNegativeAndTinyLimits) {
  EXPECT_EQ(OV_Rnd(0.0f), 0.0f);
  EXPECT_EQ(ovr::gRandom.cong, 30903u);  // no word drawn
  // limit <= -0.99: limit + 0.99 + 1 without drawing.
  EXPECT_EQ(OV_Rnd(-5.0f), static_cast<float>(-5.0 + static_cast<double>(0.99f) + 1.0));
  EXPECT_NEAR(OV_Rnd(-5.0f), -3.01f, 1e-6);
  EXPECT_EQ(OV_Rnd(-0.99f), 1.0f);
  // Strictly between -0.99 and 0 no draw could be accepted: 0.
  EXPECT_EQ(OV_Rnd(-0.5f), 0.0f);
  EXPECT_EQ(OV_Rnd(-1e-30f), 0.0f);
  EXPECT_EQ(ovr::gRandom.cong, 30903u);
  EXPECT_TRUE(std::isnan(OV_Rnd(std::numeric_limits<float>::quiet_NaN())));
  // A tiny positive limit would almost never accept: it still ends in range.
  const float tiny = OV_Rnd(1e-30f);
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LE(tiny, 1e-30f);
}

}  // namespace
