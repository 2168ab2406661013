// The core service table: OV_VM's bank, string and file services as one
// array of function addresses, for command libraries that are not linked
// against OV_VM.
#include "common/gcf_slots.h"
#include "orvane/ov_vm.h"

namespace ovm {
namespace {

// The list's checks (slots distinct, in order, inside the table) sit with
// the list in common/gcf_slots.h.
GCF_Function g_table[GCF_TABLE_SLOTS];

}  // namespace
}  // namespace ovm

extern "C" OV_VM_API GCF_Function* GCF_INIT(void) {
#define OVM_GCF_STORE(slot, name) ovm::g_table[slot] = reinterpret_cast<GCF_Function>(&::name);
  OV_GCF_SLOTS(OVM_GCF_STORE)
#undef OVM_GCF_STORE
  return ovm::g_table;
}
