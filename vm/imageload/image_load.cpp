// The record of the last load, the decoders' banks, and the order in which
// the decoders are tried.
#include "vm/imageload/image_load.h"

#include "orvane/ov_vm.h"
#include "vm/imageload/checksums.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/png_filters.h"
#include "vm/memory/banks.h"

namespace ovm::imageload {

LastLoadRecord g_lastLoad = {};
const char* g_loadFailure = nullptr;

OwnedBank::~OwnedBank() { Free(); }

bool OwnedBank::Alloc(uint64_t bytes) {
  Free();
  return bytes <= kMaxBankBytes && Take(VM_Alloc(static_cast<int32_t>(bytes)));
}

bool OwnedBank::AllocForOverwrite(uint64_t bytes) {
  Free();
  return bytes <= kMaxBankBytes && Take(AllocBankForOverwrite(static_cast<int32_t>(bytes)));
}

bool OwnedBank::Take(int32_t bank) {
  if (bank <= 0) return false;
  bank_ = bank;
  data_ = static_cast<uint8_t*>(VM_BankPtr(bank));
  return true;
}

int32_t OwnedBank::Release() {
  const int32_t bank = bank_;
  bank_ = 0;
  data_ = nullptr;
  return bank;
}

void OwnedBank::Free() {
  if (bank_ > 0) VM_Free(bank_);
  bank_ = 0;
  data_ = nullptr;
}

int32_t LoadImageFromMemory(const uint8_t* data, size_t size) {
  g_lastLoad = {};
  g_loadFailure = nullptr;
  Reader file(data, size);
  // Each decoder starts at the beginning of the file; the first that
  // accepts it gives the result.
  using Decoder = int32_t (*)(Reader&);
  static constexpr Decoder kDecoders[] = {LoadBmp, LoadTga, LoadPng};
  for (Decoder decode : kDecoders) {
    file.Seek(0);
    if (const int32_t bank = decode(file); bank > 0) {
      g_loadFailure = nullptr;
      return bank;
    }
  }
  return 0;
}

}  // namespace ovm::imageload

// The file is read whole, with one read, into a scratch bank; the decoders
// then work on it in memory.
extern "C" OV_VM_API int32_t VM_Image_Load(int32_t name) {
  using namespace ovm::imageload;
  g_lastLoad = {};
  g_loadFailure = nullptr;
  if (!VM_FileExist(name)) return Fail("no such file");
  const int32_t size = VM_FileSize(name);
  void* file = VM_FileRead(name);
  if (!file) return Fail("file cannot be opened");
  OwnedBank data;
  // Only the bytes the read gives are looked at.
  const bool ok = size >= 0 && data.AllocForOverwrite(static_cast<uint64_t>(size));
  const int32_t got = ok ? VM_FileReadMem(file, 0, data.Data(), size) : 0;
  VM_FileClose(file);
  if (!ok) return Fail("file too large");
  return LoadImageFromMemory(data.Data(), static_cast<size_t>(got > 0 ? got : 0));
}

extern "C" OV_VM_API int32_t VM_Image_QueryLastLoad(int32_t what) {
  const auto& r = ovm::imageload::g_lastLoad;
  switch (what) {
    case 0:
      return r.width;
    case 1:
      return r.height;
    case 2:
      return r.depth;
    case 3:
      return r.paletteSize;
    default:
      return 0;
  }
}
