// The operation codes of OV_FastCalc: one list feeds the enum and the table.
#pragma once

#include <cstdint>

namespace ovr {

// X(code, name, new accumulator from acc and the operand v; slot = &values[k])
#define OVR_FASTCALC_OPS(X)                           \
  X(1, Add, acc + v)                                  \
  X(2, Sub, acc - v)                                  \
  X(3, Mul, acc* v)                                   \
  X(4, Div, acc / v)                                  \
  X(5, Store, (*slot = static_cast<float>(acc), acc)) \
  X(6, Pow, std::pow(acc, v))                         \
  X(10, Load, v)                                      \
  X(21, AddCos, acc + std::cos(DegToRad(v)))          \
  X(22, SubCos, acc - std::cos(DegToRad(v)))          \
  X(23, MulCos, acc* std::cos(DegToRad(v)))           \
  X(24, DivCos, acc / std::cos(DegToRad(v)))          \
  X(31, AddSin, acc + std::sin(DegToRad(v)))          \
  X(32, SubSin, acc - std::sin(DegToRad(v)))          \
  X(33, MulSin, acc* std::sin(DegToRad(v)))           \
  X(34, DivSin, acc / std::sin(DegToRad(v)))          \
  X(41, AddTan, acc + std::tan(DegToRad(v)))          \
  X(42, SubTan, acc - std::tan(DegToRad(v)))          \
  X(43, MulTan, acc* std::tan(DegToRad(v)))           \
  X(44, DivTan, acc / std::tan(DegToRad(v)))          \
  X(51, AddRnd, acc + Rnd(v))                         \
  X(52, SubRnd, acc - Rnd(v))                         \
  X(53, MulRnd, acc* Rnd(v))                          \
  X(54, DivRnd, DivOrZero(acc, Rnd(v)))               \
  X(61, AddSqrt, acc + std::sqrt(v))                  \
  X(62, SubSqrt, acc - std::sqrt(v))                  \
  X(63, MulSqrt, acc* std::sqrt(v))                   \
  X(64, DivSqrt, DivOrZero(acc, std::sqrt(v)))

// The codes need not be contiguous: 7 to 9, for example, name nothing, their table entries stay
// null, and OV_FastCalc reads such a code as one word with no index after it. Giving a gap a
// meaning therefore changes how a program holding that code is read, since its next word becomes
// an index. Two entries sharing a code would still compile, and the later one would take the table
// entry.
enum FastCalcOp : int32_t {
// Drops expr, so an includer needs no declaration of Rnd, DivOrZero or the cmath functions; X(22,
// SubCos, ...) becomes kCalcSubCos = 22.
#define OVR_X(code, name, expr) kCalc##name = code,
  OVR_FASTCALC_OPS(OVR_X)
#undef OVR_X
};

// One above the highest code.
inline constexpr int32_t kFastCalcCodes = 65;

}  // namespace ovr
