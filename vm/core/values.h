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

// The float forms of the four operations, at single or double precision.
template <class F>
inline F FloatAdd(F a, F b) {
  return a + b;
}
template <class F>
inline F FloatSub(F a, F b) {
  return a - b;
}
template <class F>
inline F FloatMul(F a, F b) {
  return a * b;
}
// Division by zero (of either sign) gives 0.0.
template <class F>
inline F FloatDiv(F a, F b) {
  return b == 0 ? F{0} : a / b;
}

// The four operations, each with its typed and its integer opcode: typed
// opcode, integer opcode, the wrapping integer form, the float form, and
// the stem of their micro-op kinds (trace.h).
#define OVM_ARITHMETIC(X)                       \
  X(OP_ADD, OP_ADD_INT, WrapAdd, FloatAdd, Add) \
  X(OP_SUB, OP_SUB_INT, WrapSub, FloatSub, Sub) \
  X(OP_MUL, OP_MUL_INT, WrapMul, FloatMul, Mul) \
  X(OP_DIV, OP_DIV_INT, WrapDiv, FloatDiv, Div)

// The bitwise logic on integer values: opcode, operator, micro-op stem.
#define OVM_LOGIC(X) \
  X(OP_AND, &, And)  \
  X(OP_OR, |, Or)    \
  X(OP_XOR, ^, Xor)

// The comparisons at single precision, 1 when the relation holds, else 0:
// opcode, operator, micro-op stem.
#define OVM_COMPARISONS(X)   \
  X(OP_CMP_EQUAL, ==, Eq)    \
  X(OP_CMP_NOTEQUAL, !=, Ne) \
  X(OP_CMP_LOW, <, Lt)       \
  X(OP_CMP_GRT, >, Gt)       \
  X(OP_CMP_LOWE, <=, Le)     \
  X(OP_CMP_GRTE, >=, Ge)

}  // namespace ovm
