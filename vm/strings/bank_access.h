// The one place where the string library reads the bank table.
#pragma once

#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"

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
  const BankEntry* e = BankGet(bank);
  if (!e) return false;
  out->type = e->type;
  out->structure = e->structure;
  out->data = e->data;
  out->size = e->size;
  return true;
}

}  // namespace ovm
