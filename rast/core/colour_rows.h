// Stored pixels as colour words and back, one pixel or a row at a time, for
// every format at compile time: the primitives' pixel access and the
// textured pipeline read and write through these.
#pragma once

#include <cstdint>
#include <cstring>

#include "rast/core/colour.h"
#include "rast/core/span_fill_pixel.h"

namespace ovr {

// The colour word of a stored pixel. Internal linkage, like the core's
// pixel loads it is built on.
namespace {
template <int Fmt>
inline uint32_t LoadColour(const uint8_t* p) {
  const uint32_t v = LoadPixel<Fmt>(p);
  if constexpr (Fmt == kFormat565)
    // R5 << 19 | G6 << 10 | B5 << 3
    return ((v & 0xF800u) << 8) | ((v & 0x07E0u) << 5) | ((v & 0x001Fu) << 3);
  else if constexpr (Fmt == kFormat555)
    // R5 << 19 | G5 << 11 | B5 << 3
    return ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
  else
    return v;
}

// 16-bit formats store the converted value, format 3 the bytes red, green,
// blue, 32-bit formats the whole word, top byte included.
template <int Fmt>
inline void WriteColourAs(uint8_t* p, uint32_t colour) {
  StorePixel<Fmt>(p, kBpp<Fmt> == 4 ? colour : RGBForFormat(colour, Fmt));
}

// Rows of n pixels in format Fmt to colour words and back, with the pixel
// access inlined, so that a row costs no call per pixel.
template <int Fmt>
inline void LoadColourRow(const uint8_t* p, int64_t n, uint32_t* out) {
  if constexpr (kBpp<Fmt> == 4)
    std::memcpy(out, p, static_cast<size_t>(n) * 4);
  else
    for (int64_t i = 0; i < n; ++i, p += kBpp<Fmt>) out[i] = LoadColour<Fmt>(p);
}
template <int Fmt>
inline void StoreColourRow(uint8_t* p, int64_t n, const uint32_t* in) {
  if constexpr (kBpp<Fmt> == 4)
    std::memcpy(p, in, static_cast<size_t>(n) * 4);
  else
    for (int64_t i = 0; i < n; ++i, p += kBpp<Fmt>) WriteColourAs<Fmt>(p, in[i]);
}
}  // namespace

}  // namespace ovr
