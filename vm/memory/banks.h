// The bank table as the rest of OV_VM sees it: the entry record, the table
// itself and inline access that never dereferences a number not in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm {

// One entry of the bank table. data == nullptr means the entry is not in use,
// and such an entry is all zero (type 0 included): readers that test the type
// need no separate test of the data.
struct BankEntry {
  int16_t type;       // caller-defined kind (1..3 strings, 8 screen, 9 image, ...)
  int16_t structure;  // caller-defined sub-kind or layout number
  int32_t refCount;   // extra holders; the bank goes when VM_Free brings it to 0 or below
  uint8_t* data;      // the bank's bytes (size + kBankSpareBytes allocated, zeroed)
  int32_t size;       // the bank's size in bytes
};
static_assert(offsetof(BankEntry, type) == 0);
static_assert(offsetof(BankEntry, structure) == 2);
static_assert(offsetof(BankEntry, refCount) == 4);
static_assert(offsetof(BankEntry, data) == 8);
static_assert(offsetof(BankEntry, size) == 16);
static_assert(sizeof(BankEntry) == 24);

// Every bank block is allocated this many zero bytes longer than its size.
constexpr int32_t kBankSpareBytes = 8;

// Entries added to the table whenever the free numbers run out.
constexpr int32_t kBankGrowth = 10000;

// The manager's state. entries is null and count 0 while the manager is not
// open. The table moves when it grows: re-read entries after any allocation.
//
// The numbers free to hand out (every k >= 1 whose entry holds no data) form
// one doubly linked chain, in the order an index list keeps its free items:
// ascending when made, a released number in front, so the last released is
// the next handed out. links[k] holds k's previous and next number, -1 for
// none.
struct BankLinks {
  int32_t prev;
  int32_t next;
};
struct BankTable {
  BankEntry* entries = nullptr;
  int32_t count = 0;  // table size; valid numbers are 1 .. count - 1
  BankLinks* links = nullptr;
  int32_t freeHead = -1;  // first free number, -1 when none is left
  int32_t used = 0;       // entries that hold data
};
extern BankTable g_banks;

// True when bank names an entry that holds data.
inline bool BankValid(int32_t bank) {
  return bank >= 0 && bank < g_banks.count && g_banks.entries[bank].data != nullptr;
}

// The entry of a valid bank, or null.
inline BankEntry* BankGet(int32_t bank) {
  return BankValid(bank) ? &g_banks.entries[bank] : nullptr;
}

// Data and size of a bank; null and 0 for an invalid number.
inline uint8_t* BankData(int32_t bank) {
  return BankValid(bank) ? g_banks.entries[bank].data : nullptr;
}
inline int32_t BankSizeOf(int32_t bank) { return BankValid(bank) ? g_banks.entries[bank].size : 0; }

// A bank like VM_Alloc's whose `size` bytes are left unset (the spare bytes
// after them are still zero), for a caller that writes every byte of it at
// once, such as an image decoder. Returns the bank number, or -1.
int32_t AllocBankForOverwrite(int32_t size);

}  // namespace ovm
