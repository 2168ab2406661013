#include "vm/imageload/png_filters.h"

namespace ovm::imageload {

void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  const size_t lead = bpp < n ? bpp : n;  // bytes with no left neighbour
  switch (type) {
    case kFilterSub:
      // x += left
      for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      break;
    case kFilterUp:
      // x += above
      if (prev)
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      break;
    case kFilterAverage:
      // x += (left + above) / 2
      if (prev) {
        for (size_t i = 0; i < lead; ++i) row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
        for (size_t i = bpp; i < n; ++i)
          row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
      } else {
        for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] >> 1));
      }
      break;
    case kFilterPaeth:
      // x += Paeth(left, above, upper-left); with no row above it is Sub
      if (prev) {
        for (size_t i = 0; i < lead; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i)
          row[i] = static_cast<uint8_t>(row[i] + PaethPredict(row[i - bpp], prev[i], prev[i - bpp]));
      } else {
        for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      }
      break;
    default:
      break;
  }
}

namespace {

// Grey g (0..255) as a colour word with alpha a: a << 24 | g * 0x010101.
inline uint32_t Grey(uint32_t g, uint32_t a) { return (a << 24) | (g * 0x010101u); }

// Samples of `Bits` bits, first pixel in the high bits of each byte.
template <int Bits>
inline uint32_t Sample(const uint8_t* src, uint32_t x) {
  constexpr uint32_t kPerByte = 8 / Bits;
  const uint32_t shift = 8 - Bits * (1 + x % kPerByte);
  return (src[x / kPerByte] >> shift) & ((1u << Bits) - 1);
}

// Grey of 1, 2 or 4 bits scaled to 0..255 (times 255, 85 or 17); alpha 0.
template <int Bits>
void GreyLow(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  constexpr uint32_t kScale = 255 / ((1u << Bits) - 1);
  for (uint32_t x = 0; x < w; ++x) dst[x] = Grey(Sample<Bits>(src, x) * kScale, 0);
}

// Palette indices of 1, 2, 4 or 8 bits, looked up as they stand.
template <int Bits>
void Indexed(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t* palette) {
  for (uint32_t x = 0; x < w; ++x) dst[x] = palette[Sample<Bits>(src, x)];
}

// Grey, alpha 0.
void Grey8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x) dst[x] = Grey(src[x], 0);
}

// Grey and alpha: a << 24 | g * 0x010101.
void GreyAlpha8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x) dst[x] = Grey(src[2 * x], src[2 * x + 1]);
}

// Red, green, blue: r << 16 | g << 8 | b, alpha 0.
void Rgb8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x, src += 3)
    dst[x] = (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
}

// Red, green, blue, alpha: a << 24 | r << 16 | g << 8 | b.
void Rgba8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x, src += 4)
    dst[x] = (uint32_t{src[3]} << 24) | (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
}

constexpr PngFormat kFormats[] = {
    {0, 1, 1, GreyLow<1>}, {0, 2, 1, GreyLow<2>}, {0, 4, 1, GreyLow<4>}, {0, 8, 1, Grey8},
    {2, 8, 3, Rgb8},
    {3, 1, 1, Indexed<1>}, {3, 2, 1, Indexed<2>}, {3, 4, 1, Indexed<4>}, {3, 8, 1, Indexed<8>},
    {4, 8, 2, GreyAlpha8},
    {6, 8, 4, Rgba8},
};

}  // namespace

const PngFormat* FindPngFormat(uint32_t colourType, uint32_t bitDepth) {
  for (const PngFormat& f : kFormats)
    if (f.colourType == colourType && f.bitDepth == bitDepth) return &f;
  return nullptr;
}

}  // namespace ovm::imageload
