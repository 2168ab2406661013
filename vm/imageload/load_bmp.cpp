// Windows bitmaps: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel and
// the run-length codes for 8-bit (compression 1) and 4-bit (compression 2)
// files; rows stored bottom row first.
#include <cstring>

#include "vm/imageload/image_load.h"

namespace ovm::imageload {
namespace {

constexpr uint32_t kMagic = 0x4D42;  // "BM" in file order
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kHeadersBytes = 54;  // file header and 40-byte info header
constexpr uint32_t kInfoHeaderBytes = 40;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2 };

// Largest result of a run-length file: 256 MB, 64 million pixels.
constexpr uint64_t kMaxRleBytes = uint64_t{1} << 28;

struct BmpHeader {
  uint32_t dataOffset, headerSize;
  int32_t width, height;
  uint32_t bits, compression;
};

// The decoded image under construction: rows top first, `bpp` bytes a pixel.
struct Target {
  uint8_t* data;
  uint32_t width, height, bpp;
  uint8_t* Row(uint32_t fileRow) const {  // file rows count from the bottom
    return data + size_t{height - 1 - fileRow} * width * bpp;
  }
};

// Index i of a row of 4-bit indices: the first in each byte's high half.
inline uint32_t Nibble(const uint8_t* p, uint64_t i) { return (p[i / 2] >> (i & 1 ? 0 : 4)) & 15; }

// Bytes of one stored row of an uncompressed file: padded to 4 bytes.
uint64_t RowBytes(const BmpHeader& hd) {
  return (uint64_t{static_cast<uint32_t>(hd.width)} * hd.bits + 31) / 32 * 4;
}

// Uncompressed rows, each padded to a multiple of 4 bytes in the file.
int32_t DecodeRows(Reader& file, const BmpHeader& hd, const uint32_t* palette, const Target& t) {
  const uint64_t rowBytes = RowBytes(hd);
  // One byte expands to eight pixels through this table.
  uint32_t expand[256][8];
  if (hd.bits == 1)
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k) expand[b][k] = palette[(b >> (7 - k)) & 1];
  for (uint32_t y = 0; y < t.height; ++y) {
    const uint8_t* src = file.Take(rowBytes);
    uint8_t* row = t.Row(y);
    auto* words = reinterpret_cast<uint32_t*>(row);
    const uint32_t w = t.width;
    switch (hd.bits) {
      case 1:
        for (uint32_t x = 0; x < w; x += 8)
          std::memcpy(words + x, expand[src[x / 8]], sizeof(uint32_t) * (w - x < 8 ? w - x : 8));
        break;
      case 4:
        for (uint32_t x = 0; x < w; ++x) words[x] = palette[Nibble(src, x)];
        break;
      case 8:
        for (uint32_t x = 0; x < w; ++x) words[x] = palette[src[x]];
        break;
      case 24:
        // blue, green, red in the file; red, green, blue in the result
        for (uint32_t x = 0; x < w; ++x, src += 3, row += 3) {
          row[0] = src[2];
          row[1] = src[1];
          row[2] = src[0];
        }
        break;
      default:  // 16 and 32 bits: copied unchanged
        std::memcpy(row, src, size_t{w} * t.bpp);
        break;
    }
  }
  return 1;
}

// Run-length data: (count, value) pairs with the escape codes after a count of 0.
int32_t DecodeRle(Reader& file, const BmpHeader& hd, const uint32_t* palette, const Target& t) {
  const bool four = hd.compression == kRle4;
  uint64_t x = 0, y = 0;  // column, and row counted from the bottom
  auto put = [&](uint32_t index) {
    if (x < t.width && y < t.height)
      reinterpret_cast<uint32_t*>(t.Row(static_cast<uint32_t>(y)))[x] = palette[index];
    ++x;
  };
  for (;;) {
    uint32_t count, value;
    if (!file.U8(&count) || !file.U8(&value)) return Fail("BMP run-length data ends early");
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) put(four ? (i & 1 ? value & 15 : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of row
        x = 0;
        ++y;
        break;
      case 1:  // end of image
        return 1;
      case 2: {  // delta: right by dx, up by dy
        uint32_t dx, dy;
        if (!file.U8(&dx) || !file.U8(&dy)) return Fail("BMP run-length data ends early");
        x += dx;
        y += dy;
        break;
      }
      default: {  // `value` literal indices, padded to an even byte count
        const uint32_t bytes = four ? (value - 1) / 4 * 2 + 2 : (value + 1) & ~1u;
        const uint8_t* src = file.Take(bytes);
        if (!src) return Fail("BMP run-length data ends early");
        for (uint32_t i = 0; i < value; ++i) put(four ? Nibble(src, i) : src[i]);
        break;
      }
    }
  }
}

}  // namespace

int32_t LoadBmp(Reader& file) {
  const size_t start = file.Pos();
  BmpHeader hd{};
  uint32_t magic = 0, skip, planes;
  bool ok = file.U16(&magic) && magic == kMagic;
  ok = ok && file.U32(&skip) && file.U32(&skip) && file.U32(&hd.dataOffset) &&
       file.U32(&hd.headerSize) && file.I32(&hd.width) && file.I32(&hd.height) &&
       file.U16(&planes) && file.U16(&hd.bits) && file.U32(&hd.compression) && file.Skip(20);
  if (!ok || hd.width < 1 || hd.height < 1) {
    file.Seek(start);
    return Fail(ok || magic == kMagic ? "BMP header refused" : "not a BMP file");
  }

  // The colour table follows the info header; the pixels start at the data
  // offset when it lies past the table's start, else right after the table.
  uint32_t palette[256] = {};
  const size_t tableAt = start + (hd.headerSize >= kInfoHeaderBytes &&
                                          hd.headerSize <= file.Size() - start - kFileHeaderBytes
                                      ? kFileHeaderBytes + hd.headerSize
                                      : kHeadersBytes);
  const bool offsetUsable =
      hd.dataOffset <= file.Size() - start && start + hd.dataOffset >= tableAt;
  size_t pixelsAt = tableAt;
  if (hd.bits <= 8) {
    const uint32_t entries = 1u << hd.bits;
    g_lastLoad.paletteSize = static_cast<int32_t>(entries);
    uint64_t tableBytes = 4ull * entries;
    if (offsetUsable && start + hd.dataOffset - tableAt < tableBytes)
      tableBytes = start + hd.dataOffset - tableAt;  // a shorter table: the rest stays 0
    if (!file.Seek(tableAt) || tableBytes > file.Left()) return Fail("BMP colour table ends early");
    std::memcpy(palette, file.Here(), static_cast<size_t>(tableBytes) & ~size_t{3});
    pixelsAt = tableAt + static_cast<size_t>(4ull * entries);
  }
  if (offsetUsable) pixelsAt = start + hd.dataOffset;
  if (!file.Seek(pixelsAt)) return Fail("BMP pixel data ends early");

  const bool rle =
      (hd.compression == kRle8 && hd.bits == 8) || (hd.compression == kRle4 && hd.bits == 4);
  const bool plain = hd.compression == kRgb && (hd.bits == 1 || hd.bits == 4 || hd.bits == 8 ||
                                                hd.bits == 16 || hd.bits == 24 || hd.bits == 32);
  if (!rle && !plain) return Fail("BMP compression or bit count refused");

  const uint32_t bpp = hd.bits == 16 ? 2 : hd.bits == 24 ? 3 : 4;
  const int32_t depth = hd.bits == 16 ? kDepth15 : hd.bits == 24 ? kDepth24 : kDepth32;
  const uint64_t width = static_cast<uint32_t>(hd.width), height = static_cast<uint32_t>(hd.height);
  if (width * bpp > kMaxBankBytes / height) return Fail("image too large");
  // Run-length codes can skip any part of the image, so the file's size
  // bounds nothing: such images are limited to kMaxRleBytes.
  if (rle && width * bpp * height > kMaxRleBytes) return Fail("image too large");
  // Uncompressed rows must all be in the file before the result is made, so
  // a lying height cannot ask for a huge bank.
  if (plain && RowBytes(hd) * height > file.Left()) return Fail("BMP pixel data ends early");
  OwnedBank result;
  if (!result.Alloc(width * bpp * height)) return Fail("bank allocation failed");
  const Target t{result.Data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), bpp};
  if (!(rle ? DecodeRle(file, hd, palette, t) : DecodeRows(file, hd, palette, t))) return 0;
  g_lastLoad.width = hd.width;
  g_lastLoad.height = hd.height;
  g_lastLoad.depth = depth;
  return result.Release();
}

}  // namespace ovm::imageload
