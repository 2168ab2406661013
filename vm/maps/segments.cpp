// Segment crossing tests in single precision, rounded in the order written.
#include <cstdint>

#include "orvane/ov_vm.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace ovm::maps {
namespace {

// Where line1 = P1..P2 meets line2 = Q1..Q2: t along line1, s along line2.
struct Crossing {
  bool hit;
  float t, s;
};

// d1 = P2 - P1, d2 = Q2 - Q1, a = P1 - Q1, den = d1 x d2;
// t = (a.y d2.x - a.x d2.y) / den, s = (a.y d1.x - a.x d1.y) / den;
// a hit when both lie in 0 .. 1 (den 0: parallel or collinear, no hit).
Crossing Cross(const float* p, const float* q) {
  const float d1x = p[2] - p[0], d1y = p[3] - p[1];
  const float d2x = q[2] - q[0], d2y = q[3] - q[1];
  const float ax = p[0] - q[0], ay = p[1] - q[1];
  const float den = d1x * d2y - d2x * d1y;
  if (den == 0.0f) return {false, 0.0f, 0.0f};
  const float t = (ay * d2x - ax * d2y) / den;
  const float s = (ay * d1x - ax * d1y) / den;
  // Written so that a NaN (from an overflowing product) fails.
  if (!(t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f)) return {false, 0.0f, 0.0f};
  // An infinite or NaN coordinate never crosses; x - x is 0 only for a finite x.
  float finite = 0.0f;
  for (int k = 0; k < 4; ++k) finite += (p[k] - p[k]) + (q[k] - q[k]);
  return {finite == 0.0f, t, s};
}

}  // namespace
}  // namespace ovm::maps

extern "C" {

OV_VM_API int32_t Math_LinesHit(const float* line1, const float* line2) {
  if (!line1 || !line2) return 0;
  return ovm::maps::Cross(line1, line2).hit ? 1 : 0;
}

// x = P1.x + t d1.x, y = Q1.y + s d2.y
OV_VM_API int32_t Math_LinesIntersect(const float* line1, const float* line2, float* point) {
  if (!line1 || !line2) return 0;
  const ovm::maps::Crossing c = ovm::maps::Cross(line1, line2);
  if (!c.hit) return 0;
  if (point) {
    point[0] = line1[0] + c.t * (line1[2] - line1[0]);
    point[1] = line2[1] + c.s * (line2[3] - line2[1]);
  }
  return 1;
}

}  // extern "C"
