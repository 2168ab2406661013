// Colour-word conversions used inside the rasteriser.
#pragma once

#include <cstdint>

namespace ovr {

// The colour word in an explicit format: 1 -> 5-6-5, 2 -> 5-5-5, 3 and 4 ->
// colour & 0xFFFFFF, any other format unchanged.
uint32_t RGBForFormat(uint32_t colour, int32_t format);

// Only the bits a format can hold, still as a colour word: 1 -> & 0xF8FCF8,
// 2 -> & 0xF8F8F8, 3 -> & 0xFFFFFF, others unchanged.
uint32_t RGBTruncateForFormat(uint32_t colour, int32_t format);

// The colour word in the destination target's format (alpha kept for 4, 5).
uint32_t RGBForDest(uint32_t colour);

}  // namespace ovr
