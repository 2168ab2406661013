// Image file loading inside OV_VM: the record of the last load, the banks a
// decoder owns while it works, and the three decoders over a file in memory.
#pragma once

#include <cstdint>

#include "vm/imageload/reader.h"

namespace ovm::imageload {

// What VM_Image_QueryLastLoad reports; reset at the start of every load.
struct LastLoadRecord {
  int32_t width;
  int32_t height;
  int32_t depth;        // 32, 24 or 15
  int32_t paletteSize;  // 2^bits of the last BMP header read with bits <= 8
};
static_assert(sizeof(LastLoadRecord) == 16);
extern LastLoadRecord g_lastLoad;

// Result depths and their bytes per pixel.
constexpr int32_t kDepth32 = 32;  // colour word 0xAARRGGBB
constexpr int32_t kDepth24 = 24;  // bytes red, green, blue
constexpr int32_t kDepth15 = 15;  // 16-bit x-5-5-5

// Largest bank a decoder asks for: a bank size is a signed 32-bit value.
constexpr uint64_t kMaxBankBytes = 0x7FFFFFFF;

// The reason the last decode attempt failed (a short constant text), or null
// after a success. Tests assert on it; nothing outside reads it.
extern const char* g_loadFailure;

// Records a failure reason and returns 0, for `return Fail("...")`.
inline int32_t Fail(const char* why) {
  g_loadFailure = why;
  return 0;
}

// A bank held by a decoder: freed when the holder goes, unless released to
// the caller as the result.
class OwnedBank {
 public:
  OwnedBank() = default;
  OwnedBank(const OwnedBank&) = delete;
  OwnedBank& operator=(const OwnedBank&) = delete;
  ~OwnedBank();

  // Allocates `bytes` zeroed bytes; false when the size does not fit a bank
  // or the manager cannot allocate it.
  bool Alloc(uint64_t bytes);
  // The same, with the bytes left unset: for a result or scratch buffer that
  // the decoder writes whole before anything reads it, or frees unread.
  bool AllocForOverwrite(uint64_t bytes);
  uint8_t* Data() const { return data_; }
  int32_t Number() const { return bank_; }
  // Hands the bank over; the holder forgets it.
  int32_t Release();
  // Frees the bank now.
  void Free();

 private:
  bool Take(int32_t bank);

  int32_t bank_ = 0;
  uint8_t* data_ = nullptr;
};

// The decoders. Each takes the file with its position at the start of the
// image and returns a result bank or 0; a decoder that does not recognise
// the file leaves the position at the start.
int32_t LoadBmp(Reader& file);
int32_t LoadTga(Reader& file);
int32_t LoadPng(Reader& file);

// Tries the three decoders in turn on a file in memory, as VM_Image_Load
// does once the file is read: the result bank or 0.
int32_t LoadImageFromMemory(const uint8_t* data, size_t size);

}  // namespace ovm::imageload
