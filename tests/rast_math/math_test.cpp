// Degree trigonometry, logarithms, power and angle wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvane/ov_rast.h"
#include "rast/math/fast_math.h"

namespace {

TEST(DegreeTrig, ExactValuesAtTheCardinalAngles) {
  // Compared exactly, while the other angles get the four units in the last place that
  // EXPECT_FLOAT_EQ allows.
  EXPECT_EQ(OV_Cos(0), 1.0f);
  EXPECT_FLOAT_EQ(OV_Sin(90), 1.0f);
  EXPECT_FLOAT_EQ(OV_Tan(45), 1.0f);
  EXPECT_FLOAT_EQ(OV_Cos(60), 0.5f);
  EXPECT_FLOAT_EQ(OV_Sin(-30), -0.5f);
  EXPECT_FLOAT_EQ(OV_Cos(180), -1.0f);
  EXPECT_FLOAT_EQ(OV_Sin(270), -1.0f);
  EXPECT_FLOAT_EQ(OV_Tan(-45), -1.0f);
}

TEST(DegreeTrig, UsesPiToTenDecimals) {
  // pi - 3.1415926535 = 8.979323846e-11: with that factor 180 degrees falls
  // just short of pi, and sin(180) is that gap, not zero or 1.2e-16.
  EXPECT_NEAR(OV_Sin(180), 8.979323846e-11, 1e-15);
  // 360 degrees falls short of a full turn by twice the gap, and the sine just before a full turn
  // is negative.
  EXPECT_NEAR(OV_Sin(360), -2 * 8.979323846e-11, 2e-15);
  EXPECT_DOUBLE_EQ(ovr::kDegToRad, 0.017453292519444445);
  EXPECT_EQ(ovr::DegToRad(180.0), 3.1415926535);
}

TEST(Logarithms, ValuesAndTheFloatingPointRulesBelowOne) {
  EXPECT_EQ(OV_Log(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(OV_Log(static_cast<float>(M_E)), 1.0f);
  EXPECT_FLOAT_EQ(OV_Log(0.5f), -0.6931472f);
  // Zero and negative input are not clamped: zero gives minus infinity, a negative number NaN. NaN
  // equals nothing, itself included, hence the isnan test.
  EXPECT_EQ(OV_Log(0.0f), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(OV_Log(-1.0f)));
  EXPECT_FLOAT_EQ(OV_Log10(1000.0f), 3.0f);
  EXPECT_FLOAT_EQ(OV_Log10(0.01f), -2.0f);
  EXPECT_EQ(OV_Log10(0.0f), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(OV_Log10(-3.0f)));
}

TEST(Power, FollowsThePowerFunction) {
  struct Case {
    float base, exponent, result;
  };
  const Case cases[] = {
      {2, 10, 1024}, {2, 0.5f, 1.41421356f}, {9, -0.5f, 1.0f / 3}, {-2, 3, -8}, {5, 0, 1},
      {0, 0, 1},     {0, -1, INFINITY},      {10, -2, 0.01f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(OV_Power(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
  // A negative base works with a whole exponent, as (-2)^3 = -8 above, but has no real result for
  // a fractional one.
  EXPECT_TRUE(std::isnan(OV_Power(-2, 0.5f)));
}

TEST(WrapAngle, BringsAnglesIntoAFullTurn) {
  struct Case {
    float in, out;
  };
  // Results run from 0 up to but not including 360, after as many turns as it takes: -390 + 720 =
  // 330, and 1e6 - 2777 * 360 = 280.
  const Case cases[] = {{-30, 330},       {725, 5},   {360, 0},    {0, 0},
                        {359.5f, 359.5f}, {-360, 0},  {-390, 330}, {720.25f, 0.25f},
                        {-0.5f, 359.5f},  {1e6f, 280}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapAngle(c.in), c.out) << c.in;
}

}  // namespace
