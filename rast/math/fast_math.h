// Degree conversion and the random generator shared by the maths routines.
#pragma once

#include <cstdint>

namespace ovr {

// pi to ten decimals over 180: the one degree-to-radian factor of the library.
inline constexpr double kDegToRad = 3.1415926535 / 180.0;
static_assert(kDegToRad == 0.017453292519444445);

inline double DegToRad(double degrees) { return degrees * kDegToRad; }

// The five words of the random generator, in their order.
struct RandomState {
  uint32_t cong = 30903;   // congruential part
  uint32_t shift = 30903;  // xor-shift part
  uint32_t lagA = 30903;   // older word of the lagged add-with-carry part
  uint32_t lagB = 30903;   // newer word of the lagged add-with-carry part
  uint32_t carry = 0;      // carry of the lagged part
};

extern RandomState gRandom;

// The next 32-bit word of the generator.
uint32_t NextRandomWord();

}  // namespace ovr
