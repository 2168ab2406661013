// The edge walk's step division: the reciprocal form must give the quotient
// rounded toward zero that a plain division gives, at the ends of its range
// and past them, where it hands over to the division.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "rast/poly/edge_walk.h"

namespace {

using ovr::edge_walk_detail::StepTrunc;

TEST(EdgeStep, MatchesTruncatedDivision) {
  const int64_t limit = ovr::kStepReciprocalLimit;
  const int64_t big = int64_t{1} << 24;
  const int64_t numerators[] = {
      0, 1, 65535, 65536, 255 * 65536, big - 1, big, big + 1, int64_t{1} << 40, 7 * 65536 + 12345};
  const int64_t divisors[] = {1, 2, 3, 7, 255, 1000, limit - 1, limit, limit + 1, 65537};
  for (int64_t a : numerators)
    for (int64_t sign : {1, -1})
      for (int64_t b : divisors)
        EXPECT_EQ(StepTrunc(sign * a, b), sign * a / b) << sign * a << " / " << b;

  const uint32_t seed = 0x5EED14u;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 200000; ++i) {
    const int64_t a = static_cast<int64_t>(rng() % (2 * big)) - big;
    const int64_t b = 1 + static_cast<int64_t>(rng() % (limit + 8));
    ASSERT_EQ(StepTrunc(a, b), a / b) << a << " / " << b << " seed " << seed << " case " << i;
  }
}

}  // namespace
