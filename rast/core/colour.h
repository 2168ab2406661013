// Colour-word conversions used inside the rasteriser.
#pragma once

#include <cstdint>

#include "common/colour_word.h"

namespace ovr {

// To565, To555 and RGBForFormat: the conversions shared with the display
// layer, so both give one pixel value for a colour word.
using ov_colour::RGBForFormat;
using ov_colour::To555;
using ov_colour::To565;

// Only the bits a format can hold, still as a colour word: 1 -> & 0xF8FCF8,
// 2 -> & 0xF8F8F8, 3 -> & 0xFFFFFF, others unchanged.
uint32_t RGBTruncateForFormat(uint32_t colour, int32_t format);

// The colour word in the destination target's format (alpha kept for 4, 5).
uint32_t RGBForDest(uint32_t colour);

// The fade factor before truncation and clamping: percent * 0.01f * 256
// (exact in double: a float percent and the float 0.01 have 24 bits each).
inline double FadeScale(double percent) { return percent * static_cast<double>(0.01f) * 256.0; }

}  // namespace ovr
