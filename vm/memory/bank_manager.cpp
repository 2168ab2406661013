// The bank table: its life, allocation and release with reference counts,
// and the queries. A chain of the free numbers mirrors the table: number k
// is on it exactly when it has not been handed out (0 never is, so 0 means
// no bank).
#include <cstdlib>
#include <cstring>
#include <utility>

#include "orvane/ov_vm.h"
#include "vm/memory/bank_blocks.h"
#include "vm/memory/banks.h"
#include "vm/memory/rasteriser_link.h"

namespace ovm {

BankTable g_banks;

namespace {

// Largest table: the same bound as an index list's, whose links must fit in
// int32 words.
constexpr int32_t kMaxBanks = INT32_MAX / 4 - 2;

// Chains numbers first .. last free in ascending order, in front of nothing.
void ChainFree(BankLinks* links, int32_t first, int32_t last) {
  for (int32_t k = first; k <= last; ++k)
    links[k] = {k > first ? k - 1 : -1, k < last ? k + 1 : -1};
}

// Takes number k off the free chain.
void Unchain(int32_t k) {
  BankLinks* links = g_banks.links;
  const BankLinks l = links[k];
  if (l.prev >= 0) links[l.prev].next = l.next;
  if (l.next >= 0) links[l.next].prev = l.prev;
  if (g_banks.freeHead == k) g_banks.freeHead = l.next;
  links[k] = {-1, -1};  // off the chain: neither first nor after another
}

// Puts number k at the front of the free chain.
void Rechain(int32_t k) {
  BankLinks* links = g_banks.links;
  const int32_t first = g_banks.freeHead;
  links[k] = {-1, first};
  if (first >= 0) links[first].prev = k;
  g_banks.freeHead = k;
}

// A zeroed table of `count` entries with their links; false when the memory
// is not there.
bool NewTable(int32_t count, BankEntry** entries, BankLinks** links) {
  *entries = static_cast<BankEntry*>(std::calloc(static_cast<size_t>(count), sizeof(BankEntry)));
  *links = static_cast<BankLinks*>(std::malloc(static_cast<size_t>(count) * sizeof(BankLinks)));
  if (*entries && *links) return true;
  std::free(*entries);
  std::free(*links);
  return false;
}

// Grows the table by kBankGrowth entries; the data blocks stay where they
// are. Called only when no number is free, so the new numbers make the
// whole free chain, in ascending order. false (and nothing changed) when
// the memory is not there.
bool GrowTable() {
  const int32_t old = g_banks.count;
  if (old > kMaxBanks - kBankGrowth) return false;
  const int32_t count = old + kBankGrowth;
  BankEntry* entries;
  BankLinks* links;
  if (!NewTable(count, &entries, &links)) return false;
  std::memcpy(entries, g_banks.entries, sizeof(BankEntry) * static_cast<size_t>(old));
  std::memcpy(links, g_banks.links, sizeof(BankLinks) * static_cast<size_t>(old));
  ChainFree(links, old, count - 1);
  std::free(g_banks.entries);
  std::free(g_banks.links);
  g_banks.entries = entries;
  g_banks.links = links;
  g_banks.count = count;
  g_banks.freeHead = old;
  return true;
}

// Keeps number k's place on the free chain in step with its entry.
void SyncItem(int32_t k) {
  if (k == 0) return;  // reserved whatever it holds
  const bool holds = g_banks.entries[k].data != nullptr;
  const bool chained = g_banks.freeHead == k || g_banks.links[k].prev >= 0;
  if (holds && chained) Unchain(k);
  if (!holds && !chained) Rechain(k);
}

// Frees the table (and every data block, when asked), leaving the manager
// closed.
void DropTable(bool freeData) {
  if (freeData) {
    for (int32_t k = 0; k < g_banks.count; ++k)
      BlockFree(g_banks.entries[k].data, g_banks.entries[k].size);
  }
  ReleaseRasteriserLibrary();
  std::free(g_banks.entries);
  std::free(g_banks.links);
  g_banks = BankTable{};
  BlockReleaseIdle();
}

// Hands out a bank number and gives it a block, zeroed or not.
int32_t AllocBank(int32_t size, int32_t type, int32_t structure, bool zeroed) {
  if (!g_banks.entries || size < 0) return -1;
  if (g_banks.freeHead < 0 && !GrowTable()) return -1;
  uint8_t* data = BlockAlloc(size, zeroed);
  if (!data) return -1;  // the number was never taken
  const int32_t bank = g_banks.freeHead;
  Unchain(bank);
  ++g_banks.used;
  BankEntry& e = g_banks.entries[bank];
  e.type = static_cast<int16_t>(static_cast<uint16_t>(type));
  e.structure = static_cast<int16_t>(static_cast<uint16_t>(structure));
  e.refCount = 0;
  e.data = data;
  e.size = size;
  return bank;
}

}  // namespace

int32_t AllocBankForOverwrite(int32_t size) { return AllocBank(size, 0, 0, false); }

}  // namespace ovm

using namespace ovm;

extern "C" {

OV_VM_API int32_t VM_OpenMemoryManager(int32_t size) {
  // Opening again starts afresh: the old table and every bank in it go.
  if (g_banks.entries) DropTable(true);
  if (size < 1) size = 1;
  if (size > kMaxBanks) return 0;
  BankEntry* entries;
  BankLinks* links;
  if (!NewTable(size, &entries, &links)) return 0;
  g_banks.entries = entries;
  g_banks.links = links;
  g_banks.count = size;
  // Number 0 is reserved: the free chain starts at 1.
  links[0] = {-1, -1};
  ChainFree(links, 1, size - 1);
  g_banks.freeHead = size > 1 ? 1 : -1;
  // The string library's character tables are constant tables: nothing to build.
  return BindRasteriserLibrary();
}

OV_VM_API void VM_CloseMemoryManager(void) { DropTable(false); }

OV_VM_API int32_t VM_MMCacheSize(void) { return g_banks.count; }

OV_VM_API int32_t VM_TypedAlloc(int32_t size, int32_t type, int32_t structure) {
  return AllocBank(size, type, structure, true);
}

OV_VM_API int32_t VM_Alloc(int32_t size) { return VM_TypedAlloc(size, 0, 0); }

OV_VM_API void VM_Resize(int32_t bank, int32_t newSize) {
  BankEntry* e = BankGet(bank);
  if (!e || newSize < 0 || e->size == newSize) return;
  uint8_t* data = BlockResize(e->data, e->size, newSize);
  if (!data) return;
  e->data = data;
  e->size = newSize;
}

OV_VM_API void VM_Free(int32_t bank) {
  BankEntry* e = BankGet(bank);
  if (!e) return;
  if (--e->refCount > 0) return;
  BlockFree(e->data, e->size);
  *e = BankEntry{};
  --g_banks.used;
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

OV_VM_API int32_t VM_UsedBankQuantity(void) { return g_banks.used; }

}  // extern "C"
