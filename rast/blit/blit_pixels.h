// Pixel loads and stores, the format conversions of the blits and the
// per-pixel effect operations. These are the reference forms: the plain row
// kernels are loops over them and the wide kernels must give the same bytes.
#pragma once

#include <cstdint>

#include "rast/blit/blit_kernels.h"
#include "rast/core/span_fill_pixel.h"

namespace ovr::blit {

// The pixel sizes over the core's pixel loads and stores: a 16-bit word, a
// 24-bit pixel of bytes red, green, blue read as 0xRRGGBB, a 32-bit word.
template <int kFormat>
struct Px {
  static constexpr int kBytes = kBpp<kFormat>;
  static uint32_t Load(const uint8_t* p) { return LoadPixel<kFormat>(p); }
  static void Store(uint8_t* p, uint32_t v) { StorePixel<kFormat>(p, v); }
};
using Px16 = Px<kFormat565>;
using Px24 = Px<kFormat888>;
using Px32 = Px<kFormatX888>;
static_assert(Px16::kBytes == kPx16Bytes && Px24::kBytes == kPx24Bytes &&
              Px32::kBytes == kPx32Bytes);

// ---- Conversions: top bits kept, low bits zero, no replication -----------

inline uint32_t Same(uint32_t v) { return v; }
// 5-6-5 -> 0x00RRGGBB: R5 << 3, G6 << 2, B5 << 3.
inline uint32_t C565To32(uint32_t v) {
  return (v & 0xF800u) << 8 | (v & 0x07E0u) << 5 | (v & 0x001Fu) << 3;
}
// 5-5-5 -> 0x00RRGGBB: each field << 3; bit 15 ignored.
inline uint32_t C555To32(uint32_t v) {
  return (v & 0x7C00u) << 9 | (v & 0x03E0u) << 6 | (v & 0x001Fu) << 3;
}
// 0x..RRGGBB -> 5-6-5: top 5, 6, 5 bits.
inline uint32_t C32To565(uint32_t c) {
  return (c >> 8 & 0xF800u) | (c >> 5 & 0x07E0u) | (c >> 3 & 0x001Fu);
}
// 0x..RRGGBB -> 5-5-5: top 5 bits of each channel.
inline uint32_t C32To555(uint32_t c) {
  return (c >> 9 & 0x7C00u) | (c >> 6 & 0x03E0u) | (c >> 3 & 0x001Fu);
}
// 5-6-5 -> 5-5-5: red and blue kept, green keeps its top 5 bits.
inline uint32_t C565To555(uint32_t v) { return (v >> 1 & 0x7FE0u) | (v & 0x001Fu); }
// 5-5-5 -> 5-6-5: red and blue kept, green << 1 with a zero low bit.
inline uint32_t C555To565(uint32_t v) { return (v << 1 & 0xFFC0u) | (v & 0x001Fu); }
// 32 -> 24: the top byte is dropped.
inline uint32_t C32To24(uint32_t c) { return c & 0xFFFFFFu; }

// ---- Alpha blends of a 0xAARRGGBB source --------------------------------

// One channel: d + floor((s - d) * a / 2^bits).
inline uint32_t LerpChannel(uint32_t s, uint32_t d, uint32_t a, int bits) {
  const int32_t diff = static_cast<int32_t>(s) - static_cast<int32_t>(d);
  return static_cast<uint32_t>(static_cast<int32_t>(d) +
                               ((diff * static_cast<int32_t>(a)) >> bits));
}

// The bytes of a 32-bit word combined one by one; the top byte is combined
// too when kTop, otherwise it is 0.
template <bool kTop, class Fn>
inline uint32_t MapBytes(uint32_t x, uint32_t y, Fn fn) {
  uint32_t out = 0;
  for (int shift = 0; shift < (kTop ? 32 : 24); shift += 8) {
    out |= fn(x >> shift & 0xFF, y >> shift & 0xFF, 8) << shift;
  }
  return out;
}

// Red, green and blue of two 0x..RRGGBB words blended by a/256, top byte 0.
inline uint32_t Lerp888(uint32_t s, uint32_t d, uint32_t a) {
  return MapBytes<false>(
      s, d, [a](uint32_t x, uint32_t y, int bits) { return LerpChannel(x, y, a, bits); });
}

// ---- Effect operations: Px(s, o) with o the blend pixel or the colour ----

// move, first half: dst = s.
struct OpCopy {
  static uint32_t Px(uint32_t x, uint32_t) { return x; }
};
// move, second half: dst = colour.
struct OpFill {
  static uint32_t Px(uint32_t, uint32_t y) { return y; }
};

// half: floor(x/2) + floor(y/2) per 5-6-5 channel.
struct OpHalf565 {
  static uint32_t Px(uint32_t x, uint32_t y) { return ((x >> 1) & 0x7BEF) + ((y >> 1) & 0x7BEF); }
};
// half: floor(x/2) + floor(y/2) per 5-5-5 channel.
struct OpHalf555 {
  static uint32_t Px(uint32_t x, uint32_t y) { return ((x >> 1) & 0x3DEF) + ((y >> 1) & 0x3DEF); }
};
// half: (x + y) >> 1 per 5-5-5 channel, exact.
struct OpHalf555Exact {
  static uint32_t Px(uint32_t x, uint32_t y) {
    uint32_t out = 0;
    for (int shift = 0; shift < 15; shift += 5) {
      out |= (((x >> shift & 31) + (y >> shift & 31)) >> 1) << shift;
    }
    return out;
  }
};
// half: ((x & 0xFEFEFE) + (y & 0xFEFEFE)) >> 1, top byte 0.
struct OpHalf32 {
  static uint32_t Px(uint32_t x, uint32_t y) { return ((x & 0xFEFEFE) + (y & 0xFEFEFE)) >> 1; }
};

// A 16-bit pixel as three channels (shift, width) combined one by one.
template <int kRedShift, int kRedBits, int kGreenBits>
struct Channels16 {
  template <class Fn>
  static uint32_t Map(uint32_t x, uint32_t y, Fn fn) {
    const int shifts[3] = {kRedShift, 5, 0};
    const int bits[3] = {5, kGreenBits, 5};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const uint32_t max = (1u << bits[i]) - 1;
      out |= fn(x >> shifts[i] & max, y >> shifts[i] & max, bits[i]) << shifts[i];
    }
    return out;
  }
};
using Ch565 = Channels16<11, 5, 6>;
using Ch555 = Channels16<10, 5, 5>;

inline uint32_t AddSat(uint32_t x, uint32_t y, int bits) {
  const uint32_t max = (1u << bits) - 1, sum = x + y;
  return sum > max ? max : sum;
}
inline uint32_t SubSat(uint32_t x, uint32_t y, int) { return x > y ? x - y : 0; }
inline uint32_t MulShift(uint32_t x, uint32_t y, int bits) { return (x * y) >> bits; }

// add: x + y per channel, clamped to the channel's maximum.
template <class Ch>
struct OpAdd16 {
  static uint32_t Px(uint32_t x, uint32_t y) { return Ch::Map(x, y, AddSat); }
};
// sub: x - y per channel, clamped at 0.
template <class Ch>
struct OpSub16 {
  static uint32_t Px(uint32_t x, uint32_t y) { return Ch::Map(x, y, SubSat); }
};
// mul: (x * y) >> channel width, per channel.
template <class Ch>
struct OpMul16 {
  static uint32_t Px(uint32_t x, uint32_t y) { return Ch::Map(x, y, MulShift); }
};

// add: x + y per byte, clamped at 255 (top byte too when kTop, else 0).
template <bool kTop>
struct OpAdd32 {
  static uint32_t Px(uint32_t x, uint32_t y) { return MapBytes<kTop>(x, y, AddSat); }
};
// sub: x - y per byte, clamped at 0 (top byte too when kTop, else 0).
template <bool kTop>
struct OpSub32 {
  static uint32_t Px(uint32_t x, uint32_t y) { return MapBytes<kTop>(x, y, SubSat); }
};
// mul: (x * y) >> 8 per byte (top byte too when kTop, else 0).
template <bool kTop>
struct OpMul32 {
  static uint32_t Px(uint32_t x, uint32_t y) { return MapBytes<kTop>(x, y, MulShift); }
};

}  // namespace ovr::blit
