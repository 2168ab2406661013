// Bank numbers and data blocks under long seeded runs: the numbers handed out
// against an index list driven the same way, and the bytes of every live
// bank against a model, over sizes on both sides of every block class.
#include <map>
#include <random>
#include <string>

#include "tests/vm_memory/bank_fixture.h"
#include "vm/memory/banks.h"

namespace {

// The sizes a run draws from: empty, each side of the small block classes'
// edges (a block is the size plus 8 spare bytes), and the large blocks beyond.
int32_t DrawSize(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return static_cast<int32_t>(rng() % 64);
    case 1:
      return static_cast<int32_t>(1000 + rng() % 40);  // 1016 is the last small block
    case 2:
      return static_cast<int32_t>(rng() % 4000);
    default:
      return static_cast<int32_t>(rng() % 70000);
  }
}

// The bytes a bank must hold: what the model says, then the spare bytes at 0.
void ExpectHolds(int32_t bank, const std::vector<uint8_t>& model) {
  ASSERT_EQ(VM_BankSize(bank), static_cast<int32_t>(model.size())) << "bank " << bank;
  const auto* p = static_cast<const uint8_t*>(VM_BankPtr(bank));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(std::equal(model.begin(), model.end(), p)) << "bank " << bank;
  for (int32_t i = 0; i < ovm::kBankSpareBytes; ++i)
    ASSERT_EQ(p[model.size() + static_cast<size_t>(i)], 0) << "spare byte " << i << " of " << bank;
}

// Every allocation takes the number an index list mirroring the table would
// give (its first free item), through releases, swaps that move data to a
// free number and back, and the table's growth; every bank keeps its bytes
// while others come and go, resize and swap.
TEST_F(BankTest, NumbersFollowAnIndexListAndBytesSurviveEveryChange) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int32_t* list = LinkList_Create(kTableSize - 1);
  LinkList_AddItem(list, 0);
  std::map<int32_t, std::vector<uint8_t>> live;
  // The list's mirror of number k after its entry changed.
  auto sync = [&](int32_t k) {
    if (k == 0) return;
    if (live.count(k))
      LinkList_AddItem(list, k);
    else
      LinkList_FreeItem(list, k);
  };
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const uint32_t op = rng() % 8;
    if (op < 3 || live.empty()) {
      const int32_t size = DrawSize(rng);
      const bool overwrite = op == 0;
      if (LinkList_GetFreeItem(list) < 0) list = LinkList_Expand(list, ovm::kBankGrowth);
      const int32_t expected = LinkList_GetFreeItem(list);
      const int32_t bank = overwrite ? ovm::AllocBankForOverwrite(size) : VM_Alloc(size);
      ASSERT_EQ(bank, expected);
      LinkList_AddItem(list, bank);
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      if (!overwrite) ExpectHolds(bank, bytes);  // zero-filled
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
      if (!bytes.empty()) std::memcpy(VM_BankPtr(bank), bytes.data(), bytes.size());
      live[bank] = std::move(bytes);
      continue;
    }
    auto it = std::next(live.begin(), static_cast<ptrdiff_t>(rng() % live.size()));
    const int32_t bank = it->first;
    ExpectHolds(bank, it->second);
    if (op < 5) {
      VM_Free(bank);
      live.erase(it);
      sync(bank);
    } else if (op < 7) {
      const int32_t size = DrawSize(rng);
      VM_Resize(bank, size);
      it->second.resize(static_cast<size_t>(size), 0);  // kept bytes, then zeros
      ExpectHolds(bank, it->second);
    } else {
      // With another live bank or with a free number (the data moves there).
      const int32_t other =
          static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(VM_MMCacheSize() - 1));
      VM_SwapBankPtrs(bank, other);
      std::vector<uint8_t> mine = std::move(it->second);
      live.erase(it);
      if (auto o = live.find(other); o != live.end()) {
        live[bank] = std::move(o->second);
        live.erase(o);
      }
      live[other] = std::move(mine);
      sync(bank);
      sync(other);
    }
    ASSERT_EQ(VM_UsedBankQuantity(), static_cast<int32_t>(live.size()));
  }
  for (const auto& [bank, bytes] : live) ExpectHolds(bank, bytes);
  LinkList_Delete(list);
}

}  // namespace
