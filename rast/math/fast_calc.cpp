// OV_FastCalc: runs a precompiled chain of float operations over an array.
#include "rast/math/fast_calc.h"

#include <array>
#include <cmath>

#include "orvane/ov_rast.h"
#include "rast/math/fast_math.h"

namespace ovr {
namespace {

// Each step works in double and the result is rounded back to float, which
// for the four arithmetic operations gives exactly the float result.
using CalcFn = double (*)(double acc, double v, float* slot);

double Rnd(double v) { return static_cast<double>(OV_Rnd(static_cast<float>(v))); }
double DivOrZero(double acc, double d) { return d == 0.0 ? 0.0 : acc / d; }

#define OVR_X(code, name, expr)                                             \
  double Calc##name([[maybe_unused]] double acc, [[maybe_unused]] double v, \
                    [[maybe_unused]] float* slot) {                         \
    return expr;                                                            \
  }
OVR_FASTCALC_OPS(OVR_X)
#undef OVR_X

constexpr std::array<CalcFn, kFastCalcCodes> MakeCalcTable() {
  std::array<CalcFn, kFastCalcCodes> t{};
#define OVR_X(code, name, expr) t[code] = Calc##name;
  OVR_FASTCALC_OPS(OVR_X)
#undef OVR_X
  return t;
}

constexpr std::array<CalcFn, kFastCalcCodes> kCalcTable = MakeCalcTable();

}  // namespace
}  // namespace ovr

// Each step is an operation code and, for a listed code, an index k into
// values; an unlisted code is one word and leaves acc alone.
extern "C" OV_RAST_API float OV_FastCalc(float* values, const int32_t* program, int32_t count) {
  float acc = values[program[0]];
  const int32_t* pc = program + 1;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t code = *pc++;
    const ovr::CalcFn fn = code >= 0 && code < ovr::kFastCalcCodes
                               ? ovr::kCalcTable[static_cast<size_t>(code)]
                               : nullptr;
    if (!fn) continue;
    float* slot = &values[*pc++];
    acc = static_cast<float>(fn(static_cast<double>(acc), static_cast<double>(*slot), slot));
  }
  return acc;
}
