// The bank table: numbering, growth, reference counts, release, swaps and
// the queries, including every call on a manager that is not open.
#include <set>

#include "tests/vm_memory/bank_fixture.h"

namespace {

// A released number goes to the front of the free chain, so reuse is last in, first out. Number 0
// is never a bank, which is why numbering starts at 1.
TEST_F(BankTest, FreshManagerHandsOutNumbersFromOneAndReusesTheLastReleased) {
  EXPECT_EQ(VM_MMCacheSize(), kTableSize);
  EXPECT_EQ(VM_BankExist(0), 0);
  EXPECT_EQ(VM_Alloc(16), 1);
  EXPECT_EQ(VM_Alloc(16), 2);
  EXPECT_EQ(VM_Alloc(16), 3);
  EXPECT_EQ(VM_UsedBankQuantity(), 3);
  VM_Free(1);
  VM_Free(3);
  EXPECT_EQ(VM_UsedBankQuantity(), 1);
  // Releasing 1 and then 3 leaves the free chain as 3, 1, 4 and so on, and the next three
  // allocations follow that order.
  EXPECT_EQ(VM_Alloc(4), 3);
  EXPECT_EQ(VM_Alloc(4), 1);
  EXPECT_EQ(VM_Alloc(4), 4);
}

TEST_F(BankTest, NewBankIsZeroedAndDescribedByItsEntry) {
  const int32_t b = VM_TypedAlloc(33, 9, 4);
  ASSERT_GT(b, 0);
  EXPECT_EQ(VM_BankExist(b), 1);
  EXPECT_EQ(VM_BankSize(b), 33);
  EXPECT_EQ(VM_BankType(b), 9);
  EXPECT_EQ(VM_BankStructure(b), 4);
  EXPECT_EQ(VM_BankRef(b), 0);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(33, 0));
  // An empty bank still holds data.
  const int32_t e = VM_Alloc(0);
  EXPECT_EQ(VM_BankExist(e), 1);
  EXPECT_NE(VM_BankPtr(e), nullptr);
  EXPECT_EQ(VM_BankSize(e), 0);
  // Size 0 is a valid bank, while a negative size gives -1 and no bank.
  EXPECT_EQ(VM_Alloc(-1), -1);
}

TEST_F(BankTest, TypeAndStructureKeepTheirLow16BitsSignExtended) {
  struct Case {
    int32_t given, read;
  } cases[] = {{65535, -1},       {32768, -32768}, {32767, 32767},
               {0x12345, 0x2345}, {-1, -1},        {-70000, -4464}};
  // Only 16 bits are kept, read back as signed: 65535 is 0xFFFF and reads -1, 0x12345 loses its
  // leading 1, and -70000 + 65536 gives -4464.
  for (const Case& c : cases) {
    const int32_t b = VM_TypedAlloc(1, c.given, c.given);
    EXPECT_EQ(VM_BankType(b), c.read) << c.given;
    EXPECT_EQ(VM_BankStructure(b), c.read) << c.given;
    VM_Free(b);
  }
}

TEST_F(BankTest, RunningOutOfNumbersGrowsTheTableKeepingEveryBank) {
  std::vector<int32_t> banks;
  std::vector<void*> where;
  // Nine banks fill a table of ten, because entry 0 is never handed out.
  for (int32_t k = 1; k < kTableSize; ++k) {
    // Size, first byte, type and structure all depend on k, so an entry mixed up with another
    // during growth would show in the checks below.
    banks.push_back(Pattern(k * 3, k, k, -k));
    where.push_back(VM_BankPtr(banks.back()));
  }
  VM_Free(4);  // a hole: used before the table grows
  EXPECT_EQ(VM_Alloc(1), 4);
  EXPECT_EQ(VM_MMCacheSize(), kTableSize);

  // No free number is left, so the table grows by 10000 entries and the first new number is the
  // old table size, 10.
  EXPECT_EQ(VM_Alloc(5), kTableSize);
  EXPECT_EQ(VM_MMCacheSize(), kTableSize + 10000);
  EXPECT_EQ(VM_Alloc(5), kTableSize + 1);
  for (int32_t k = 1; k < kTableSize; ++k) {
    // Number 4 now names the 1-byte bank allocated after the release, so its recorded address and
    // pattern no longer apply.
    if (k == 4) continue;
    SCOPED_TRACE(k);
    // Growth may move the table but not the data blocks: pointers taken earlier must stay valid.
    EXPECT_EQ(VM_BankPtr(k), where[size_t(k - 1)]);
    EXPECT_EQ(VM_BankSize(k), k * 3);
    EXPECT_EQ(VM_BankType(k), k);
    EXPECT_EQ(VM_BankStructure(k), -k);
    // Byte 2 is the last byte of the smallest bank, k = 1 with 3 bytes, so the offset exists in
    // each bank checked.
    EXPECT_EQ(VM_PeekByte(k, 2), (k + 2) & 0xFF);
  }
  // After growth the free numbers run in ascending order again.
  VM_Free(2);
  EXPECT_EQ(VM_Alloc(1), 2);
  EXPECT_EQ(VM_UsedBankQuantity(), kTableSize + 1);
}

TEST_F(BankTest, ManyAllocationsNeverRepeatALiveNumber) {
  std::set<int32_t> live;
  for (int i = 0; i < 25000; ++i) {
    const int32_t b = VM_Alloc(1);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(live.insert(b).second) << b;
  }
  // A table of n entries serves n - 1 banks. 20010 entries serve 20009, too few for 25000, so a
  // third growth to 30010 is needed.
  EXPECT_EQ(VM_MMCacheSize(), kTableSize + 3 * 10000);
  EXPECT_EQ(VM_UsedBankQuantity(), 25000);
}

TEST_F(BankTest, FreeDropsOneHolderAndReleasesAtZeroOrBelow) {
  // Holders added with VM_IncBankRef, then the VM_Free calls that it takes.
  struct Case {
    // A new bank has count 0, and VM_Free lowers the count by one, then releases the bank if the
    // result is 0 or less. Counts 0 and 1 therefore both go on the first call. With 2 incs the
    // first call leaves 1 and the second releases. With 3 decs the count goes from -3 to -4 and
    // the bank is released at once.
    int incs, decs, freesToGo;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {3, 2, 1}, {0, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "incs " << c.incs << " decs " << c.decs);
    const int32_t b = VM_Alloc(8);
    for (int i = 0; i < c.incs; ++i) VM_IncBankRef(b);
    for (int i = 0; i < c.decs; ++i) VM_DecBankRef(b);
    EXPECT_EQ(VM_BankRef(b), c.incs - c.decs);
    EXPECT_EQ(VM_BankExist(b), 1);  // lowering the count never frees
    // Runs one call fewer than the release takes, so the bank must survive each of these.
    for (int f = 1; f < c.freesToGo; ++f) {
      VM_Free(b);
      ASSERT_EQ(VM_BankExist(b), 1);
      EXPECT_EQ(VM_BankRef(b), c.incs - c.decs - f);
    }
    VM_Free(b);
    EXPECT_EQ(VM_BankExist(b), 0);
    EXPECT_EQ(VM_BankSize(b), 0);
    EXPECT_EQ(VM_BankType(b), 0);
    EXPECT_EQ(VM_BankRef(b), 0);
    EXPECT_EQ(VM_Alloc(1), b);  // its number is free again
    VM_Free(b);
  }
}

TEST_F(BankTest, FreeAllBanksMakesOneCallPerBank) {
  const int32_t counts[] = {0, 1, 2, 3};
  std::vector<int32_t> banks;
  for (int32_t c : counts) {
    banks.push_back(VM_Alloc(4));
    for (int32_t i = 0; i < c; ++i) VM_IncBankRef(banks.back());
  }
  // The result is the number of table entries, unused ones included, not the number of banks
  // released.
  EXPECT_EQ(VM_FreeALLBanks(), kTableSize);
  for (size_t i = 0; i < banks.size(); ++i) {
    // One call takes counts 0 and 1 to -1 and 0, which releases those banks, and leaves counts 2
    // and 3 at 1 and 2.
    EXPECT_EQ(VM_BankExist(banks[i]), counts[i] >= 2 ? 1 : 0) << i;
    if (counts[i] >= 2) {
      EXPECT_EQ(VM_BankRef(banks[i]), counts[i] - 1);
    }
  }
  EXPECT_EQ(VM_UsedBankQuantity(), 2);
}

TEST_F(BankTest, FreeFromPtrFreesTheEntriesHoldingThatBlock) {
  const int32_t a = VM_Alloc(4);
  const int32_t b = VM_Alloc(4);
  EXPECT_EQ(VM_FreeFromPtr(VM_BankPtr(a)), 1);
  EXPECT_EQ(VM_BankExist(a), 0);
  EXPECT_EQ(VM_BankExist(b), 1);
  // Unused entries hold no block: null matches nothing, nor does a stranger.
  int local = 0;
  EXPECT_EQ(VM_FreeFromPtr(nullptr), 0);
  EXPECT_EQ(VM_FreeFromPtr(&local), 0);
  EXPECT_EQ(VM_UsedBankQuantity(), 1);
}

TEST_F(BankTest, ResizeKeepsThePrefixZeroesTheRestAndLeavesSpareBytes) {
  struct Case {
    int32_t from, to;
  } cases[] = {{10, 40}, {40, 10}, {10, 0}, {0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    const int32_t b = Pattern(c.from, 100, 3, 5);
    const std::vector<uint8_t> old = Bytes(b);
    VM_Resize(b, c.to);
    // Must stop the test on a mismatch, since the loop below reads up to c.to + 8 bytes on the
    // strength of this size.
    ASSERT_EQ(VM_BankSize(b), c.to);
    EXPECT_EQ(VM_BankType(b), 3);
    EXPECT_EQ(VM_BankStructure(b), 5);
    const auto* p = static_cast<const uint8_t*>(VM_BankPtr(b));
    // Shrinking must clear old data too: for 40 -> 10, bytes 10 to 17 held 110 to 117 and now have
    // to read 0 as spare bytes.
    for (int32_t i = 0; i < c.to + 8; ++i) {  // 8 spare bytes past the size, all 0
      EXPECT_EQ(p[i], i < c.from && i < c.to ? old[size_t(i)] : 0) << "byte " << i;
    }
    VM_Free(b);
  }
}

TEST_F(BankTest, ResizeToTheSameOrANegativeSizeChangesNothing) {
  const int32_t b = Pattern(12, 1);
  void* where = VM_BankPtr(b);
  VM_Resize(b, 12);
  VM_Resize(b, -1);
  // An unchanged address shows that neither call replaced the block.
  EXPECT_EQ(VM_BankPtr(b), where);
  EXPECT_EQ(VM_BankSize(b), 12);
}

TEST_F(BankTest, SwapExchangesContentsButNotCounts) {
  const int32_t a = Pattern(8, 1, 1, 2);
  const int32_t b = Pattern(20, 50, 9, -3);
  // Gives the two banks different counts, 1 and 0, so a swap that moved the counts with the data
  // would be noticed. A count belongs to the number and its holders, not to the block.
  VM_IncBankRef(a);
  void* pa = VM_BankPtr(a);
  void* pb = VM_BankPtr(b);
  VM_SwapBankPtrs(a, b);
  EXPECT_EQ(VM_BankPtr(a), pb);
  EXPECT_EQ(VM_BankPtr(b), pa);
  EXPECT_EQ(VM_BankSize(a), 20);
  EXPECT_EQ(VM_BankSize(b), 8);
  EXPECT_EQ(VM_BankType(a), 9);
  EXPECT_EQ(VM_BankStructure(a), -3);
  EXPECT_EQ(VM_BankType(b), 1);
  EXPECT_EQ(VM_BankStructure(b), 2);
  EXPECT_EQ(VM_BankRef(a), 1);
  EXPECT_EQ(VM_BankRef(b), 0);
  EXPECT_EQ(VM_PeekByte(a, 0), 50);
  // Out-of-range numbers swap nothing.
  for (int32_t other : {-1, kTableSize, INT32_MAX}) VM_SwapBankPtrs(a, other);
  EXPECT_EQ(VM_BankPtr(a), pb);
}

TEST_F(BankTest, SwapIntoAnUnusedNumberMovesTheNumberOutOfTheFreeChain) {
  const int32_t a = Pattern(8, 7);  // 1
  const int32_t b = VM_Alloc(8);    // 2
  VM_SwapBankPtrs(a, 5);            // bank 1's data now lives at number 5
  EXPECT_EQ(VM_BankExist(a), 0);
  EXPECT_EQ(VM_PeekByte(5, 1), 8);
  std::set<int32_t> handed;
  // Numbers 2 and 5 are live and 0 is never handed out, so exactly 7 of the 10 remain. Drawing 7
  // empties the free chain without growth, and a 5 still linked there would have to come up.
  for (int i = 0; i < kTableSize - 3; ++i) handed.insert(VM_Alloc(1));
  EXPECT_EQ(handed.count(5), 0u);
  EXPECT_EQ(handed.count(a), 1u);  // the emptied number is handed out again
  // The pattern byte 7 + 1 is still there, so no allocation took over the block moved to number 5.
  EXPECT_EQ(VM_PeekByte(5, 1), 8);
  EXPECT_EQ(VM_BankExist(b), 1);
}

TEST_F(BankTest, InvalidNumbersAnswerZero) {
  const int32_t live = VM_Alloc(4);
  VM_Free(VM_Alloc(4));  // a released number
  // Covers both ends of the range, the number just released (live + 1), one never used (7) and the
  // first numbers past the table.
  for (int32_t n : {-1, 0, live + 1, 7, kTableSize, kTableSize + 1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(VM_BankExist(n), 0);
    EXPECT_EQ(VM_BankPtr(n), nullptr);
    EXPECT_EQ(VM_BankSize(n), 0);
    EXPECT_EQ(VM_BankType(n), 0);
    EXPECT_EQ(VM_BankStructure(n), 0);
    EXPECT_EQ(VM_BankRef(n), 0);
    // Changing calls on a number without a bank must not bring one into being, which the size
    // below and the final count of 1 confirm.
    VM_IncBankRef(n);
    VM_Free(n);
    VM_Resize(n, 10);
    EXPECT_EQ(VM_BankSize(n), 0);
  }
  EXPECT_EQ(VM_UsedBankQuantity(), 1);
}

// Every call on a manager that is closed, or was never open, is harmless.
void ExpectClosedManager() {
  EXPECT_EQ(VM_MMCacheSize(), 0);
  EXPECT_EQ(VM_Alloc(4), -1);
  EXPECT_EQ(VM_TypedAlloc(4, 1, 1), -1);
  EXPECT_EQ(VM_UsedBankQuantity(), 0);
  EXPECT_EQ(VM_FreeALLBanks(), 0);
  int local = 0;
  EXPECT_EQ(VM_FreeFromPtr(&local), 0);
  // A closed manager gives -1 here, unlike an open one, where cloning bank 0 gives 0 and cloning
  // another invalid number gives a new empty bank.
  EXPECT_EQ(VM_CloneBank(1), -1);
  EXPECT_EQ(VM_CopyBankBytes(1, 0, 4, 2, 0), -1);
  for (int32_t n : {0, 1, 2}) {
    EXPECT_EQ(VM_BankExist(n), 0);
    EXPECT_EQ(VM_BankPtr(n), nullptr);
    EXPECT_EQ(VM_BankSize(n), 0);
    EXPECT_EQ(VM_PeekInt(n, 0), 0);
    EXPECT_EQ(VM_PeekFloat(n, 0), 0.0f);
    EXPECT_EQ(VM_PeekArrayInt(n, 0), 0);
    // These calls return nothing to compare, so the check is that they come back without crashing.
    VM_Free(n);
    VM_IncBankRef(n);
    VM_DecBankRef(n);
    VM_Resize(n, 8);
    VM_ClearBank(n, 1);
    VM_FillBank(n, 0, 8, 1);
    VM_PokeInt(n, 0, 1);
    VM_PokeBankRef(n, 0, 1);
    VM_PokeArrayInt(n, 0, 1);
    VM_SwapBankPtrs(n, 0);
  }
}

// Uses TEST rather than TEST_F because the fixture would open a manager before the body runs.
TEST(BankManagerClosed, EveryCallIsSafeBeforeOpenAndAfterClose) {
  {
    SCOPED_TRACE("never opened");
    ExpectClosedManager();
  }
  EXPECT_EQ(VM_OpenMemoryManager(4), 0);
  const int32_t b = VM_Alloc(4);
  EXPECT_EQ(b, 1);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  {
    SCOPED_TRACE("closed");
    ExpectClosedManager();
  }
  VM_CloseMemoryManager();  // closing twice is harmless
}

TEST(BankManagerClosed, OpeningAgainStartsAfresh) {
  ASSERT_EQ(VM_OpenMemoryManager(5), 0);
  for (int i = 0; i < 3; ++i) VM_Alloc(16);
  // Opens again with no close in between and three banks live. The new table must not carry over
  // their numbers or their count.
  ASSERT_EQ(VM_OpenMemoryManager(20), 0);
  EXPECT_EQ(VM_MMCacheSize(), 20);
  EXPECT_EQ(VM_UsedBankQuantity(), 0);
  EXPECT_EQ(VM_Alloc(1), 1);
  VM_FreeALLBanks();
  // A table size below 1 is taken as 1: the first allocation grows it.
  ASSERT_EQ(VM_OpenMemoryManager(0), 0);
  EXPECT_EQ(VM_MMCacheSize(), 1);
  // The single entry is number 0, which is never handed out, so the table first grows to 1 + 10000
  // and then gives number 1.
  EXPECT_EQ(VM_Alloc(1), 1);
  EXPECT_EQ(VM_MMCacheSize(), 10001);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
}

}  // namespace
