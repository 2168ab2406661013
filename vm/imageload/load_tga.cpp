// Truevision TGA: colour-mapped (types 1 and 9) and true-colour (2 and 10)
// images, uncompressed or run-length packed, in the row and column order the
// image descriptor gives.
#include <cstddef>
#include <cstring>

#include "vm/imageload/image_load.h"

namespace ovm::imageload {
namespace {

enum TgaType : uint32_t { kMapped = 1, kTrueColour = 2, kMappedRle = 9, kTrueColourRle = 10 };

// Image descriptor bits: the first row in the file is the top row; pixels
// of a row run right to left. Without them rows go bottom first, left to right.
constexpr uint32_t kTopFirst = 0x20;
constexpr uint32_t kRightToLeft = 0x10;

constexpr uint32_t kMaxMapEntries = 256;
// A run-length packet (at least two bytes) covers at most 128 pixels.
constexpr uint64_t kMaxPixelsPerByte = 64;

// Writes one pixel of the result from the file's bytes.
using PutPixel = void (*)(uint8_t* dst, const uint8_t* src, const uint32_t* map);

// Colour-map index to the map's colour word.
void PutMapped(uint8_t* dst, const uint8_t* src, const uint32_t* map) {
  std::memcpy(dst, &map[*src], 4);
}
// 16 and 32 bits: copied as they stand.
void Put16(uint8_t* dst, const uint8_t* src, const uint32_t*) { std::memcpy(dst, src, 2); }
void Put32(uint8_t* dst, const uint8_t* src, const uint32_t*) { std::memcpy(dst, src, 4); }
// Blue, green, red in the file; red, green, blue in the result.
void Put24(uint8_t* dst, const uint8_t* src, const uint32_t*) {
  dst[0] = src[2];
  dst[1] = src[1];
  dst[2] = src[0];
}

// A 5-bit channel widened to 8 bits.
inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }

// Reads `length` colour-map entries of `bits` bits into map as 0x00RRGGBB
// (24 bits; 15 and 16 bits as x-5-5-5) or as the little-endian word (32 bits).
bool ReadMap(Reader& file, uint32_t length, uint32_t bits, uint32_t* map) {
  const uint32_t size = bits == 32 ? 4 : bits == 24 ? 3 : 2;
  const uint8_t* p = file.Take(uint64_t{length} * size);
  if (!p) return false;
  for (uint32_t i = 0; i < length; ++i, p += size) {
    if (size == 4) {
      std::memcpy(&map[i], p, 4);
    } else if (size == 3) {
      map[i] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    } else {
      const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
      map[i] = (Widen5((v >> 10) & 31) << 16) | (Widen5((v >> 5) & 31) << 8) | Widen5(v & 31);
    }
  }
  return true;
}

}  // namespace

int32_t LoadTga(Reader& file) {
  const size_t start = file.Pos();
  uint32_t idLength, mapType, type, firstIndex, mapLength, mapBits, skip, width, height, pixelBits,
      descriptor;
  const bool ok = file.U8(&idLength) && file.U8(&mapType) && file.U8(&type) &&
                  file.U16(&firstIndex) && file.U16(&mapLength) && file.U8(&mapBits) &&
                  file.U16(&skip) && file.U16(&skip) && file.U16(&width) && file.U16(&height) &&
                  file.U8(&pixelBits) && file.U8(&descriptor);
  auto refuse = [&](const char* why) {
    file.Seek(start);
    return Fail(why);
  };
  if (!ok) return refuse("not a TGA file");
  if (idLength != 0) return refuse("TGA with an image ID refused");
  if (width < 1 || height < 1) return refuse("TGA size refused");
  const bool mapped = type == kMapped || type == kMappedRle;
  if (!mapped && type != kTrueColour && type != kTrueColourRle) return refuse("not a TGA file");

  uint32_t map[kMaxMapEntries] = {};  // indices beyond the map read 0
  PutPixel put;
  uint32_t inBytes, outBytes;
  int32_t depth;
  if (mapped) {
    if (pixelBits != 8) return refuse("TGA pixel depth refused");
    if (mapLength > kMaxMapEntries) return Fail("TGA colour map too long");
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
      return Fail("TGA colour map entry size refused");
    if (!ReadMap(file, mapLength, mapBits, map)) return Fail("TGA colour map ends early");
    put = PutMapped;
    inBytes = 1;
    outBytes = 4;
    depth = kDepth32;
  } else {
    if (pixelBits != 16 && pixelBits != 24 && pixelBits != 32)
      return refuse("TGA pixel depth refused");
    // A colour map in front of true-colour pixels is passed over.
    if (mapType == 1 && !file.Skip(uint64_t{mapLength} * ((mapBits + 7) / 8)))
      return Fail("TGA colour map ends early");
    put = pixelBits == 16 ? Put16 : pixelBits == 24 ? Put24 : Put32;
    inBytes = outBytes = pixelBits / 8;
    depth = pixelBits == 16 ? kDepth15 : pixelBits == 24 ? kDepth24 : kDepth32;
  }

  const uint64_t pixels = uint64_t{width} * height;
  const bool rle = type == kMappedRle || type == kTrueColourRle;
  // Enough data for the pixels must be there before the result is made.
  if (rle ? pixels > file.Left() * kMaxPixelsPerByte : pixels * inBytes > file.Left())
    return Fail("TGA pixel data ends early");
  // Every pixel is written before the result is handed over.
  OwnedBank result;
  if (!result.AllocForOverwrite(pixels * outBytes)) return Fail("bank allocation failed");

  // Pixel x of file row y lies in result row y (top first) or height - 1 - y,
  // column x or (right to left) width - 1 - x.
  uint8_t* const data = result.Data();
  const size_t rowOut = size_t{width} * outBytes;
  const bool topFirst = (descriptor & kTopFirst) != 0;
  const bool rightToLeft = (descriptor & kRightToLeft) != 0;
  const ptrdiff_t step = rightToLeft ? -ptrdiff_t{outBytes} : ptrdiff_t{outBytes};
  auto rowStart = [&](uint32_t fileRow) {
    const size_t row = topFirst ? fileRow : height - 1 - fileRow;
    return data + row * rowOut + (rightToLeft ? rowOut - outBytes : 0);
  };
  uint32_t x = 0, y = 0;  // column and row in file order
  uint8_t* dst = rowStart(0);
  // The pointer moves only to pixels inside the result; past the last row
  // it stays on the last pixel, which nothing writes again.
  auto advance = [&] {
    if (++x < width) {
      dst += step;
    } else {
      x = 0;
      if (++y < height) dst = rowStart(y);
    }
  };
  if (!rle) {
    const uint8_t* src = file.Take(pixels * inBytes);
    for (uint64_t i = 0; i < pixels; ++i, src += inBytes) {
      put(dst, src, map);
      advance();
    }
  } else {
    while (y < height) {
      uint32_t h;
      if (!file.U8(&h)) return Fail("TGA run-length data ends early");
      const uint32_t n = (h & 0x7F) + 1;
      if (h & 0x80) {
        const uint8_t* src = file.Take(inBytes);
        if (!src) return Fail("TGA run-length data ends early");
        for (uint32_t i = 0; i < n && y < height; ++i) {
          put(dst, src, map);
          advance();
        }
      } else {
        for (uint32_t i = 0; i < n && y < height; ++i) {
          const uint8_t* src = file.Take(inBytes);
          if (!src) return Fail("TGA run-length data ends early");
          put(dst, src, map);
          advance();
        }
      }
    }
  }
  g_lastLoad.width = static_cast<int32_t>(width);
  g_lastLoad.height = static_cast<int32_t>(height);
  g_lastLoad.depth = depth;
  return result.Release();
}

}  // namespace ovm::imageload
