// The ink formulas on one pixel word, for every format: the plain fillers
// run them on every pixel, the wide fillers on the pixels of a span they
// leave to scalar code. Internal linkage, like the vector wrappers, so that
// a file compiled for AVX2 never shares an out-of-line copy with another.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "rast/core/span_fill.h"

namespace ovr {
namespace {

template <int Fmt>
constexpr int kBpp = Fmt == kFormat888 ? 3 : (Fmt == kFormatX888 || Fmt == kFormatA888 ? 4 : 2);

// A pixel as a word: 16-bit pixels as they are, format 3 as 0xRRGGBB from
// its bytes red, green, blue, 32-bit pixels as they are. Multi-byte pixels
// are little-endian words, read and written here as host words.
static_assert(std::endian::native == std::endian::little);
template <int Fmt>
inline uint32_t LoadPixel(const uint8_t* p) {
  if constexpr (kBpp<Fmt> == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (kBpp<Fmt> == 3) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Fmt>
inline void StorePixel(uint8_t* p, uint32_t v) {
  if constexpr (kBpp<Fmt> == 2) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (kBpp<Fmt> == 3) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// One field (a 5- or 6-bit field, or a byte) of d and c; max is the
// field's largest value, bits its width, sumHalf selects (d + c) >> 1 over
// floor(d / 2) + floor(c / 2) for the half ink.
template <int Op, bool SumHalf>
inline uint32_t FieldOp(uint32_t d, uint32_t c, uint32_t max, int bits, uint32_t alpha) {
  if constexpr (Op == kOpAlpha) {
    // d + floor((c - d) * alpha / 256)
    const int32_t diff = static_cast<int32_t>(c) - static_cast<int32_t>(d);
    return static_cast<uint32_t>(static_cast<int32_t>(d) +
                                 ((diff * static_cast<int32_t>(alpha)) >> 8));
  } else if constexpr (Op == kOpHalf) {
    // (d + c) >> 1 on 24-bit targets, floor(d / 2) + floor(c / 2) elsewhere
    return SumHalf ? (d + c) >> 1 : (d >> 1) + (c >> 1);
  } else if constexpr (Op == kOpAdd) {
    // min(max, d + c)
    return d + c > max ? max : d + c;
  } else if constexpr (Op == kOpSub) {
    // max(0, d - c)
    return d > c ? d - c : 0;
  } else if constexpr (Op == kOpMul) {
    // (d * c) >> field width
    return (d * c) >> bits;
  } else if constexpr (Op == kOpRevSub) {
    // max(0, c - d)
    return c > d ? c - d : 0;
  } else {
    static_assert(Op == kOpAlpha, "not a field operation");
    return 0;
  }
}

constexpr bool IsBitwise(int op) { return op == kOpAnd || op == kOpOr || op == kOpXor; }

template <int Op>
inline uint32_t Bitwise(uint32_t d, uint32_t c) {
  if constexpr (Op == kOpAnd) return d & c;
  if constexpr (Op == kOpOr) return d | c;
  return d ^ c;
}

// The field layout of the 16-bit formats: red, green, blue shift and width.
template <int Fmt>
struct Fields16 {
  static constexpr int kShift[3] = {11, 5, 0};
  static constexpr int kBits[3] = {5, 6, 5};
};
template <>
struct Fields16<kFormat555> {
  static constexpr int kShift[3] = {10, 5, 0};
  static constexpr int kBits[3] = {5, 5, 5};
};

// The combined pixel word for destination word d and value word c.
template <int Fmt, int Op, bool Top>
inline uint32_t Combine(uint32_t d, uint32_t c, uint32_t alpha) {
  if constexpr (Op == kOpCopy) {
    return c;
  } else if constexpr (IsBitwise(Op)) {
    return Bitwise<Op>(d, c);
  } else if constexpr (kBpp<Fmt> == 2) {
    // Fields are rebuilt from red, green and blue; bit 15 of 5-5-5 ends 0.
    uint32_t out = 0;
    for (int f = 0; f < 3; ++f) {
      const int shift = Fields16<Fmt>::kShift[f], bits = Fields16<Fmt>::kBits[f];
      const uint32_t max = (1u << bits) - 1;
      out |= FieldOp<Op, false>((d >> shift) & max, (c >> shift) & max, max, bits, alpha) << shift;
    }
    return out;
  } else {
    constexpr bool kSumHalf = kBpp<Fmt> == 3;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
      out |= FieldOp<Op, kSumHalf>((d >> shift) & 0xFF, (c >> shift) & 0xFF, 255, 8, alpha)
             << shift;
    if constexpr (kBpp<Fmt> == 4 && Top && OpHasTopRule(Op))
      out |= FieldOp<Op, false>(d >> 24, c >> 24, 255, 8, alpha) << 24;
    return out;
  }
}

// The Gouraud walk over n pixels from p: each channel's 16.16 value starts
// and steps as w says, and the pixel combines the integer parts' colour.
template <int Fmt, int Op, bool Top>
inline void WalkPixels(uint8_t* p, int32_t n, const GouraudWalk& w) {
  int32_t r = w.start[0], g = w.start[1], b = w.start[2];
  for (int32_t i = 0; i < n; ++i, p += kBpp<Fmt>) {
    const uint32_t rgb = (static_cast<uint32_t>(r >> 16) << 16) |
                         (static_cast<uint32_t>(g >> 16) << 8) | static_cast<uint32_t>(b >> 16);
    StorePixel<Fmt>(p, Combine<Fmt, Op, Top>(LoadPixel<Fmt>(p), GouraudPixel(rgb, Fmt), 0));
    r += w.step[0];
    g += w.step[1];
    b += w.step[2];
  }
}

}  // namespace
}  // namespace ovr
