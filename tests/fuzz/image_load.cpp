// Fuzz target: the whole image load on an arbitrary file, tried by the BMP,
// TGA and PNG decoders in turn. Only the result bank may survive, and the
// plain forms of inflate, Adler-32 and the row filters must give the same
// result or the same failure as the wide ones.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/imageload/image_load.h"
#include "vm/memory/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = VM_OpenMemoryManager(16) >= 0;
  (void)opened;
  const int32_t before = VM_UsedBankQuantity();
  ovm::Cpu().disabled = 0;
  const int32_t bank = ovm::imageload::LoadImageFromMemory(data, size);
  const char* wideFailure = ovm::imageload::g_loadFailure;
  if (bank > 0) {
    // The result holds exactly the rows the record describes.
    const int64_t bpp = VM_Image_QueryLastLoad(2) == 32   ? 4
                        : VM_Image_QueryLastLoad(2) == 24 ? 3
                                                          : 2;
    const int64_t expect = int64_t{VM_Image_QueryLastLoad(0)} * VM_Image_QueryLastLoad(1) * bpp;
    if (VM_BankSize(bank) != expect) std::abort();
  }
  ovm::Cpu().disabled = ov_cpu::kAll;
  const int32_t plain = ovm::imageload::LoadImageFromMemory(data, size);
  ovm::Cpu().disabled = 0;
  if ((bank > 0) != (plain > 0)) std::abort();
  if (bank > 0) {
    if (VM_BankSize(bank) != VM_BankSize(plain) ||
        std::memcmp(VM_BankPtr(bank), VM_BankPtr(plain), static_cast<size_t>(VM_BankSize(bank))) !=
            0)
      std::abort();
    VM_Free(bank);
    VM_Free(plain);
  } else if (std::strcmp(wideFailure ? wideFailure : "",
                         ovm::imageload::g_loadFailure ? ovm::imageload::g_loadFailure : "") != 0) {
    std::abort();
  }
  if (VM_UsedBankQuantity() != before) std::abort();  // a scratch bank leaked
  return 0;
}
