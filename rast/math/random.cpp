// The random generator: a congruential, an xor-shift and a lagged
// add-with-carry part summed into one word.
#include <cmath>

#include "orvane/ov_rast.h"
#include "rast/math/fast_math.h"

namespace ovr {

RandomState gRandom;

uint32_t NextRandomWord() {
  RandomState& s = gRandom;
  // cong = 69069 cong + 1
  s.cong = 69069u * s.cong + 1u;
  // shift ^= shift << 13; shift ^= shift >> 17; shift ^= shift << 5
  s.shift ^= s.shift << 13;
  s.shift ^= s.shift >> 17;
  s.shift ^= s.shift << 5;
  // t = carry + 2 lagB + lagA; carry = (carry/4 + lagA/4 + lagB/8) >> 30
  const uint32_t t = s.carry + 2u * s.lagB + s.lagA;
  s.carry = ((s.carry >> 2) + (s.lagA >> 2) + (s.lagB >> 3)) >> 30;
  s.lagA = s.lagB;
  s.lagB = t;
  return s.cong + s.shift + s.lagB;
}

namespace {

// Rejected draws after which a tiny positive limit takes the last draw
// scaled into 0 .. limit instead of drawing for ever.
constexpr int kMaxRejections = 65536;

}  // namespace
}  // namespace ovr

extern "C" {

// Draws r = (limit + 0.99) * u with u uniform in [0, 1) until r <= limit.
OV_RAST_API float OV_Rnd(float limit) {
  if (limit == 0.0f) return 0.0f;
  if (std::isnan(limit)) return limit;
  const double lim = static_cast<double>(limit);
  const double c = lim + static_cast<double>(0.99f);
  if (c <= 0.0) return static_cast<float>(c + 1.0);
  // Between -0.99 and 0 no draw can be accepted: the result is 0.
  if (lim < 0.0) return 0.0f;
  constexpr double kScale = 4294967295.0 / 18446744073709551616.0;  // (2^32 - 1) / 2^64
  double u = 0.0;
  for (int i = 0; i < ovr::kMaxRejections; ++i) {
    u = static_cast<double>(ovr::NextRandomWord()) * kScale;
    const double r = c * u;
    if (r <= lim) return static_cast<float>(r);
  }
  return static_cast<float>(lim * u);
}

OV_RAST_API void OV_Randomize(int32_t seed) {
  if (seed == 0) return;
  const uint32_t s = static_cast<uint32_t>(seed);
  ovr::gRandom.cong = ovr::gRandom.shift = ovr::gRandom.lagA = ovr::gRandom.lagB = s;
}

}  // extern "C"
