// Single-pixel access shared by the primitives: reading a pixel back as a
// colour word and writing one, over the core's pixel loads and stores.
#pragma once

#include <cstdint>

#include "rast/core/colour_rows.h"
#include "rast/core/render_state.h"

namespace ovr {

// The reader of colour words from pixels in `format`, for a caller that
// reads many; for no format it reads 0.
using ColourReader = uint32_t (*)(const uint8_t* p);
ColourReader ColourReaderFor(int32_t format);

// The reader of a row of colour words: n pixels from p, in storage order,
// into out; for no format it writes n zeros.
using ColourRowReader = void (*)(const uint8_t* p, int64_t n, uint32_t* out);
ColourRowReader ColourRowReaderFor(int32_t format);

// The writer of a row of colour words, stored as WriteColour stores one; for
// no format it stores nothing.
using ColourRowWriter = void (*)(uint8_t* p, int64_t n, const uint32_t* in);
ColourRowWriter ColourRowWriterFor(int32_t format);

// The colour word of the pixel at p in `format`; 0 for no format.
inline uint32_t ReadColour(const uint8_t* p, int32_t format) { return ColourReaderFor(format)(p); }

// A colour word stored in `format` without an ink mode (5-6-5, 5-5-5, bytes
// red, green, blue, or the whole word); other formats store nothing.
void WriteColour(uint8_t* p, int32_t format, uint32_t colour);

// Address of pixel (x, y) of a buffer; 64-bit arithmetic so that no product
// wraps before the caller's coordinates are applied.
inline uint8_t* PixelAddress(uint8_t* pixels, int32_t pitch, int32_t bytes, int32_t x, int32_t y) {
  return pixels + static_cast<intptr_t>(y) * pitch + static_cast<intptr_t>(x) * bytes;
}

}  // namespace ovr
