#include "vm/imageload/checksums.h"

#include <array>

#include "vm/memory/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
      for (size_t k = 1; k < 8; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
};
constexpr CrcTables kCrc;

constexpr uint32_t kAdlerMod = 65521;

// The longest run of bytes whose sums, weighted by position, fit 32 bits
// before the modulo: 255 * n * (n + 1) / 2 < 2^32, rounded down to 32 bytes.
constexpr size_t kAdlerRun = 5536;
static_assert(255ull * kAdlerRun * (kAdlerRun + 1) / 2 < (1ull << 32) && kAdlerRun % 32 == 0);

// Folds the sums of a run of n bytes into (a, b): a += sum, b += n * a + weighted.
inline void AdlerFold(uint32_t& a, uint32_t& b, size_t n, uint64_t sum, uint64_t weighted) {
  b = static_cast<uint32_t>((b + uint64_t{a} * n + weighted) % kAdlerMod);
  a = static_cast<uint32_t>((a + sum) % kAdlerMod);
}

// The bytes of a run below 32, one at a time: a += p[i], b += a.
inline void AdlerTail(uint32_t& a, uint32_t& b, const uint8_t* p, size_t n) {
  uint64_t sum = 0, weighted = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += p[i];
    weighted += (n - i) * uint64_t{p[i]};
  }
  AdlerFold(a, b, n, sum, weighted);
}

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
  uint32_t c = ~crc;
  const auto& t = kCrc.t;
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t lo =
        c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; --n) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

// a = 1 + sum p[i], b = sum a after each byte, both modulo 65521.
uint32_t Adler32Plain(uint32_t adler, const uint8_t* p, size_t n) {
  uint32_t a = (adler & 0xFFFF) % kAdlerMod, b = (adler >> 16) % kAdlerMod;
  for (size_t i = 0; i < n; ++i) {
    a += p[i];
    if (a >= kAdlerMod) a -= kAdlerMod;
    b += a;
    if (b >= kAdlerMod) b -= kAdlerMod;
  }
  return (b << 16) | a;
}

#if defined(__x86_64__)

// Over a run of chunks of 32 bytes: sum of the bytes by _mm_sad_epu8, the
// bytes weighted 32 .. 1 within a chunk by multiply-adds, and the sums of
// the chunks before each chunk, which weigh 32 each per later chunk.
uint32_t Adler32Sse2(uint32_t adler, const uint8_t* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i w1 = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
  const __m128i w2 = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
  const __m128i w3 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i w4 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 32) {
    const size_t run = n < kAdlerRun ? n & ~size_t{31} : kAdlerRun;
    __m128i sum = zero, before = zero, weighted = zero;
    for (size_t i = 0; i < run; i += 32) {
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
      before = _mm_add_epi32(before, sum);
      sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_sad_epu8(lo, zero), _mm_sad_epu8(hi, zero)));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w1));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w2));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w3));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w4));
    }
    alignas(16) uint32_t s[4], bf[4], w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(bf), before);
    _mm_store_si128(reinterpret_cast<__m128i*>(w), weighted);
    const uint64_t total = uint64_t{s[0]} + s[2];  // sad leaves its sums in lanes 0 and 2
    const uint64_t wsum = 32 * (uint64_t{bf[0]} + bf[2]) + uint64_t{w[0]} + w[1] + w[2] + w[3];
    AdlerFold(a, b, run, total, wsum);
    p += run;
    n -= run;
  }
  AdlerTail(a, b, p, n);
  return (b << 16) | a;
}

__attribute__((target("avx2"))) uint32_t Adler32Avx2(uint32_t adler, const uint8_t* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  while (n >= 32) {
    const size_t run = n < kAdlerRun ? n & ~size_t{31} : kAdlerRun;
    __m256i sum = zero, before = zero, weighted = zero;
    for (size_t i = 0; i < run; i += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      before = _mm256_add_epi32(before, sum);
      sum = _mm256_add_epi32(sum, _mm256_sad_epu8(v, zero));
      // Pairs of bytes times weights (at most 2 * 255 * 32) fit the signed
      // 16 bits of the saturating multiply-add.
      static_assert(2 * 255 * 32 <= 0x7FFF);
      weighted =
          _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones));
    }
    alignas(32) uint32_t s[8], bf[8], w[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), sum);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bf), before);
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), weighted);
    uint64_t total = 0, wsum = 0;
    for (int k = 0; k < 8; ++k) {
      total += s[k];
      wsum += 32 * uint64_t{bf[k]} + w[k];
    }
    AdlerFold(a, b, run, total, wsum);
    p += run;
    n -= run;
  }
  AdlerTail(a, b, p, n);
  return (b << 16) | a;
}

#endif  // __x86_64__

AdlerFn AdlerFor(uint32_t features) {
  features &= Cpu().probed;
#if defined(__x86_64__)
  if (features & ov_cpu::kAvx2) return Adler32Avx2;
  if (features & ov_cpu::kSse2) return Adler32Sse2;
#endif
  return Adler32Plain;
}

uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n) {
  return AdlerFor(Cpu().Features())(adler, p, n);
}

}  // namespace ovm::imageload
