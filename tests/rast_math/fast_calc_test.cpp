// OV_FastCalc: every operation code, skipping and storing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/math/fast_calc.h"
#include "rast/math/fast_math.h"

namespace {

TEST(FastCalc, ChainStoresAndReturnsTheAccumulator) {
  float values[3] = {2, 3, 0};
  // The first word picks the starting value and each pair after it is a code and an index: 2, then
  // 2 + 3 = 5, then 5 * 3 = 15, and code 5 stores 15 in values[2].
  const int32_t program[] = {0, 1, 1, 3, 1, 5, 2};
  EXPECT_EQ(OV_FastCalc(values, program, 3), 15.0f);
  EXPECT_EQ(values[2], 15.0f);
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 3.0f);

  float again[3] = {2, 3, 0};
  // A count of zero or less runs no step, so the starting value comes back and the store into
  // again[2] is not reached.
  EXPECT_EQ(OV_FastCalc(again, program, 0), 2.0f);
  EXPECT_EQ(OV_FastCalc(again, program, -4), 2.0f);
  EXPECT_EQ(again[2], 0.0f);
  // The starting word is an index, not a value: 1 picks again[1], which is 3.
  const int32_t start1[] = {1};
  EXPECT_EQ(OV_FastCalc(again, start1, 0), 3.0f);
}

TEST(FastCalc, UnknownCodesAreOneWordSteps) {
  float values[2] = {4, 10};
  // 7, 0, -3 and 99 are skipped as single words, yet each counts as a step:
  // four steps reach only the first add.
  const int32_t program[] = {0, 7, 0, -3, 1, 1, 99, 1, 1};
  EXPECT_EQ(OV_FastCalc(values, program, 4), 14.0f);
  // The fifth step skips 99 and the sixth adds 10 again: 14 + 10 = 24.
  EXPECT_EQ(OV_FastCalc(values, program, 6), 24.0f);
  // The single step is spent on 7; the 1 after it is not taken as its operand.
  const int32_t one[] = {0, 7, 1};
  EXPECT_EQ(OV_FastCalc(values, one, 1), 4.0f);
}

double Deg(double v) { return v * 0.017453292519444445; }

// Each expected value is worked out in double and narrowed once, and EXPECT_EQ allows no slack, so
// arithmetic done in single precision could fail here.
TEST(FastCalc, EveryOperationCode) {
  const float acc = 1.75f, v = 30.0f;
  const double a = static_cast<double>(acc), x = static_cast<double>(v);
  struct Case {
    int32_t code;
    double want;
  };
  const Case cases[] = {
      {1, a + x},
      {2, a - x},
      {3, a * x},
      {4, a / x},
      {6, std::pow(a, x)},
      {10, x},
      {21, a + std::cos(Deg(x))},
      {22, a - std::cos(Deg(x))},
      {23, a * std::cos(Deg(x))},
      {24, a / std::cos(Deg(x))},
      {31, a + std::sin(Deg(x))},
      {32, a - std::sin(Deg(x))},
      {33, a * std::sin(Deg(x))},
      {34, a / std::sin(Deg(x))},
      {41, a + std::tan(Deg(x))},
      {42, a - std::tan(Deg(x))},
      {43, a * std::tan(Deg(x))},
      {44, a / std::tan(Deg(x))},
      {61, a + std::sqrt(x)},
      {62, a - std::sqrt(x)},
      {63, a * std::sqrt(x)},
      {64, a / std::sqrt(x)},
  };
  for (const Case& c : cases) {
    float values[2] = {acc, v};
    const int32_t program[] = {0, c.code, 1};
    EXPECT_EQ(OV_FastCalc(values, program, 1), static_cast<float>(c.want)) << "code " << c.code;
    EXPECT_EQ(values[1], v) << "code " << c.code;
  }
  // Code 5 stores without changing the accumulator.
  float values[2] = {acc, v};
  // Stores 1.75 over values[1], then adds that slot: 1.75 + 1.75 = 3.5. Adding the old 30 would
  // give 31.75.
  const int32_t store[] = {0, 5, 1, 1, 1};
  EXPECT_EQ(OV_FastCalc(values, store, 2), acc * 2);
  EXPECT_EQ(values[1], acc);
}

TEST(FastCalc, RandomCodesDrawOneValueEach) {
  // The generator is global, so its state is put back at the end for the tests that run later.
  const ovr::RandomState saved = ovr::gRandom;
  const float acc = 3.5f, v = 20.0f;
  struct Case {
    int32_t code;
    double (*op)(double, double);
  };
  const Case cases[] = {
      {51, [](double a, double r) { return a + r; }},
      {52, [](double a, double r) { return a - r; }},
      {53, [](double a, double r) { return a * r; }},
      {54, [](double a, double r) { return a / r; }},
  };
  for (const Case& c : cases) {
    ovr::gRandom = ovr::RandomState{};
    const double r = static_cast<double>(OV_Rnd(v));
    // The same reset before both calls makes the program draw the number that OV_Rnd gave as r.
    ovr::gRandom = ovr::RandomState{};
    float values[2] = {acc, v};
    const int32_t program[] = {0, c.code, 1};
    EXPECT_EQ(OV_FastCalc(values, program, 1),
              static_cast<float>(c.op(static_cast<double>(acc), r)))
        << "code " << c.code;
  }
  ovr::gRandom = saved;
}

TEST(FastCalc, DivisionsByZeroSqrtOrZeroDrawGiveZero) {
  float values[2] = {5, 0};
  const int32_t byRnd[] = {0, 54, 1};   // OV_Rnd(0) is 0
  const int32_t bySqrt[] = {0, 64, 1};  // sqrt(0) is 0
  const int32_t plain[] = {0, 4, 1};    // no test: infinity
  // The accumulator becomes 0; it does not keep its 5.
  EXPECT_EQ(OV_FastCalc(values, byRnd, 1), 0.0f);
  EXPECT_EQ(OV_FastCalc(values, bySqrt, 1), 0.0f);
  EXPECT_EQ(OV_FastCalc(values, plain, 1), INFINITY);
}

TEST(FastCalc, AccumulatorIsRoundedToFloatAfterEveryStep) {
  // 2^24 + 1 is not a float: adding 1 twice to 2^24 stays at 2^24 when each
  // step is rounded, but a double accumulator would reach 2^24 + 2.
  float values[2] = {16777216.0f, 1.0f};
  const int32_t program[] = {0, 1, 1, 1, 1};
  EXPECT_EQ(OV_FastCalc(values, program, 2), 16777216.0f);
}

TEST(FastCalc, TheListNamesEveryCode) {
  const int32_t codes[] = {
#define OVR_X(code, name, expr) code,
      OVR_FASTCALC_OPS(OVR_X)
#undef OVR_X
  };
  // The 22 codes in the EveryOperationCode table, the store code 5 and the four random codes make
  // 27, so a code added to the list fails here until this count changes too.
  EXPECT_EQ(std::size(codes), 27u);
  for (int32_t c : codes) EXPECT_LT(c, ovr::kFastCalcCodes);
}

}  // namespace
