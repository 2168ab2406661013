// Internals shared by the font files: the bitmap block's header fields, the
// limits of a font, the services check and the drop rule.
#pragma once

#include <cstdint>
#include <cstring>

#include "orvane/ov_rast.h"

namespace ovr {

inline constexpr int32_t kMaxFontChars = 65536;
inline constexpr int64_t kMaxBlockSize = 0x7FFFFFFF;
inline constexpr int32_t kBlockHeaderSize = 32;
inline constexpr int32_t kMaxChrWidth = 65535;  // runs hold u16 offsets and lengths

// Byte offsets of the bitmap block's header words.
enum BlockField : int32_t {
  kBlockSize = 0,
  kBlockWidth = 4,
  kBlockHeight = 8,
  kBlockDepth = 12,
  kBlockTop = 16,
  kBlockBottom = 20,
  kBlockRuns = 24,
  kBlockPixels = 28,
};

// Little-endian loads and stores at any alignment.
inline int32_t LoadI32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint32_t LoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t LoadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void StoreI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void StoreU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

inline int32_t BlockWord(const void* block, BlockField field) {
  return LoadI32(static_cast<const uint8_t*>(block) + field);
}

// Whether the memory services the font code allocates and frees with are
// there; the file services are checked by the file code.
bool FontMemoryReady();
bool FontFilesReady();

// Whether a block of n bytes is a well-formed bitmap of the given depth:
// every table, row and run inside the block, runs inside the width.
bool ValidBlock(const uint8_t* block, int64_t n, int32_t depth);

// A valid index of the font.
inline bool HasChr(const CRF_FontRecord* font, int32_t index) {
  return font && font->bitmaps && index >= 0 && index < font->count;
}

}  // namespace ovr
