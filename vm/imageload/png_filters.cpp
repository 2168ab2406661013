#include "vm/imageload/png_filters.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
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
// the fourth byte only carries a value that is never stored.
template <size_t Bpp>
inline __m128i LoadPixel(const uint8_t* p, bool fourInside) {
  uint32_t v = 0;
  if (fourInside)
    std::memcpy(&v, p, 4);
  else
    std::memcpy(&v, p, Bpp);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}
template <size_t Bpp>
inline void StorePixel(uint8_t* p, __m128i v) {
  const auto w = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &w, Bpp);
}

// The whole pixels of a row go through the vector step, with left and
// upper-left zero at the row start.
template <size_t Bpp, class Step>
inline void PixelWalk(uint8_t* row, const uint8_t* prev, size_t n, Step step) {
  __m128i left = _mm_setzero_si128(), upperLeft = _mm_setzero_si128();
  for (size_t i = 0; i + Bpp <= n; i += Bpp) {
    const bool four = i + 4 <= n;
    const __m128i above = LoadPixel<Bpp>(prev + i, four);
    left = step(LoadPixel<Bpp>(row + i, four), left, above, upperLeft);
    StorePixel<Bpp>(row + i, left);
    upperLeft = above;
  }
}

// x += left
template <size_t Bpp>
void SubWide(uint8_t* row, const uint8_t* prev, size_t n) {
  PixelWalk<Bpp>(row, prev, n,
                 [](__m128i x, __m128i a, __m128i, __m128i) { return _mm_add_epi8(x, a); });
}

// x += (left + above) / 2: the rounded-up average less the dropped low bit
template <size_t Bpp>
void AverageWide(uint8_t* row, const uint8_t* prev, size_t n) {
  const __m128i one = _mm_set1_epi8(1);
  PixelWalk<Bpp>(row, prev, n, [one](__m128i x, __m128i a, __m128i b, __m128i) {
    const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    return _mm_add_epi8(x, avg);
  });
}

// x += Paeth(a, b, c) in 16-bit lanes: with p = b - c and q = a - c, the
// distances are |p| (to a), |q| (to b) and |p + q| (to c); the first of
// a, b, c whose distance is the smallest wins.
template <size_t Bpp>
void PaethWide(uint8_t* row, const uint8_t* prev, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  PixelWalk<Bpp>(row, prev, n, [zero](__m128i x, __m128i a8, __m128i b8, __m128i c8) {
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

// x += above, 16 bytes at a time.
void UpWide(uint8_t* row, const uint8_t* prev, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
}

// The vector forms, for a row with a row above: false where none applies.
template <size_t Bpp>
bool WidePixels(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n) {
  if (n % Bpp != 0) return false;
  switch (type) {
    case kFilterSub:
      SubWide<Bpp>(row, prev, n);
      return true;
    case kFilterAverage:
      AverageWide<Bpp>(row, prev, n);
      return true;
    case kFilterPaeth:
      PaethWide<Bpp>(row, prev, n);
      return true;
    default:
      return false;
  }
}

bool WideRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  if (type == kFilterUp) {
    UpWide(row, prev, n);
    return true;
  }
  if (bpp == 3) return WidePixels<3>(type, row, prev, n);
  if (bpp == 4) return WidePixels<4>(type, row, prev, n);
  return false;
}

#endif  // __x86_64__

}  // namespace

void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
#if defined(__x86_64__)
  if (prev && Cpu().Has(ov_cpu::kSse2) && WideRow(type, row, prev, n, bpp)) return;
#endif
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

// The same exchange on four pixels at a time, the rest as above.
void Rgba8Wide(const uint8_t* src, uint32_t* dst, uint32_t w, const uint32_t* palette) {
  uint32_t x = 0;
#if defined(__x86_64__)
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
    {2, 8, 3, Rgb8},       {3, 1, 1, Indexed<1>}, {3, 2, 1, Indexed<2>}, {3, 4, 1, Indexed<4>},
    {3, 8, 1, Indexed<8>}, {4, 8, 2, GreyAlpha8}, {6, 8, 4, Rgba8Wide},
};

}  // namespace

const PngFormat* FindPngFormat(uint32_t colourType, uint32_t bitDepth) {
  for (const PngFormat& f : kFormats)
    if (f.colourType == colourType && f.bitDepth == bitDepth) return &f;
  return nullptr;
}

}  // namespace ovm::imageload
