// The bank table: its life, allocation and release with reference counts,
// and the queries. An index list mirrors the table: item k is used exactly
// when number k has been handed out (item 0 always, so 0 means no bank).
#include <cstdlib>
#include <cstring>
#include <utility>

#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"
#include "vm/memory/rasteriser_link.h"

namespace ovm {

BankTable g_banks;

namespace {

// Largest table: the index list's links must fit in int32 words.
constexpr int32_t kMaxBanks = INT32_MAX / 4 - 2;

// A zeroed data block for a bank of `size` bytes, with the spare bytes.
uint8_t* NewBlock(int32_t size) {
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) + kBankSpareBytes, 1));
}

// A data block whose first `size` bytes are left as they come; the spare
// bytes are zeroed all the same.
uint8_t* NewBlockForOverwrite(int32_t size) {
  auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + kBankSpareBytes));
  if (data) std::memset(data + size, 0, kBankSpareBytes);
  return data;
}

// Grows the table by kBankGrowth entries; the data blocks stay where they
// are. Called only when no number is free, so the new numbers join the
// list's free chain in ascending order. false (and nothing changed) when
// the memory is not there.
bool GrowTable() {
  const int32_t old = g_banks.count;
  if (old > kMaxBanks - kBankGrowth) return false;
  const int32_t count = old + kBankGrowth;
  auto* entries =
      static_cast<BankEntry*>(std::calloc(static_cast<size_t>(count), sizeof(BankEntry)));
  if (!entries) return false;
  int32_t* list = LinkList_Expand(g_banks.list, kBankGrowth);
  if (!list) {
    std::free(entries);
    return false;
  }
  std::memcpy(entries, g_banks.entries, sizeof(BankEntry) * static_cast<size_t>(old));
  std::free(g_banks.entries);
  g_banks.entries = entries;
  g_banks.list = list;
  g_banks.count = count;
  return true;
}

// Keeps the index list's status of number k in step with its entry.
void SyncItem(int32_t k) {
  if (k == 0) return;  // reserved whatever it holds
  const bool holds = g_banks.entries[k].data != nullptr;
  const bool used = LinkList_ItemStatus(g_banks.list, k) != 0;
  if (holds && !used) LinkList_AddItem(g_banks.list, k);
  if (!holds && used) LinkList_FreeItem(g_banks.list, k);
}

// Frees every data block and the table, leaving the manager closed.
void DropTable(bool freeData) {
  if (freeData) {
    for (int32_t k = 0; k < g_banks.count; ++k) std::free(g_banks.entries[k].data);
  }
  ReleaseRasteriserLibrary();
  LinkList_Delete(g_banks.list);
  std::free(g_banks.entries);
  g_banks = BankTable{};
}

// Hands out a bank number and gives it a block from `newBlock`.
int32_t AllocBank(int32_t size, int32_t type, int32_t structure, uint8_t* (*newBlock)(int32_t)) {
  if (!g_banks.entries || size < 0) return -1;
  int32_t bank = LinkList_GetFreeItem(g_banks.list);
  if (bank <= 0) {
    if (!GrowTable()) return -1;
    bank = LinkList_GetFreeItem(g_banks.list);
    if (bank <= 0) return -1;
  }
  uint8_t* data = newBlock(size);
  if (!data) return -1;  // the number was never marked used
  LinkList_AddItem(g_banks.list, bank);
  BankEntry& e = g_banks.entries[bank];
  e.type = static_cast<int16_t>(static_cast<uint16_t>(type));
  e.structure = static_cast<int16_t>(static_cast<uint16_t>(structure));
  e.refCount = 0;
  e.data = data;
  e.size = size;
  return bank;
}

}  // namespace

int32_t AllocBankForOverwrite(int32_t size) { return AllocBank(size, 0, 0, NewBlockForOverwrite); }

}  // namespace ovm

using namespace ovm;

extern "C" {

OV_VM_API int32_t VM_OpenMemoryManager(int32_t size) {
  // Opening again starts afresh: the old table and every bank in it go.
  if (g_banks.entries) DropTable(true);
  if (size < 1) size = 1;
  if (size > kMaxBanks) return 0;
  int32_t* list = LinkList_Create(size - 1);
  if (!list) return 0;
  auto* entries =
      static_cast<BankEntry*>(std::calloc(static_cast<size_t>(size), sizeof(BankEntry)));
  if (!entries) {
    LinkList_Delete(list);
    return 0;
  }
  g_banks.list = list;
  g_banks.entries = entries;
  g_banks.count = size;
  LinkList_AddItem(list, 0);
  // The string library's character tables are constant tables: nothing to build.
  return BindRasteriserLibrary();
}

OV_VM_API void VM_CloseMemoryManager(void) { DropTable(false); }

OV_VM_API int32_t VM_MMCacheSize(void) { return g_banks.count; }

OV_VM_API int32_t VM_TypedAlloc(int32_t size, int32_t type, int32_t structure) {
  return AllocBank(size, type, structure, NewBlock);
}

OV_VM_API int32_t VM_Alloc(int32_t size) { return VM_TypedAlloc(size, 0, 0); }

OV_VM_API void VM_Resize(int32_t bank, int32_t newSize) {
  BankEntry* e = BankGet(bank);
  if (!e || newSize < 0 || e->size == newSize) return;
  uint8_t* data = NewBlock(newSize);
  if (!data) return;
  std::memcpy(data, e->data, static_cast<size_t>(e->size < newSize ? e->size : newSize));
  std::free(e->data);
  e->data = data;
  e->size = newSize;
}

OV_VM_API void VM_Free(int32_t bank) {
  BankEntry* e = BankGet(bank);
  if (!e) return;
  if (--e->refCount > 0) return;
  std::free(e->data);
  *e = BankEntry{};
  SyncItem(bank);
}

OV_VM_API void VM_IncBankRef(int32_t bank) {
  if (BankEntry* e = BankGet(bank)) ++e->refCount;
}

OV_VM_API void VM_DecBankRef(int32_t bank) {
  if (BankEntry* e = BankGet(bank)) --e->refCount;
}

OV_VM_API int32_t VM_FreeALLBanks(void) {
  for (int32_t k = 0; k < g_banks.count; ++k) VM_Free(k);
  return g_banks.count;
}

OV_VM_API int32_t VM_FreeFromPtr(const void* pointer) {
  if (!pointer) return 0;  // entries not in use hold null: they never match
  int32_t matched = 0;
  for (int32_t k = 0; k < g_banks.count; ++k) {
    if (g_banks.entries[k].data == pointer) {
      ++matched;
      VM_Free(k);
    }
  }
  return matched;
}

OV_VM_API void VM_SwapBankPtrs(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= g_banks.count || b >= g_banks.count || a == b) return;
  // Everything but the holder counts changes places.
  BankEntry& x = g_banks.entries[a];
  BankEntry& y = g_banks.entries[b];
  std::swap(x, y);
  std::swap(x.refCount, y.refCount);
  // A number that now holds data must not be handed out, and one that no
  // longer does must be free to hand out.
  SyncItem(a);
  SyncItem(b);
}

OV_VM_API int32_t VM_BankExist(int32_t bank) { return BankValid(bank) ? 1 : 0; }

OV_VM_API void* VM_BankPtr(int32_t bank) { return BankData(bank); }

OV_VM_API int32_t VM_BankSize(int32_t bank) { return BankSizeOf(bank); }

OV_VM_API int32_t VM_BankType(int32_t bank) {
  const BankEntry* e = BankGet(bank);
  return e ? e->type : 0;
}

OV_VM_API int32_t VM_BankStructure(int32_t bank) {
  const BankEntry* e = BankGet(bank);
  return e ? e->structure : 0;
}

OV_VM_API int32_t VM_BankRef(int32_t bank) {
  const BankEntry* e = BankGet(bank);
  return e ? e->refCount : 0;
}

OV_VM_API int32_t VM_UsedBankQuantity(void) {
  int32_t used = 0;
  for (int32_t k = 0; k < g_banks.count; ++k) used += g_banks.entries[k].data != nullptr;
  return used;
}

}  // extern "C"
