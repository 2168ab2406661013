// The font record: allocation and release in OV_VM's banks, the character
// bitmaps with their drop rule, the info accessors, the settings and the
// duplicate search.
#include <algorithm>
#include <new>
#include <vector>

#include "rast/font/font.h"
#include "rast/font/service_slots.h"

namespace ovr {
namespace {

// A new zero-filled bank's address, or null.
void* AllocBank(int64_t size) {
  if (size <= 0 || size > kMaxBlockSize) return nullptr;
  const int32_t bank = Services().VM_Alloc(static_cast<int32_t>(size));
  return bank > 0 ? Services().VM_BankPtr(bank) : nullptr;
}

void FreeBank(const void* p) {
  if (p) Services().VM_FreeFromPtr(p);
}

// Clears character index's bitmap and frees the block unless another
// character still holds it.
void DropChrBmp(CRF_FontRecord* font, int32_t index) {
  uint8_t* old = font->bitmaps[index];
  if (!old) return;
  font->bitmaps[index] = nullptr;
  for (int32_t i = 0; i < font->count; ++i)
    if (font->bitmaps[i] == old) return;
  FreeBank(old);
}

// Frees every distinct block once: sorted addresses, each freed at its
// first occurrence; one drop at a time when there is no room to sort.
void FreeAllBitmaps(CRF_FontRecord* font) {
  try {
    std::vector<uint8_t*> held;
    held.reserve(static_cast<size_t>(font->count));
    for (int32_t i = 0; i < font->count; ++i)
      if (font->bitmaps[i]) held.push_back(font->bitmaps[i]);
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (uint8_t* p : held) FreeBank(p);
    std::fill(font->bitmaps, font->bitmaps + font->count, nullptr);
  } catch (const std::bad_alloc&) {
    for (int32_t i = 0; i < font->count; ++i) DropChrBmp(font, i);
  }
}

bool SameBlock(const uint8_t* a, const uint8_t* b) {
  if (a == b) return true;
  const int32_t size = BlockWord(a, kBlockSize);
  return size == BlockWord(b, kBlockSize) && size > 0 &&
         std::memcmp(a, b, static_cast<size_t>(size)) == 0;
}

}  // namespace

bool FontMemoryReady() {
  const ServiceSlots& s = Services();
  return s.VM_Alloc && s.VM_BankPtr && s.VM_Free && s.VM_FreeFromPtr;
}

}  // namespace ovr

using ovr::HasChr;

extern "C" OV_RAST_API CRF_FontRecord* CRF_Alloc(int32_t count) {
  if (count < 1 || !ovr::FontMemoryReady()) return nullptr;
  count = std::min(count, ovr::kMaxFontChars);
  auto* font = static_cast<CRF_FontRecord*>(ovr::AllocBank(sizeof(CRF_FontRecord)));
  auto* info = static_cast<CRF_ChrInfo*>(ovr::AllocBank(int64_t{count} * 32));
  auto* bitmaps =
      static_cast<uint8_t**>(ovr::AllocBank(int64_t{count} * int64_t{sizeof(uint8_t*)}));
  if (!font || !info || !bitmaps) {
    ovr::FreeBank(bitmaps);
    ovr::FreeBank(info);
    ovr::FreeBank(font);
    return nullptr;
  }
  *font = CRF_FontRecord{};
  font->count = count;
  font->backdropColour = 0xFF000000u;
  font->info = info;
  font->bitmaps = bitmaps;
  return font;
}

extern "C" OV_RAST_API void CRF_Free(CRF_FontRecord* font) {
  if (!font || !ovr::FontMemoryReady()) return;
  if (font->bitmaps) {
    ovr::FreeAllBitmaps(font);
    ovr::FreeBank(font->bitmaps);
  }
  ovr::FreeBank(font->info);
  ovr::FreeBank(font);
}

extern "C" OV_RAST_API void CRF_SetChrBmp(CRF_FontRecord* font, int32_t index, void* bitmap) {
  if (!HasChr(font, index)) return;
  // Setting the block it already holds must not free it.
  if (font->bitmaps[index] == bitmap) return;
  if (font->bitmaps[index] && !ovr::FontMemoryReady()) return;
  ovr::DropChrBmp(font, index);
  font->bitmaps[index] = static_cast<uint8_t*>(bitmap);
}

extern "C" OV_RAST_API void* CRF_GetChrBmp(CRF_FontRecord* font, int32_t index) {
  return HasChr(font, index) ? font->bitmaps[index] : nullptr;
}

extern "C" OV_RAST_API CRF_ChrInfo* CRF_GetChrInfoPtr(CRF_FontRecord* font, int32_t index) {
  if (!font || !font->info || index < 0 || index >= font->count) return nullptr;
  return font->info + index;
}

// The info words by field, null arrays reading 0.
#define OVR_RFCI_FIELDS(X) \
  X(UnderHang, underHang)  \
  X(Width, width)          \
  X(OverHang, overHang)
#define OVR_RFCI_ACCESSORS(Name, field)                                                            \
  extern "C" OV_RAST_API int32_t RFCI_GetChr##Name(const CRF_ChrInfo* info, int32_t index) {       \
    return info ? info[index].field : 0;                                                           \
  }                                                                                                \
  extern "C" OV_RAST_API void RFCI_SetChr##Name(CRF_ChrInfo* info, int32_t index, int32_t value) { \
    if (info) info[index].field = value;                                                           \
  }
OVR_RFCI_FIELDS(OVR_RFCI_ACCESSORS)
#undef OVR_RFCI_ACCESSORS
#undef OVR_RFCI_FIELDS

extern "C" OV_RAST_API void CRF_SetChrDepth(CRF_FontRecord* font, int32_t depth) {
  if (font) font->depth = depth;
}

extern "C" OV_RAST_API void CRF_SetMaxChrSize(CRF_FontRecord* font, int32_t width, int32_t height) {
  if (!font) return;
  font->maxWidth = width;
  font->maxHeight = height;
}

extern "C" OV_RAST_API int32_t CRF_GetMaxChrSize(CRF_FontRecord* font, int32_t which) {
  if (!font) return 0;
  return which == 0 ? font->maxWidth : font->maxHeight;
}

extern "C" OV_RAST_API void CRF_DrawMode(CRF_FontRecord* font, int32_t mode) {
  if (font) font->drawMode = mode;
}

extern "C" OV_RAST_API int32_t CRF_GetDrawMode(CRF_FontRecord* font) {
  return font ? font->drawMode : 0;
}

extern "C" OV_RAST_API void CRF_BackdropColour(CRF_FontRecord* font, uint32_t colour) {
  if (font) font->backdropColour = colour;
}

extern "C" OV_RAST_API uint32_t CRF_GetBackdropColour(CRF_FontRecord* font) {
  return font ? font->backdropColour : 0;
}

extern "C" OV_RAST_API void CRF_Find_Duplicate_Chr_Buffers(CRF_FontRecord* font, int32_t* table) {
  if (!font || !font->bitmaps || !table) return;
  // A character already marked equals an earlier one, which has marked
  // everything it equals, so it is passed over.
  for (int32_t i = 0; i < font->count; ++i) {
    const uint8_t* a = font->bitmaps[i];
    if (!a || table[i] != 0) continue;
    for (int32_t j = i + 1; j < font->count; ++j) {
      const uint8_t* b = font->bitmaps[j];
      if (b && table[j] == 0 && ovr::SameBlock(a, b)) table[j] = i;
    }
  }
}
