// One pixel as a word, for tests that look at raw buffers: 16- and 32-bit
// pixels little-endian, a 3-byte pixel as 0xRRGGBB from its bytes red,
// green, blue.
#pragma once

#include <cstdint>
#include <cstring>

namespace ov_test {

inline uint32_t ReadPixelWord(const uint8_t* p, int bytesPerPixel) {
  if (bytesPerPixel == 3) return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytesPerPixel));
  return v;
}

inline void WritePixelWord(uint8_t* p, int bytesPerPixel, uint32_t v) {
  if (bytesPerPixel == 3) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, static_cast<size_t>(bytesPerPixel));
  }
}

}  // namespace ov_test
