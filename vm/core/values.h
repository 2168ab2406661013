// Value conversions and 32-bit integer arithmetic of the core, written so
// that no input is undefined behaviour.
#pragma once

#include <cstdint>

namespace ovm {

// Float to integer: truncate toward zero to 64 bits and keep the low 32 bits;
// NaN and values outside the 64-bit range give 0.
inline int32_t TruncToInt(double d) {
  if (!(d >= -0x1p63 && d < 0x1p63)) return 0;
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d))));
}

// a + b, a - b, a * b in 32-bit two's complement.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// a / b truncated toward zero; 0 when b is 0; the wrapped quotient
// (-2147483648) for -2147483648 / -1.
inline int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}

}  // namespace ovm
