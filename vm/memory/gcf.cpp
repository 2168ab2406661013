// The core service table: OV_VM's bank, string and file services as one
// array of function addresses, for command libraries that are not linked
// against OV_VM.
#include <cstddef>
#include <iterator>

#include "orvane/ov_vm.h"
#include "vm/memory/gcf_slots.h"

namespace ovm {
namespace {

// Slot indices in list order, for the checks below.
#define OVM_GCF_INDEX(slot, name) slot,
constexpr int kSlotIndex[] = {OV_GCF_SLOTS(OVM_GCF_INDEX)};
#undef OVM_GCF_INDEX

constexpr bool SlotsAscendInsideTable() {
  for (size_t i = 0; i < std::size(kSlotIndex); ++i) {
    if (kSlotIndex[i] < 0 || kSlotIndex[i] >= GCF_TABLE_SLOTS) return false;
    if (i > 0 && kSlotIndex[i] <= kSlotIndex[i - 1]) return false;
  }
  return true;
}
static_assert(std::size(kSlotIndex) == GCF_FILLED_SLOTS, "the table publishes 99 services");
static_assert(SlotsAscendInsideTable(), "slots are distinct, in table order and inside it");
static_assert(sizeof(GCF_Function) == sizeof(void*), "a slot is as wide as an address");

GCF_Function g_table[GCF_TABLE_SLOTS];

}  // namespace
}  // namespace ovm

extern "C" OV_VM_API GCF_Function* GCF_INIT(void) {
#define OVM_GCF_STORE(slot, name) ovm::g_table[slot] = reinterpret_cast<GCF_Function>(&::name);
  OV_GCF_SLOTS(OVM_GCF_STORE)
#undef OVM_GCF_STORE
  return ovm::g_table;
}
