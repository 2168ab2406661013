// Segment crossing tests: exact on small integer coordinates, bounded error
// on random floats, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>

#include "orvane/ov_vm.h"

namespace {

struct Seg {
  float v[4];
};

double D(float f) { return static_cast<double>(f); }

TEST(Segments, CasesFromTheTable) {
  struct Case {
    Seg a, b;
    int32_t hit;
    float x, y;
  };
  const Case cases[] = {
      {{{0, 0, 2, 2}}, {{0, 2, 2, 0}}, 1, 1, 1},
      {{{0, 0, 1, 1}}, {{2, 0, 2, 5}}, 0, 0, 0},  // t would be 2
      {{{0, 0, 2, 0}}, {{2, 0, 2, 5}}, 1, 2, 0},  // meeting at an end point
      {{{0, 0, 4, 0}}, {{2, 0, 2, 5}}, 1, 2, 0},  // a T-junction
      {{{0, 0, 4, 0}}, {{0, 1, 4, 1}}, 0, 0, 0},  // parallel
      {{{0, 0, 4, 0}}, {{2, 0, 6, 0}}, 0, 0, 0},  // collinear and overlapping
      {{{0, 0, 4, 4}}, {{0, 0, 4, 4}}, 0, 0, 0},  // the same segment
      {{{1, 1, 1, 1}}, {{0, 0, 2, 2}}, 0, 0, 0},  // a point: den 0
      {{{0, 0, 3, 0}}, {{1, -1, 2, 5}}, 1, 7.0f / 6, 0},
  };
  for (const Case& c : cases) {
    float p[2] = {-9, -9};
    EXPECT_EQ(Math_LinesHit(c.a.v, c.b.v), c.hit);
    EXPECT_EQ(Math_LinesIntersect(c.a.v, c.b.v, p), c.hit);
    if (c.hit) {
      EXPECT_FLOAT_EQ(p[0], c.x);
      EXPECT_FLOAT_EQ(p[1], c.y);
    } else {
      EXPECT_EQ(p[0], -9.0f) << "a miss writes nothing";
      EXPECT_EQ(p[1], -9.0f);
    }
  }
}

// Rounded in single precision, the point differs by the line it is read
// along: x comes from line1 (P1.x + t d1.x), y from line2 (Q1.y + s d2.y).
TEST(Segments, PointReadsXAlongTheFirstLineAndYAlongTheSecond) {
  const Seg a{{-2.25f, -1.5f, 4, 2.5f}}, b{{-0.75f, 4, 4.75f, -5}};
  float p[2];
  ASSERT_EQ(Math_LinesIntersect(a.v, b.v, p), 1);
  EXPECT_EQ(p[0], 1.24440908f) << "along line2 it would be 1.24440897";
  EXPECT_EQ(p[1], 0.736421585f) << "along line1 it would be 0.736421824";
}

TEST(Segments, NullAndNonFiniteInputsGiveNoCrossing) {
  const Seg a{{0, 0, 2, 2}}, b{{0, 2, 2, 0}};
  float p[2] = {-9, -9};
  EXPECT_EQ(Math_LinesHit(nullptr, b.v), 0);
  EXPECT_EQ(Math_LinesHit(a.v, nullptr), 0);
  EXPECT_EQ(Math_LinesIntersect(nullptr, b.v, p), 0);
  EXPECT_EQ(Math_LinesIntersect(a.v, nullptr, p), 0);
  EXPECT_EQ(Math_LinesIntersect(a.v, b.v, nullptr), 1) << "the result without a point";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 8; ++k) {
    for (float bad : {nan, inf, -inf}) {
      Seg x = a, y = b;
      (k < 4 ? x.v[k] : y.v[k - 4]) = bad;
      EXPECT_EQ(Math_LinesHit(x.v, y.v), 0) << "coordinate " << k;
      EXPECT_EQ(Math_LinesIntersect(x.v, y.v, p), 0) << "coordinate " << k;
    }
  }
  // Finite coordinates whose products overflow: no crossing reported.
  const Seg big{{-3e38f, -3e38f, 3e38f, 3e38f}}, big2{{-3e38f, 3e38f, 3e38f, -3e38f}};
  EXPECT_EQ(Math_LinesHit(big.v, big2.v), 0);
  EXPECT_EQ(p[0], -9.0f);
}

// On integer coordinates up to +-1024 every difference and product is exact
// in single precision, and so is the 0..1 test after the divide: the result
// must equal exact integer arithmetic on every case. Small ranges make
// shared end points, T-junctions and collinear cases common.
TEST(Segments, HitOrMissAgreesWithExactIntegerArithmetic) {
  std::mt19937 rng(1234);
  int64_t hits = 0, touching = 0;
  for (int range : {3, 16, 1024}) {
    std::uniform_int_distribution<int> c(-range, range);
    for (int n = 0; n < 200000; ++n) {
      int64_t q[8];
      for (int64_t& v : q) v = c(rng);
      if (n % 4 == 1) q[4] = q[0], q[5] = q[1];  // a shared end point
      if (n % 4 == 2) {                          // Q1 on line1 at a lattice point
        const int64_t g =
            std::max<int64_t>(1, std::gcd(std::llabs(q[2] - q[0]), std::llabs(q[3] - q[1])));
        const int64_t k = std::uniform_int_distribution<int64_t>(0, g)(rng);
        q[4] = q[0] + (q[2] - q[0]) / g * k, q[5] = q[1] + (q[3] - q[1]) / g * k;
      }
      const int64_t d1x = q[2] - q[0], d1y = q[3] - q[1], d2x = q[6] - q[4], d2y = q[7] - q[5];
      const int64_t ax = q[0] - q[4], ay = q[1] - q[5];
      int64_t den = d1x * d2y - d2x * d1y, tn = ay * d2x - ax * d2y, sn = ay * d1x - ax * d1y;
      if (den < 0) den = -den, tn = -tn, sn = -sn;
      const int32_t want = den != 0 && tn >= 0 && tn <= den && sn >= 0 && sn <= den ? 1 : 0;
      hits += want;
      touching += want && (tn == 0 || tn == den || sn == 0 || sn == den);
      Seg a{{static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
             static_cast<float>(q[3])}};
      Seg b{{static_cast<float>(q[4]), static_cast<float>(q[5]), static_cast<float>(q[6]),
             static_cast<float>(q[7])}};
      ASSERT_EQ(Math_LinesHit(a.v, b.v), want)
          << "seed 1234 range " << range << " case " << n << ": (" << q[0] << "," << q[1] << ")-("
          << q[2] << "," << q[3] << ") and (" << q[4] << "," << q[5] << ")-(" << q[6] << "," << q[7]
          << ")";
      float p[2];
      ASSERT_EQ(Math_LinesIntersect(a.v, b.v, p), want);
      if (want) {
        // x = P1.x + t d1.x with t = tn / den rounded once: within a few ulps.
        const double x =
            D(a.v[0]) + static_cast<double>(tn) / static_cast<double>(den) * D(a.v[2] - a.v[0]);
        const double y =
            D(b.v[1]) + static_cast<double>(sn) / static_cast<double>(den) * D(b.v[3] - b.v[1]);
        EXPECT_NEAR(D(p[0]), x, 1e-6 * 2048);
        EXPECT_NEAR(D(p[1]), y, 1e-6 * 2048);
      }
    }
  }
  EXPECT_GT(hits, 10000);
  EXPECT_GT(touching, 1000) << "end points and T-junctions were exercised";
}

// Random float segments that cross at a clear angle: the point lies within
// a bounded distance of the double-precision crossing, x read along line1
// and y along line2.
TEST(Segments, RandomFloatsStayCloseToTheExactCrossing) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> c(-1000, 1000);
  int checked = 0;
  for (int n = 0; n < 100000; ++n) {
    Seg a{{c(rng), c(rng), c(rng), c(rng)}}, b{{c(rng), c(rng), c(rng), c(rng)}};
    const double d1x = D(a.v[2]) - D(a.v[0]), d1y = D(a.v[3]) - D(a.v[1]);
    const double d2x = D(b.v[2]) - D(b.v[0]), d2y = D(b.v[3]) - D(b.v[1]);
    const double ax = D(a.v[0]) - D(b.v[0]), ay = D(a.v[1]) - D(b.v[1]);
    const double den = d1x * d2y - d2x * d1y;
    const double t = (ay * d2x - ax * d2y) / den, s = (ay * d1x - ax * d1y) / den;
    const double sine = std::abs(den) / (std::hypot(d1x, d1y) * std::hypot(d2x, d2y));
    // Away from the ends and from parallel, the float test must agree.
    if (sine < 0.05 || std::abs(t - 0.5) > 0.49 || std::abs(s - 0.5) > 0.49) {
      if (t < -0.01 || t > 1.01 || s < -0.01 || s > 1.01) {
        EXPECT_EQ(Math_LinesHit(a.v, b.v), 0) << "seed 77 case " << n;
      }
      continue;
    }
    float p[2];
    ASSERT_EQ(Math_LinesIntersect(a.v, b.v, p), 1) << "seed 77 case " << n;
    EXPECT_NEAR(D(p[0]), D(a.v[0]) + t * d1x, 2e-3 / sine) << "seed 77 case " << n;
    EXPECT_NEAR(D(p[1]), D(b.v[1]) + s * d2y, 2e-3 / sine) << "seed 77 case " << n;
    ++checked;
  }
  EXPECT_GT(checked, 5000);
}

}  // namespace
