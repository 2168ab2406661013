// The bilinear blend shared by the filtered texture fetch and the scaled
// rectangle effects, so both round one way.
#pragma once

#include <cstdint>

namespace ovr {

// Blends the four pixel words around a sample, byte by byte (all four
// bytes): a at (x, y), b at (x + 1, y), c at (x, y + 1), d at (x + 1, y + 1),
// with fx, fy the sample's fractions in 1/256 (0..255), rounding down:
// out = ((a (256 - fx) + b fx) (256 - fy) + (c (256 - fx) + d fx) fy) >> 16
inline uint32_t Bilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t top = ((a >> shift) & 0xFF) * (256 - fx) + ((b >> shift) & 0xFF) * fx;
    const uint32_t bottom = ((c >> shift) & 0xFF) * (256 - fx) + ((d >> shift) & 0xFF) * fx;
    out |= ((top * (256 - fy) + bottom * fy) >> 16) << shift;
  }
  return out;
}

}  // namespace ovr
