// The one place where the string library reads the bank table.
#pragma once

#include <cstdint>

#include "orvane/ov_vm.h"

// The bank manager's services used here, until its declarations are public.
extern "C" {
OV_VM_API int32_t VM_TypedAlloc(int32_t size, int32_t type, int32_t structure);
OV_VM_API void VM_Free(int32_t bank);
OV_VM_API void VM_Resize(int32_t bank, int32_t newSize);
OV_VM_API void VM_SwapBankPtrs(int32_t a, int32_t b);
OV_VM_API int32_t VM_BankExist(int32_t bank);
OV_VM_API void* VM_BankPtr(int32_t bank);
OV_VM_API int32_t VM_BankSize(int32_t bank);
OV_VM_API int32_t VM_BankType(int32_t bank);
OV_VM_API int32_t VM_BankStructure(int32_t bank);
}

namespace ovm {

struct BankInfo {
  int32_t type = 0;
  int32_t structure = 0;
  uint8_t* data = nullptr;
  int32_t size = 0;
};

// Type, structure, data and size of a bank in use; false (and nothing read)
// for a number that holds no bank or a manager that is not open.
inline bool LookupBank(int32_t bank, BankInfo* out) {
  if (!VM_BankExist(bank)) return false;
  out->type = VM_BankType(bank);
  out->structure = VM_BankStructure(bank);
  out->data = static_cast<uint8_t*>(VM_BankPtr(bank));
  out->size = VM_BankSize(bank);
  return out->data != nullptr;
}

}  // namespace ovm
