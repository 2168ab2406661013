// Single-pixel access shared by the primitives: storing a pixel value solid,
// reading a pixel back as a colour word, and the per-format constant tables
// built from them.
#pragma once

#include <cstdint>
#include <cstring>

#include "rast/core/render_state.h"

namespace ovr {

template <int Fmt>
constexpr int kPixelBytes = Fmt == kFormat888 ? 3 : (Fmt == kFormatX888 || Fmt == kFormatA888 ? 4 : 2);

// Stores a pixel value of format Fmt unchanged: a 16-bit word, the bytes
// red, green, blue of 0xRRGGBB, or the whole 32-bit word.
template <int Fmt>
inline void StoreValue(uint8_t* p, uint32_t v) {
  if constexpr (kPixelBytes<Fmt> == 2) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (kPixelBytes<Fmt> == 3) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// The colour word of a stored pixel.
template <int Fmt>
inline uint32_t LoadColour(const uint8_t* p) {
  if constexpr (kPixelBytes<Fmt> == 2) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    const uint32_t v = w;
    if constexpr (Fmt == kFormat565)
      // R5 << 19 | G6 << 10 | B5 << 3
      return ((v & 0xF800u) << 8) | ((v & 0x07E0u) << 5) | ((v & 0x001Fu) << 3);
    else
      // R5 << 19 | G5 << 11 | B5 << 3
      return ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
  } else if constexpr (kPixelBytes<Fmt> == 3) {
    // byte 0 << 16 | byte 1 << 8 | byte 2
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

// The colour word of the pixel at p in `format`; 0 for no format.
using ColourReader = uint32_t (*)(const uint8_t* p);
uint32_t ReadColour(const uint8_t* p, int32_t format);

// A colour word stored in `format` without an ink mode (5-6-5, 5-5-5, bytes
// red, green, blue, or the whole word); other formats store nothing.
void WriteColour(uint8_t* p, int32_t format, uint32_t colour);

// Address of pixel (x, y) of a buffer; 64-bit arithmetic so that no product
// wraps before the caller's coordinates are applied.
inline uint8_t* PixelAddress(uint8_t* pixels, int32_t pitch, int32_t bytes, int32_t x, int32_t y) {
  return pixels + static_cast<intptr_t>(y) * pitch + static_cast<intptr_t>(x) * bytes;
}

}  // namespace ovr
