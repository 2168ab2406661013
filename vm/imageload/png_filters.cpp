#include "vm/imageload/png_filters.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "vm/memory/cpu.h"

namespace ovm::imageload {

// The plain forms, one byte at a time, for any bytes per pixel; prev may be
// null (a row of zeros).
void UnfilterRowPlain(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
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
        for (size_t i = bpp; i < n; ++i)
          row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] >> 1));
      }
      break;
    case kFilterPaeth:
      // x += Paeth(left, above, upper-left); with no row above it is Sub
      if (prev) {
        for (size_t i = 0; i < lead; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i)
          row[i] =
              static_cast<uint8_t>(row[i] + PaethPredict(row[i - bpp], prev[i], prev[i - bpp]));
      } else {
        for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      }
      break;
    default:
      break;
  }
}

namespace {

#if defined(__x86_64__)

// One pixel of Bpp (3 or 4) bytes in the low lanes of a vector, and back.
// Where 4 bytes lie inside the row, a pixel of 3 is read as 4: the lane of
// the fourth byte only carries a value that is never kept.
template <size_t Bytes>
inline __m128i LoadPixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, Bytes);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}
template <size_t Bytes>
inline void StorePixel(uint8_t* p, __m128i v) {
  const auto w = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &w, Bytes);
}

// The whole pixels of a filtered row src go through the vector step into
// row, with left and upper-left zero at the row start. Out of place
// (Apart), a pixel of 3 bytes is stored as 4 while 4 lie inside the row:
// the fourth lands on the next pixel's first byte, which that pixel's
// store then overwrites. In place, each pixel of src is read before the
// same pixel of row is written and nothing beyond it.
template <size_t Bpp, bool Apart, class Step>
inline void PixelWalkIn(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n,
                        Step step) {
  __m128i left = _mm_setzero_si128(), upperLeft = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 4 <= n; i += Bpp) {
    const __m128i above = LoadPixel<4>(prev + i);
    left = step(LoadPixel<4>(src + i), left, above, upperLeft);
    StorePixel<Apart ? 4 : Bpp>(row + i, left);
    upperLeft = above;
  }
  for (; i + Bpp <= n; i += Bpp) {
    const __m128i above = LoadPixel<Bpp>(prev + i);
    left = step(LoadPixel<Bpp>(src + i), left, above, upperLeft);
    StorePixel<Bpp>(row + i, left);
    upperLeft = above;
  }
}
template <size_t Bpp, class Step>
inline void PixelWalk(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n, Step step) {
  if (row != src)
    PixelWalkIn<Bpp, true>(row, src, prev, n, step);
  else
    PixelWalkIn<Bpp, false>(row, src, prev, n, step);
}

// x += left
template <size_t Bpp>
void SubWide(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  PixelWalk<Bpp>(row, src, prev, n,
                 [](__m128i x, __m128i a, __m128i, __m128i) { return _mm_add_epi8(x, a); });
}

// x += (left + above) / 2: the rounded-up average less the dropped low bit
template <size_t Bpp>
void AverageWide(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  const __m128i one = _mm_set1_epi8(1);
  PixelWalk<Bpp>(row, src, prev, n, [one](__m128i x, __m128i a, __m128i b, __m128i) {
    const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    return _mm_add_epi8(x, avg);
  });
}

// x += Paeth(a, b, c) in 16-bit lanes: with p = b - c and q = a - c, the
// distances are |p| (to a), |q| (to b) and |p + q| (to c); the first of
// a, b, c whose distance is the smallest wins.
template <size_t Bpp>
void PaethWide(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  PixelWalk<Bpp>(row, src, prev, n, [zero](__m128i x, __m128i a8, __m128i b8, __m128i c8) {
    const __m128i a = _mm_unpacklo_epi8(a8, zero), b = _mm_unpacklo_epi8(b8, zero);
    const __m128i c = _mm_unpacklo_epi8(c8, zero);
    const __m128i p = _mm_sub_epi16(b, c), q = _mm_sub_epi16(a, c), pq = _mm_add_epi16(p, q);
    const __m128i da = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
    const __m128i db = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
    const __m128i dc = _mm_max_epi16(pq, _mm_sub_epi16(zero, pq));
    const __m128i least = _mm_min_epi16(da, _mm_min_epi16(db, dc));
    const __m128i takeA = _mm_cmpeq_epi16(least, da), takeB = _mm_cmpeq_epi16(least, db);
    const __m128i bc = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
    const __m128i pred = _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bc));
    return _mm_add_epi8(x, _mm_packus_epi16(pred, zero));
  });
}

// The same Paeth step with the instructions an AVX2 processor has in
// 128-bit form: absolute values and byte blends in one instruction each,
// and the left pixel kept in 16-bit lanes (x + pred, low byte), so that no
// pack and unpack lie on the path from one pixel to the next.
__attribute__((target("avx2"))) inline __m128i PaethStepAvx2(__m128i x8, __m128i a, __m128i b,
                                                             __m128i c) {
  const __m128i p = _mm_sub_epi16(b, c), q = _mm_sub_epi16(a, c);
  const __m128i da = _mm_abs_epi16(p), db = _mm_abs_epi16(q);
  const __m128i dc = _mm_abs_epi16(_mm_add_epi16(p, q));
  const __m128i least = _mm_min_epi16(da, _mm_min_epi16(db, dc));
  const __m128i bc = _mm_blendv_epi8(c, b, _mm_cmpeq_epi16(least, db));
  const __m128i pred = _mm_blendv_epi8(bc, a, _mm_cmpeq_epi16(least, da));
  return _mm_and_si128(_mm_add_epi16(_mm_cvtepu8_epi16(x8), pred), _mm_set1_epi16(0xFF));
}

// The pixel walk of PixelWalkIn with that step.
template <size_t Bpp, bool Apart>
__attribute__((target("avx2"))) void PaethWalkAvx2(uint8_t* row, const uint8_t* src,
                                                   const uint8_t* prev, size_t n) {
  __m128i a = _mm_setzero_si128(), c = a;  // left and upper-left, 16-bit lanes
  size_t i = 0;
  for (; i + 4 <= n; i += Bpp) {
    const __m128i b = _mm_cvtepu8_epi16(LoadPixel<4>(prev + i));
    a = PaethStepAvx2(LoadPixel<4>(src + i), a, b, c);
    StorePixel<Apart ? 4 : Bpp>(row + i, _mm_packus_epi16(a, a));
    c = b;
  }
  for (; i + Bpp <= n; i += Bpp) {
    const __m128i b = _mm_cvtepu8_epi16(LoadPixel<Bpp>(prev + i));
    a = PaethStepAvx2(LoadPixel<Bpp>(src + i), a, b, c);
    StorePixel<Bpp>(row + i, _mm_packus_epi16(a, a));
    c = b;
  }
}

template <size_t Bpp>
void PaethAvx2(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  if (row != src)
    PaethWalkAvx2<Bpp, true>(row, src, prev, n);
  else
    PaethWalkAvx2<Bpp, false>(row, src, prev, n);
}

// x += above, 16 bytes at a time.
void UpWide(uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(src[i] + prev[i]);
}

// The vector forms, for a row with a row above: false where none applies.
template <size_t Bpp>
bool WidePixels(uint8_t type, uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n) {
  if (n % Bpp != 0) return false;
  switch (type) {
    case kFilterSub:
      SubWide<Bpp>(row, src, prev, n);
      return true;
    case kFilterAverage:
      AverageWide<Bpp>(row, src, prev, n);
      return true;
    case kFilterPaeth:
      if (Cpu().Has(ov_cpu::kAvx2))
        PaethAvx2<Bpp>(row, src, prev, n);
      else
        PaethWide<Bpp>(row, src, prev, n);
      return true;
    default:
      return false;
  }
}

bool WideRow(uint8_t type, uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n,
             size_t bpp) {
  if (type == kFilterUp) {
    UpWide(row, src, prev, n);
    return true;
  }
  if (bpp == 3) return WidePixels<3>(type, row, src, prev, n);
  if (bpp == 4) return WidePixels<4>(type, row, src, prev, n);
  return false;
}

#endif  // __x86_64__

}  // namespace

void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  UnfilterRowFrom(type, row, row, prev, n, bpp);
}

void UnfilterRowFrom(uint8_t type, uint8_t* row, const uint8_t* src, const uint8_t* prev, size_t n,
                     size_t bpp) {
#if defined(__x86_64__)
  if (prev && Cpu().Has(ov_cpu::kSse2) && WideRow(type, row, src, prev, n, bpp)) return;
#endif
  if (row != src) std::memcpy(row, src, n);
  UnfilterRowPlain(type, row, prev, n, bpp);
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
  for (uint32_t x = 0; x < w; ++x, src += 2) dst[x] = Grey(src[0], src[1]);
}

// Red, green, blue: r << 16 | g << 8 | b, alpha 0.
void Rgb8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x, src += 3)
    dst[x] = (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
}

#if defined(__x86_64__)
// Colour words from pixels of In bytes (3 or 4) by one byte shuffle, eight
// pixels at a time: two 16-byte reads 4 * In bytes apart, one in each half
// of a vector, and the shuffle (which works within each half) takes the
// same order in both. Stops while the second read still ends inside the
// row; returns the pixels done. The 128-bit form of the shuffle is SSSE3,
// which every AVX2 processor has as well.
template <uint32_t In>
__attribute__((target("avx2"))) uint32_t ShuffleToWords(const uint8_t* src, uint32_t* dst,
                                                        uint32_t w, const uint8_t (&order)[16]) {
  const __m256i shuffle =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(order)));
  constexpr size_t kStep = 8 * size_t{In}, kHalf = 4 * size_t{In};
  const uint64_t rowBytes = uint64_t{In} * w;
  uint32_t x = 0;
  for (; uint64_t{In} * x + kHalf + 16 <= rowBytes; x += 8, src += kStep) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + kHalf));
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_shuffle_epi8(v, shuffle));
  }
  return x;
}
// Word k of a half: bytes 3k + 2, 3k + 1, 3k and a zero (0x80 gives 0).
constexpr uint8_t kRgbOrder[16] = {2, 1, 0, 0x80, 5, 4, 3, 0x80, 8, 7, 6, 0x80, 11, 10, 9, 0x80};
// Word k of a half: bytes 4k + 2, 4k + 1, 4k, 4k + 3 (red and blue exchanged).
constexpr uint8_t kRgbaOrder[16] = {2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15};
#endif

void Rgb8Wide(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t* palette) {
  uint32_t x = 0;
#if defined(__x86_64__)
  if (Cpu().Has(ov_cpu::kAvx2)) x = ShuffleToWords<3>(src, dst, w, kRgbOrder);
#endif
  Rgb8(src + 3 * size_t{x}, dst + x, w - x, palette);
}

// Red, green, blue, alpha: a << 24 | r << 16 | g << 8 | b.
// The bytes r, g, b, a read as one little-endian word: red and blue exchanged.
static_assert(std::endian::native == std::endian::little);
void Rgba8(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t*) {
  for (uint32_t x = 0; x < w; ++x, src += 4) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    dst[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
  }
}

// The same exchange on eight pixels at a time with AVX2 or four with SSE2,
// the rest as above.
void Rgba8Wide(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t* palette) {
  uint32_t x = 0;
#if defined(__x86_64__)
  if (Cpu().Has(ov_cpu::kAvx2)) {
    x = ShuffleToWords<4>(src, dst, w, kRgbaOrder);
    src += 4 * size_t{x};
  }
  if (Cpu().Has(ov_cpu::kSse2)) {
    const __m128i ga = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; x + 4 <= w; x += 4, src += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
      const __m128i rb = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                      _mm_slli_epi32(_mm_and_si128(v, low), 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_and_si128(v, ga), rb));
    }
  }
#endif
  Rgba8(src, dst + x, w - x, palette);
}

constexpr PngFormat kFormats[] = {
    {0, 1, 1, GreyLow<1>}, {0, 2, 1, GreyLow<2>}, {0, 4, 1, GreyLow<4>}, {0, 8, 1, Grey8},
    {2, 8, 3, Rgb8Wide},   {3, 1, 1, Indexed<1>}, {3, 2, 1, Indexed<2>}, {3, 4, 1, Indexed<4>},
    {3, 8, 1, Indexed<8>}, {4, 8, 2, GreyAlpha8}, {6, 8, 4, Rgba8Wide},
};

}  // namespace

const PngFormat* FindPngFormat(uint32_t colourType, uint32_t bitDepth) {
  for (const PngFormat& f : kFormats)
    if (f.colourType == colourType && f.bitDepth == bitDepth) return &f;
  return nullptr;
}

}  // namespace ovm::imageload
