// CRF_CompressChr: a raw character image to a bitmap block of runs, with
// equal row data stored once.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "rast/font/font.h"
#include "rast/font/service_slots.h"

namespace ovr {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs row data: an exact byte sequence already packed (at any byte
// offset, the last possible one included) is reused, else it is appended.
uint32_t PackRow(Bytes& packed, const Bytes& row) {
  // Returns the byte offset of the row within packed. The match is searched over raw bytes, so it
  // may start in the middle of an earlier row or span two neighbouring rows: with 5 5 7 packed,
  // the row 5 7 is found at offset 1. Offsets can therefore be odd even at depth 32, which is why
  // readers load words at any alignment.
  const std::string_view all(reinterpret_cast<const char*>(packed.data()), packed.size());
  const std::string_view want(reinterpret_cast<const char*>(row.data()), row.size());
  const size_t at = all.find(want);
  if (at != std::string_view::npos) return static_cast<uint32_t>(at);
  const size_t end = packed.size();
  packed.insert(packed.end(), row.begin(), row.end());
  return static_cast<uint32_t>(end);
}

void AppendU16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendI32(Bytes& b, int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(u >> s));
}

// The block of an image, or an empty vector when it would not fit 2^31 - 1.
Bytes BuildBlock(const uint8_t* image) {
  // The image is four 32-bit words (width, height, depth, key) followed by the pixels row by row
  // without padding. CRF_CompressChr has already checked the ranges, so the casts to size_t below
  // cannot meet a negative value.
  const int32_t width = LoadI32(image), height = LoadI32(image + 4);
  const int32_t depth = LoadI32(image + 8);
  const uint32_t mask = LoadU32(image + 12);
  const size_t bpp = depth == 8 ? 1 : 4;
  const uint32_t key = depth == 8 ? (mask & 0xFF) : mask;  // a depth-8 image keys the low byte
  const uint8_t* pixels = image + 16;
  const auto rows = static_cast<size_t>(height);
  const auto cols = static_cast<size_t>(width);

  // Offsets into the packed bytes, with -1 marking a row that has no run.
  std::vector<int64_t> runAt(rows, -1), pixAt(rows, -1);
  Bytes runs, pix, rowRuns, rowPix;
  int32_t top = -1, bottom = 0;
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* p = pixels + y * cols * bpp;
    // Two bytes are held for the run count, which is known only after the scan. With key 0, the
    // row 0 0 5 5 0 7 0 0 becomes count 2, runs (2,2) and (5,1), 10 bytes in all, and the pixel
    // data 5 5 7.
    rowRuns.assign(2, 0);
    rowPix.clear();
    uint32_t n = 0;
    for (size_t x = 0; x < cols;) {
      auto value = [&](size_t i) { return bpp == 1 ? uint32_t{p[i]} : LoadU32(p + 4 * i); };
      if (value(x) == key) {
        ++x;
        continue;
      }
      const size_t start = x;
      while (x < cols && value(x) != key) ++x;
      AppendU16(rowRuns, static_cast<uint32_t>(start));
      AppendU16(rowRuns, static_cast<uint32_t>(x - start));
      rowPix.insert(rowPix.end(), p + start * bpp, p + x * bpp);
      ++n;
    }
    // A row of key pixels only stores nothing and does not move top or bottom, so blank rows at
    // both ends drop out of the tables.
    if (n == 0) continue;
    StoreU16(rowRuns.data(), static_cast<uint16_t>(n));
    runAt[y] = PackRow(runs, rowRuns);
    pixAt[y] = PackRow(pix, rowPix);
    if (top < 0) top = static_cast<int32_t>(y);
    bottom = static_cast<int32_t>(y) + 1;
  }
  const bool any = top >= 0;
  // A blank image, or one without rows or columns, becomes a bare 32-byte header whose run offset
  // of 0 tells readers there is nothing to draw.
  if (!any) {
    top = 0;
    bottom = height;
  }
  // When every depth-8 value is 255 the pixel part is left out, and a pixel offset of 0 makes the
  // drawer treat each run as solid.
  const bool solid =
      depth == 8 && std::all_of(pix.begin(), pix.end(), [](uint8_t v) { return v == 255; });
  const bool keepPixels = any && !solid;
  // Two equal rows like the one above give an 8-byte table, 10 bytes of runs, another 8-byte table
  // and 3 pixel bytes: the pixel table starts at 50 and the size is 61.
  const int64_t tableSize = any ? int64_t{4} * (bottom - top) : 0;
  const int64_t runStart = any ? kBlockHeaderSize : 0;
  const int64_t pixStart = keepPixels ? kBlockHeaderSize + tableSize + int64_t(runs.size()) : 0;
  const int64_t size = kBlockHeaderSize + (any ? tableSize + int64_t(runs.size()) : 0) +
                       (keepPixels ? tableSize + int64_t(pix.size()) : 0);
  if (size > kMaxBlockSize) return {};

  Bytes block;
  block.reserve(static_cast<size_t>(size));
  for (int64_t v : {size, int64_t{width}, int64_t{height}, int64_t{depth}, int64_t{top},
                    int64_t{bottom}, runStart, pixStart})
    AppendI32(block, v);
  // Row offsets count from the start of their own table, so the table's size is added. A stored
  // row thus never has offset 0, which is left to mean an empty row.
  auto appendTable = [&](const std::vector<int64_t>& at) {
    for (auto y = static_cast<size_t>(top); y < static_cast<size_t>(bottom); ++y)
      AppendI32(block, at[y] < 0 ? 0 : at[y] + tableSize);
  };
  if (any) {
    appendTable(runAt);
    block.insert(block.end(), runs.begin(), runs.end());
  }
  if (keepPixels) {
    appendTable(pixAt);
    block.insert(block.end(), pix.begin(), pix.end());
  }
  return block;
}

}  // namespace
}  // namespace ovr

extern "C" OV_RAST_API int32_t CRF_CompressChr(const void* image) {
  const ovr::ServiceSlots& s = ovr::Services();
  if (!image || !s.VM_Alloc || !s.VM_BankPtr || !s.VM_Free) return 0;
  const auto* raw = static_cast<const uint8_t*>(image);
  const int32_t width = ovr::LoadI32(raw), height = ovr::LoadI32(raw + 4);
  const int32_t depth = ovr::LoadI32(raw + 8);
  if ((depth != 8 && depth != 32) || width < 0 || height < 0 || width > ovr::kMaxChrWidth) return 0;
  // The run table alone must fit the largest block.
  if (ovr::kBlockHeaderSize + int64_t{8} * height > ovr::kMaxBlockSize) return 0;
  // The vectors can run out of memory, and the exception must not leave a C function.
  try {
    const ovr::Bytes block = ovr::BuildBlock(raw);
    if (block.empty()) return 0;
    // BuildBlock keeps the size within 2^31 - 1, so the cast is exact.
    const int32_t bank = s.VM_Alloc(static_cast<int32_t>(block.size()));
    if (bank <= 0) return 0;
    void* p = s.VM_BankPtr(bank);
    if (!p) {
      s.VM_Free(bank);
      return 0;
    }
    std::memcpy(p, block.data(), block.size());
    return bank;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
