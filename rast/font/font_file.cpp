// The font file: CRF_Write, CRF_Read (which takes untrusted files: every
// count, size and offset is checked before use), CRF_Save and CRF_Load.
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "rast/font/font.h"
#include "rast/font/service_slots.h"

namespace ovr {
namespace {

constexpr uint8_t kMagic[8] = {'O', 'R', 'V', 'A', 'C', 'R', 'F', 0};
constexpr int32_t kVersion = 1;
constexpr int32_t kHeaderWords = 8;  // size, version, max w, max h, depth, count, mode, backdrop
// Upper bound of one read, and so of how far the buffer grows ahead of data that has really
// arrived.
constexpr int32_t kReadChunk = 1 << 16;

// Reads exactly n bytes at the current position.
bool ReadExact(void* file, void* dst, int32_t n) {
  return Services().VM_FileReadMem(file, -1, dst, n) == n;
}

// A bitmap block of the file: its size word n is already read. The bytes
// arrive in bounded chunks, so a large size costs only what the file holds;
// the bank is allocated once they all have. Null on a short read, a bad
// block or no memory.
uint8_t* ReadBlock(void* file, int32_t n, int32_t depth) try {
  // This also turns away negative sizes, which would become huge in the casts to size_t below.
  if (n < kBlockHeaderSize) return nullptr;
  std::vector<uint8_t> bytes(4);
  // The size word was consumed by the caller, so it is put back to make the buffer a complete
  // block, as ValidBlock expects. For n = 100000 the loop then reads 65536 bytes and after them
  // the remaining 34460.
  StoreI32(bytes.data(), n);
  while (bytes.size() < static_cast<size_t>(n)) {
    const size_t have = bytes.size();
    const auto step =
        static_cast<int32_t>(std::min<size_t>(kReadChunk, static_cast<size_t>(n) - have));
    bytes.resize(have + static_cast<size_t>(step));
    if (!ReadExact(file, bytes.data() + have, step)) return nullptr;
  }
  // Checking happens on the private copy, so a bad block never takes a bank.
  if (!ValidBlock(bytes.data(), n, depth)) return nullptr;
  const int32_t bank = Services().VM_Alloc(n);
  if (bank <= 0) return nullptr;
  auto* block = static_cast<uint8_t*>(Services().VM_BankPtr(bank));
  if (!block) {
    Services().VM_Free(bank);
    return nullptr;
  }
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
} catch (const std::bad_alloc&) {
  return nullptr;
}

// The font after the magic and the header words, or null on any fault.
CRF_FontRecord* ReadBody(void* file, const int32_t (&h)[kHeaderWords]) {
  // The limit also keeps the products below in range: 65536 * 32 is 2097152.
  const int32_t count = h[5];
  if (count < 1 || count > kMaxFontChars) return nullptr;
  CRF_FontRecord* font = CRF_Alloc(count);
  if (!font) return nullptr;
  font->maxWidth = h[2];
  font->maxHeight = h[3];
  font->depth = h[4];
  font->drawMode = h[6];
  font->backdropColour = static_cast<uint32_t>(h[7]);
  // From here on a failure only clears ok, which stops the later steps, so the partly filled font
  // reaches the single CRF_Free at the end.
  bool ok = ReadExact(file, font->info, count * 32);
  for (int32_t i = 0; ok && i < count; ++i) {
    uint8_t word[4];
    ok = ReadExact(file, word, 4);
    const int32_t n = ok ? LoadI32(word) : 0;
    // A size word of 0 stands for a character without a block of its own: it is either empty or
    // named in the share table that follows. A failed read also passes here, and the loop then
    // ends on ok.
    if (n == 0) continue;
    font->bitmaps[i] = ReadBlock(file, n, font->depth);
    ok = font->bitmaps[i] != nullptr;
  }
  // Caught here and not left to CRF_Read, because only this function still holds the font to free.
  try {
    std::vector<uint8_t> shares(static_cast<size_t>(count) * 2);
    ok = ok && ReadExact(file, shares.data(), count * 2);
    for (int32_t i = 0; ok && i < count; ++i) {
      // Each word is the index of the character whose bitmap this one shares, with 0 for none. The
      // table comes after all the blocks, so a share may point to a higher index as well as a
      // lower one.
      const uint16_t d = LoadU16(shares.data() + 2 * ptrdiff_t{i});
      if (d == 0) continue;
      ok = d < count;
      if (ok) CRF_SetChrBmp(font, i, font->bitmaps[d]);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) return font;
  CRF_Free(font);
  return nullptr;
}

}  // namespace

// Opening and closing files is not covered here; CRF_Save and CRF_Load check those services
// themselves, since CRF_Write and CRF_Read work on a file that is already open.
bool FontFilesReady() {
  const ServiceSlots& s = Services();
  return FontMemoryReady() && s.VM_FilePos && s.VM_FileSetPos && s.VM_FileReadMem &&
         s.VM_FileWriteL && s.VM_FileWriteW && s.VM_FileWriteMem;
}

// Drawing follows the block's offsets without checking them against its size, so this test has to
// cover each one. Sums are made in 64 bits and cannot wrap. Rows may overlap or share data, as
// PackRow produces them; only the bounds matter.
bool ValidBlock(const uint8_t* block, int64_t n, int32_t depth) {
  if (n < kBlockHeaderSize || n > kMaxBlockSize) return false;
  const int64_t size = BlockWord(block, kBlockSize), width = BlockWord(block, kBlockWidth);
  const int64_t height = BlockWord(block, kBlockHeight);
  const int32_t bdepth = BlockWord(block, kBlockDepth);
  const int64_t top = BlockWord(block, kBlockTop), bottom = BlockWord(block, kBlockBottom);
  const int64_t runs = BlockWord(block, kBlockRuns), pix = BlockWord(block, kBlockPixels);
  if (size != n || width < 0 || width > kMaxChrWidth || height < 0) return false;
  if ((bdepth != 8 && bdepth != 32) || bdepth != depth) return false;
  if (top < 0 || top > bottom || bottom > height) return false;
  // Without runs there is no table to check, and pixel data would belong to nothing.
  if (runs == 0) return pix == 0;
  const int64_t rows = bottom - top, bpp = depth == 8 ? 1 : 4;
  // A table of rows words starting at off lies inside the block.
  auto tableFits = [&](int64_t off) { return off >= kBlockHeaderSize && off + 4 * rows <= n; };
  if (!tableFits(runs) || (pix != 0 && !tableFits(pix))) return false;
  for (int64_t r = 0; r < rows; ++r) {
    const int64_t rowOff = LoadU32(block + runs + 4 * r);
    if (rowOff == 0) continue;
    const int64_t at = runs + rowOff;
    // The count must lie inside the block before it is read, and then the count's k pairs of 4
    // bytes before any of them is.
    if (at + 2 > n) return false;
    const int64_t k = LoadU16(block + at);
    if (at + 2 + 4 * k > n) return false;
    int64_t total = 0;
    for (int64_t i = 0; i < k; ++i) {
      const int64_t x = LoadU16(block + at + 2 + 4 * i);
      const int64_t len = LoadU16(block + at + 4 + 4 * i);
      // At width 8 a run (6,2) ends exactly at the edge and passes, while (7,2) fails. The
      // drawer's unclipped path relies on this, as it compares only the character's width with the
      // viewport.
      if (x + len > width) return false;
      total += len;
    }
    // Pixel offset 0 for the whole block means solid runs, and a row whose runs are all empty
    // reads no pixels, so neither needs row data.
    if (pix == 0 || total == 0) continue;
    const int64_t pixOff = LoadU32(block + pix + 4 * r);
    if (pixOff == 0 || pix + pixOff + total * bpp > n) return false;
  }
  return true;
}

}  // namespace ovr

extern "C" OV_RAST_API void CRF_Write(CRF_FontRecord* font, void* file) {
  if (!font || !file || !font->info || !font->bitmaps || !ovr::FontFilesReady()) return;
  const ovr::ServiceSlots& s = ovr::Services();
  s.VM_FileWriteMem(file, -1, ovr::kMagic, ovr::kMagic + 8);
  // Position of the size word, just after the magic. It is written as 0 first and filled in at the
  // end, once the length is known.
  const int32_t p0 = s.VM_FilePos(file);
  const int32_t header[ovr::kHeaderWords] = {
      0,           ovr::kVersion, font->maxWidth, font->maxHeight,
      font->depth, font->count,   font->drawMode, static_cast<int32_t>(font->backdropColour)};
  for (int32_t v : header) s.VM_FileWriteL(file, -1, v);
  const auto* info = reinterpret_cast<const uint8_t*>(font->info);
  s.VM_FileWriteMem(file, -1, info, info + int64_t{font->count} * 32);

  // Without room for the table every bitmap is written in full.
  const int32_t tableBank = s.VM_Alloc(font->count * 4);
  // table stays null if either the bank or its pointer is missing, and the steps below then write
  // every share word as 0.
  auto* table = tableBank > 0 ? static_cast<int32_t*>(s.VM_BankPtr(tableBank)) : nullptr;
  if (table) CRF_Find_Duplicate_Chr_Buffers(font, table);
  for (int32_t i = 0; i < font->count; ++i) {
    const uint8_t* block = font->bitmaps[i];
    // A shared character gets size 0 here, and its source index goes into the table after the
    // blocks. ReadBody depends on this order.
    if (!block || (table && table[i] != 0)) {
      s.VM_FileWriteL(file, -1, 0);
      continue;
    }
    // The block's first word is its own size, so writing the block whole also supplies the size
    // word that ReadBody reads first.
    s.VM_FileWriteMem(file, -1, block, block + ovr::BlockWord(block, ovr::kBlockSize));
  }
  for (int32_t i = 0; i < font->count; ++i)
    s.VM_FileWriteW(file, -1, table ? table[i] & 0xFFFF : 0);
  // Tests the bank and not table, so a bank whose pointer was null is released too.
  if (tableBank > 0) s.VM_Free(tableBank);
  // The size runs from the size word itself to the end of the share table, leaving out the 8 magic
  // bytes.
  s.VM_FileWriteL(file, p0, s.VM_FilePos(file) - p0);
}

extern "C" OV_RAST_API CRF_FontRecord* CRF_Read(void* file) {
  if (!file || !ovr::FontFilesReady()) return nullptr;
  const ovr::ServiceSlots& s = ovr::Services();
  // Kept so that a file that is no font, or a damaged one, is handed back at the position where
  // the caller had it.
  const int32_t start = s.VM_FilePos(file);
  uint8_t magic[8];
  uint8_t words[4 * ovr::kHeaderWords];
  if (!ovr::ReadExact(file, magic, 8) || std::memcmp(magic, ovr::kMagic, 8) != 0 ||
      !ovr::ReadExact(file, words, sizeof words)) {
    s.VM_FileSetPos(file, start);
    return nullptr;
  }
  int32_t h[ovr::kHeaderWords];
  for (int32_t i = 0; i < ovr::kHeaderWords; ++i) h[i] = ovr::LoadI32(words + 4 * ptrdiff_t{i});
  // A header of another version leaves the position after it.
  if (h[1] != ovr::kVersion) return nullptr;
  CRF_FontRecord* font = nullptr;
  // Stops an allocation failure from leaving this C function; it then counts as a failed read and
  // the position is restored.
  try {
    font = ovr::ReadBody(file, h);
  } catch (const std::bad_alloc&) {
    font = nullptr;
  }
  if (!font) s.VM_FileSetPos(file, start);
  return font;
}

extern "C" OV_RAST_API void CRF_Save(CRF_FontRecord* font, int32_t name) {
  const ovr::ServiceSlots& s = ovr::Services();
  // The closing service is checked before anything is opened, so an opened file can be closed
  // again.
  if (!font || !name || !s.VM_FileWrite || !s.VM_FileClose || !ovr::FontFilesReady()) return;
  void* file = s.VM_FileWrite(name);
  if (!file) return;
  CRF_Write(font, file);
  s.VM_FileClose(file);
}

extern "C" OV_RAST_API CRF_FontRecord* CRF_Load(int32_t name) {
  const ovr::ServiceSlots& s = ovr::Services();
  if (!name || !s.VM_FileRead || !s.VM_FileClose || !ovr::FontFilesReady()) return nullptr;
  void* file = s.VM_FileRead(name);
  if (!file) return nullptr;
  CRF_FontRecord* font = CRF_Read(file);
  // Closed whether or not the read succeeded; the font is built in memory and does not need the
  // file any more.
  s.VM_FileClose(file);
  return font;
}
