// Degree trigonometry, logarithms, power and angle wrapping. Each result is
// computed in double precision and rounded once to single precision.
#include "rast/math/fast_math.h"

#include <cmath>

#include "orvane/ov_rast.h"

using ovr::DegToRad;

extern "C" {

OV_RAST_API float OV_Cos(float degrees) {
  return static_cast<float>(std::cos(DegToRad(static_cast<double>(degrees))));
}
OV_RAST_API float OV_Sin(float degrees) {
  return static_cast<float>(std::sin(DegToRad(static_cast<double>(degrees))));
}
OV_RAST_API float OV_Tan(float degrees) {
  return static_cast<float>(std::tan(DegToRad(static_cast<double>(degrees))));
}

OV_RAST_API float OV_Log(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
OV_RAST_API float OV_Log10(float x) {
  return static_cast<float>(std::log10(static_cast<double>(x)));
}

OV_RAST_API float OV_Power(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// fmod(degrees, 360), plus 360 when negative
OV_RAST_API float WrapAngle(float degrees) {
  const float r = std::fmod(degrees, 360.0f);
  return r < 0.0f ? r + 360.0f : r;
}

}  // extern "C"
