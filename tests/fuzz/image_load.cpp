// Fuzz target: the whole image load on an arbitrary file, tried by the BMP,
// TGA and PNG decoders in turn. Only the result bank may survive.
#include <cstdint>
#include <cstdlib>

#include "orvane/ov_vm.h"
#include "vm/imageload/image_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = VM_OpenMemoryManager(16) >= 0;
  (void)opened;
  const int32_t before = VM_UsedBankQuantity();
  const int32_t bank = ovm::imageload::LoadImageFromMemory(data, size);
  if (bank > 0) {
    // The result holds exactly the rows the record describes.
    const int64_t bpp = VM_Image_QueryLastLoad(2) == 32 ? 4 : VM_Image_QueryLastLoad(2) == 24 ? 3 : 2;
    const int64_t expect = int64_t{VM_Image_QueryLastLoad(0)} * VM_Image_QueryLastLoad(1) * bpp;
    if (VM_BankSize(bank) != expect) std::abort();
    VM_Free(bank);
  }
  if (VM_UsedBankQuantity() != before) std::abort();  // a scratch bank leaked
  return 0;
}
