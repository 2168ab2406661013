// Maps: the record, its slot table and levels in banks, and every operation
// on hostile contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "orvane/ov_vm.h"

namespace {

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VM_OpenMemoryManager(16);
    base_ = VM_UsedBankQuantity();
  }
  void TearDown() override {
    while (VM_UsedBankQuantity() > 0) VM_FreeALLBanks();
    VM_CloseMemoryManager();
  }

  static OV_MapRecord* Map(int32_t map) { return static_cast<OV_MapRecord*>(VM_BankPtr(map)); }
  static int32_t* Slots(int32_t map) {
    return static_cast<int32_t*>(VM_BankPtr(Map(map)->slotTable));
  }
  static std::vector<uint8_t> Bytes(int32_t bank) {
    const auto* p = static_cast<const uint8_t*>(VM_BankPtr(bank));
    return p ? std::vector<uint8_t>(p, p + VM_BankSize(bank)) : std::vector<uint8_t>{};
  }
  // Every bank's bytes, to show that a refused call changed nothing.
  static std::vector<std::vector<uint8_t>> Snapshot() {
    std::vector<std::vector<uint8_t>> all;
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) all.push_back(Bytes(n));
    return all;
  }
  int32_t Used() const { return VM_UsedBankQuantity() - base_; }
  int32_t base_ = 0;
};

TEST_F(MapTest, CreateMakesTheRecordAndAnEmptySlotTable) {
  const int32_t map = OV_MapCreate(12345, 3);
  ASSERT_GT(map, 0);
  EXPECT_EQ(VM_BankType(map), 13);
  EXPECT_EQ(VM_BankSize(map), 16);
  const OV_MapRecord* m = Map(map);
  EXPECT_EQ(m->reserved[0], 0);
  EXPECT_EQ(m->reserved[1], 0);
  EXPECT_EQ(m->lastLevel, 3);
  EXPECT_EQ(VM_BankType(m->slotTable), 0);
  EXPECT_EQ(Bytes(m->slotTable), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(OV_MapGetLevels(map), 3);
  for (int32_t level = 0; level <= 3; ++level) {
    EXPECT_EQ(OV_MapGetLevelWidth(map, level), 0);
    EXPECT_EQ(OV_MapGetLevelHeight(map, level), 0);
    EXPECT_EQ(OV_MapGetLevelPtr(map, level), nullptr);
  }
  EXPECT_EQ(Used(), 2);
}

TEST_F(MapTest, CreateRefusesBadLevelCountsWithoutAllocating) {
  for (int32_t last : {-1, -1000, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), 0x20000000}) {
    EXPECT_EQ(OV_MapCreate(0, last), 0) << last;
  }
  EXPECT_EQ(Used(), 0);
  const int32_t one = OV_MapCreate(0, 0);  // a single level, 0
  ASSERT_GT(one, 0);
  EXPECT_EQ(VM_BankSize(Map(one)->slotTable), 4);
}

TEST_F(MapTest, LevelsAreCreatedReplacedAndDeleted) {
  const int32_t map = OV_MapCreate(0, 3);
  EXPECT_EQ(OV_MapCreateLevel(map, 2, 10, 5, 0), 0);
  EXPECT_EQ(OV_MapGetLevelWidth(map, 2), 10);
  EXPECT_EQ(OV_MapGetLevelHeight(map, 2), 5);
  const OV_LevelRecord* l = OV_MapGetLevelPtr(map, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(static_cast<const void*>(l), VM_BankPtr(Slots(map)[2]));
  EXPECT_EQ(VM_BankType(Slots(map)[2]), 14);
  EXPECT_EQ(VM_BankSize(Slots(map)[2]), 28);
  EXPECT_EQ(l->created, 1);
  EXPECT_EQ(l->reserved4 | l->reserved16 | l->reserved24, 0);
  EXPECT_EQ(VM_BankType(l->tileBank), 0);
  EXPECT_EQ(Bytes(l->tileBank), std::vector<uint8_t>(11 * 6 * 4, 0));
  EXPECT_EQ(Used(), 4);

  // Beyond lastLevel or below 0: nothing.
  OV_MapCreateLevel(map, 4, 3, 3, 0);
  OV_MapCreateLevel(map, -1, 3, 3, 0);
  EXPECT_EQ(OV_MapGetLevelWidth(map, 4), 0);
  EXPECT_EQ(Used(), 4);

  // Re-creating replaces: the old tiles go, the count stays.
  VM_PokeInt(l->tileBank, 0, 77);
  OV_MapCreateLevel(map, 2, 0, 0, 0);
  EXPECT_EQ(OV_MapGetLevelWidth(map, 2), 0);
  l = OV_MapGetLevelPtr(map, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Bytes(l->tileBank), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(Used(), 4);

  // deleteOnly deletes and creates nothing; deleting again changes nothing.
  EXPECT_EQ(OV_MapCreateLevel(map, 2, 10, 5, 1), 0);
  EXPECT_EQ(OV_MapGetLevelPtr(map, 2), nullptr);
  EXPECT_EQ(Slots(map)[2], 0);
  EXPECT_EQ(Used(), 2);
  EXPECT_EQ(OV_MapDeleteLevel(map, 2), 0);
  EXPECT_EQ(Used(), 2);

  OV_MapCreateLevel(map, 0, 4, 4, 0);
  OV_MapCreateLevel(map, 3, 4, 4, 0);
  EXPECT_EQ(OV_MapDeleteLevel(map, 3), 0);
  EXPECT_EQ(OV_MapGetLevelPtr(map, 3), nullptr);
  EXPECT_NE(OV_MapGetLevelPtr(map, 0), nullptr);
  EXPECT_EQ(Used(), 4);
}

TEST_F(MapTest, TileSizesThatOverflowOrAreNegativeAreRefused) {
  const int32_t map = OV_MapCreate(0, 1);
  OV_MapCreateLevel(map, 1, 3, 3, 0);
  const int32_t oldRecord = Slots(map)[1];
  struct Case {
    int32_t width, height;
  };
  // 23171 * 23171 * 4 is just beyond 2^31 - 1.
  const Case cases[] = {{-1, 5},
                        {5, -1},
                        {-2, -2},
                        {-3, -100000},
                        {100000, 100000},
                        {std::numeric_limits<int32_t>::max(), 0},
                        {0, std::numeric_limits<int32_t>::max()},
                        {23170, 23170}};
  for (const Case& c : cases) {
    OV_MapCreateLevel(map, 0, c.width, c.height, 0);
    EXPECT_EQ(OV_MapGetLevelPtr(map, 0), nullptr) << c.width << " x " << c.height;
    EXPECT_EQ(Used(), 4) << c.width << " x " << c.height;
  }
  // A refused size still deleted the level it was to replace.
  OV_MapCreateLevel(map, 1, -5, 2, 0);
  EXPECT_EQ(OV_MapGetLevelPtr(map, 1), nullptr);
  EXPECT_EQ(VM_BankExist(oldRecord), 0);
  EXPECT_EQ(Used(), 2);
}

// Numbers and counts the host may have poked: nothing outside a bank is
// read or written, and no bank that is not the map's own is freed.
TEST_F(MapTest, HostileContentsAreRefusedAndChangeNothing) {
  const int32_t map = OV_MapCreate(0, 3);
  OV_MapCreateLevel(map, 1, 2, 2, 0);
  const int32_t plain = VM_Alloc(64);
  const int32_t other = VM_TypedAlloc(28, 14, 0);  // a level record of no map
  const int32_t small = VM_Alloc(8);               // two slots only
  const int32_t slots = Map(map)->slotTable;
  const std::vector<std::vector<uint8_t>> before = Snapshot();
  const int32_t used = Used();

  // Every operation on a (map, level) pair, none of which may write.
  auto everyOperation = [&](int32_t m, int32_t level, const char* what) {
    EXPECT_EQ(OV_MapGetLevelPtr(m, level), nullptr) << what;
    EXPECT_EQ(OV_MapGetLevelWidth(m, level), 0) << what;
    EXPECT_EQ(OV_MapGetLevelHeight(m, level), 0) << what;
    OV_MapDeleteLevel(m, level);
    OV_MapCreateLevel(m, level, 4, 4, 1);
  };
  // Not a map: a plain bank, a level, free or out-of-range numbers.
  for (int32_t m : {plain, other, 0, -1, 999, VM_MMCacheSize()}) {
    everyOperation(m, 0, "not a map");
    EXPECT_EQ(OV_MapGetLevels(m), 0);
    EXPECT_EQ(OV_MapDelete(m), 0);
  }
  EXPECT_EQ(Snapshot(), before);

  auto poked = [&](const char* what, auto poke, int32_t level) {
    OV_MapRecord saved = *Map(map);
    std::vector<int32_t> savedSlots(Slots(map), Slots(map) + 4);
    poke();
    const std::vector<std::vector<uint8_t>> state = Snapshot();
    everyOperation(map, level, what);
    OV_MapCreateLevel(map, level, 4, 4, 0);
    EXPECT_EQ(Snapshot(), state) << what;
    EXPECT_EQ(Used(), used) << what;
    *Map(map) = saved;
    std::memcpy(Slots(map), savedSlots.data(), 16);
  };
  poked(
      "lastLevel beyond the slot table", [&] { Map(map)->lastLevel = 1000; }, 500);
  poked(
      "negative lastLevel", [&] { Map(map)->lastLevel = -5; }, 0);
  poked(
      "slot table too small", [&] { Map(map)->slotTable = small; }, 3);
  poked(
      "slot table is a level", [&] { Map(map)->slotTable = other; }, 0);
  poked(
      "slot table is the map", [&] { Map(map)->slotTable = map; }, 0);
  poked(
      "slot table freed", [&] { Map(map)->slotTable = 999; }, 0);
  EXPECT_EQ(Snapshot(), before);

  // A slot naming a bank that is no level record: it reads as no level and
  // is not freed; a delete leaves it alone.
  for (int32_t n : {plain, map, slots, 999, -7}) {
    Slots(map)[2] = n;
    EXPECT_EQ(OV_MapGetLevelPtr(map, 2), nullptr);
    EXPECT_EQ(OV_MapGetLevelWidth(map, 2), 0);
    OV_MapDeleteLevel(map, 2);
    EXPECT_EQ(Slots(map)[2], n);
    EXPECT_EQ(Used(), used);
  }
  Slots(map)[2] = 0;
  EXPECT_EQ(Snapshot(), before);

  // A level whose tile bank names the map's own banks: deleting it frees the
  // record only.
  OV_LevelRecord* l = OV_MapGetLevelPtr(map, 1);
  const int32_t tiles = l->tileBank;
  for (int32_t n : {map, slots}) {
    OV_MapCreateLevel(map, 3, 1, 1, 0);
    OV_LevelRecord* l3 = OV_MapGetLevelPtr(map, 3);
    ASSERT_NE(l3, nullptr);
    const int32_t ownTiles = l3->tileBank;
    l3->tileBank = n;
    OV_MapDeleteLevel(map, 3);
    EXPECT_EQ(VM_BankExist(n), 1);
    EXPECT_EQ(OV_MapGetLevels(map), 3);
    VM_Free(ownTiles);
  }
  EXPECT_EQ(VM_BankExist(tiles), 1);
  EXPECT_EQ(Used(), used);
}

TEST_F(MapTest, DeleteReleasesTheWholeMapAndCyclesLeakNothing) {
  for (int cycle = 0; cycle < 50; ++cycle) {
    const int32_t map = OV_MapCreate(0, cycle % 7);
    ASSERT_GT(map, 0);
    for (int32_t level = 0; level <= cycle % 7; level += 2) {
      OV_MapCreateLevel(map, level, cycle, level, 0);
      OV_MapCreateLevel(map, level, level, cycle, 0);  // replaced once
    }
    const int32_t slots = Map(map)->slotTable;
    EXPECT_EQ(OV_MapDelete(map), 1);
    EXPECT_EQ(VM_BankExist(map), 0);
    EXPECT_EQ(VM_BankExist(slots), 0);
    EXPECT_EQ(Used(), 0) << "cycle " << cycle;
    EXPECT_EQ(OV_MapDelete(map), 0);
  }
  // A map whose slot table is gone still releases its record.
  const int32_t map = OV_MapCreate(0, 2);
  VM_Free(Map(map)->slotTable);
  EXPECT_EQ(OV_MapDelete(map), 1);
  EXPECT_EQ(Used(), 0);
}

}  // namespace
