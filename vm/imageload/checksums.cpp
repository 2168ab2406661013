#include "vm/imageload/checksums.h"

#include <array>

namespace ovm::imageload {
namespace {

// Eight tables for slicing by eight: t[k][b] is the CRC of byte b followed by k zero bytes.
struct CrcTables {
  std::array<std::array<uint32_t, 256>, 8> t{};
  constexpr CrcTables() {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][b] = c;
    }
    for (uint32_t b = 0; b < 256; ++b)
      for (int k = 1; k < 8; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
};
constexpr CrcTables kCrc;

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
  uint32_t c = ~crc;
  const auto& t = kCrc.t;
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                             uint32_t{p[3]} << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; --n) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n) {
  constexpr uint32_t kMod = 65521;
  // Over a run of k bytes: a += sum p[i], b += k * a + sum (k - i) * p[i].
  // 4096 bytes is a run whose weighted sum cannot overflow 32 bits.
  constexpr size_t kRun = 4096;
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    const size_t k = n < kRun ? n : kRun;
    uint32_t sum = 0, weighted = 0;
    for (size_t i = 0; i < k; ++i) {
      sum += p[i];
      weighted += static_cast<uint32_t>(k - i) * p[i];
    }
    b = (b + a * static_cast<uint32_t>(k) + weighted) % kMod;
    a = (a + sum) % kMod;
    p += k;
    n -= k;
  }
  return (b << 16) | a;
}

}  // namespace ovm::imageload
