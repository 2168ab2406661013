// PNG row filters (filter method 0) and the conversion of unfiltered rows
// to colour words 0xAARRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm::imageload {

// The filter types of method 0.
enum PngFilter : uint8_t { kFilterNone, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// Paeth predictor of left a, above b and upper-left c: the one of a, b, c
// nearest to a + b - c, preferring a, then b.
inline uint8_t PaethPredict(int a, int b, int c) {
  const int da = b > c ? b - c : c - b;                          // |p - a|
  const int db = a > c ? a - c : c - a;                          // |p - b|
  const int dc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;  // |p - c|
  // Written as selects so that no branch depends on the pixel values.
  const int near = db < da ? b : a;
  const int nearD = db < da ? db : da;
  return static_cast<uint8_t>(dc < nearD ? c : near);
}

// Reverses filter `type` on one row of n bytes in place. prev is the row
// above, already unfiltered, or null for the first row (read as zeros);
// bpp is the number of bytes per complete pixel (at least 1). An unknown
// filter type leaves the row as it is. With a row above, Up and (at 3 and
// 4 bytes per pixel) Sub, Average and Paeth run in SSE2 where OV_VM's
// feature word has it (vm/memory/cpu.h), Paeth with AVX2's instructions
// where it has those, as do the RGBA conversion (SSE2) and the RGB one
// (AVX2);
// UnfilterRowPlain is the byte loop they must agree with.
void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp);
void UnfilterRowPlain(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp);
// The same, reading the filtered bytes from src (which may be row): the
// wide forms read each byte of src once, so no copy of the row comes first.
void UnfilterRowFrom(uint8_t type, uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n,
                     size_t bpp);

// Converts one unfiltered row of `width` pixels to colour words.
using PngRowConverter = void (*)(const uint8_t* src, uint32_t* dst, uint32_t width,
                                 const uint32_t* palette);

// One supported (colour type, bit depth) pair.
struct PngFormat {
  uint8_t colourType;
  uint8_t bitDepth;
  uint8_t channels;
  PngRowConverter convert;
};

// The format of a header's colour type and bit depth, or null when the pair
// is not supported (16-bit samples, types 1, 5, 7 and above 6, depths that
// the type does not allow).
const PngFormat* FindPngFormat(uint32_t colourType, uint32_t bitDepth);

}  // namespace ovm::imageload
