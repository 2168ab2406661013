// Colour words (0xAARRGGBB) converted to the pixel values of the five pixel
// formats. The rasteriser and the memory display layer both convert through
// these, so a display fill and a rasteriser box of one colour store the same
// pixels. Format codes: 1 5-6-5, 2 5-5-5, 3 bytes R, G, B, 4 0xXXRRGGBB,
// 5 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace ov_colour {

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
constexpr uint32_t RGBForFormat(uint32_t colour, int32_t format) {
  switch (format) {
    case 1:
      return To565(colour);
    case 2:
      return To555(colour);
    case 3:
    case 4:
      return colour & 0xFFFFFF;
    default:
      return colour;
  }
}

// The pixel value that drawing stores for a colour word: RGBForFormat,
// except that the 32-bit formats 4 and 5 keep the whole word, top byte
// included.
constexpr uint32_t PixelForFormat(uint32_t colour, int32_t format) {
  return format == 4 ? colour : RGBForFormat(colour, format);
}

}  // namespace ov_colour
