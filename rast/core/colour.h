// Colour-word conversions used inside the rasteriser.
#pragma once

#include <cstdint>

namespace ovr {

// A 0x00RRGGBB colour word in 5-6-5: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3.
constexpr uint32_t To565(uint32_t c) {
  return (((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 | (c & 0xFF) >> 3;
}
// In 5-5-5: (r >> 3) << 10 | (g >> 3) << 5 | b >> 3.
constexpr uint32_t To555(uint32_t c) {
  return (((c >> 16) & 0xFF) >> 3) << 10 | (((c >> 8) & 0xFF) >> 3) << 5 | (c & 0xFF) >> 3;
}

// The colour word in an explicit format: 1 -> 5-6-5, 2 -> 5-5-5, 3 and 4 ->
// colour & 0xFFFFFF, any other format unchanged.
uint32_t RGBForFormat(uint32_t colour, int32_t format);

// Only the bits a format can hold, still as a colour word: 1 -> & 0xF8FCF8,
// 2 -> & 0xF8F8F8, 3 -> & 0xFFFFFF, others unchanged.
uint32_t RGBTruncateForFormat(uint32_t colour, int32_t format);

// The colour word in the destination target's format (alpha kept for 4, 5).
uint32_t RGBForDest(uint32_t colour);

}  // namespace ovr
