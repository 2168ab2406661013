// Tile maps: a map record, its slot table and one level record and tile bank
// per level, all banks. Every bank is checked for its type and size before a
// field is read, so numbers the host has poked cannot reach outside a bank.
#include <cstdint>
#include <cstring>
#include <limits>

#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"

namespace ovm::maps {
namespace {

constexpr int16_t kMapType = 13;
constexpr int16_t kLevelType = 14;
constexpr int16_t kPlainType = 0;

// The data of bank n when it is of this type and holds at least size bytes.
uint8_t* TypedData(int32_t n, int16_t type, int64_t size) {
  const BankEntry* e = BankGet(n);
  return e && e->type == type && e->size >= size ? e->data : nullptr;
}

OV_MapRecord* MapOf(int32_t map) {
  return reinterpret_cast<OV_MapRecord*>(TypedData(map, kMapType, sizeof(OV_MapRecord)));
}

// The slot table of a map, holding lastLevel + 1 slots; null when either fails.
int32_t* SlotsOf(const OV_MapRecord& m) {
  if (m.lastLevel < 0) return nullptr;
  const int64_t bytes = (static_cast<int64_t>(m.lastLevel) + 1) * 4;
  return reinterpret_cast<int32_t*>(TypedData(m.slotTable, kPlainType, bytes));
}

OV_LevelRecord* LevelBank(int32_t n) {
  return reinterpret_cast<OV_LevelRecord*>(TypedData(n, kLevelType, sizeof(OV_LevelRecord)));
}

// Slot `level` of the map: the map, the range and the slot table checked.
int32_t* SlotOf(int32_t map, int32_t level) {
  const OV_MapRecord* m = MapOf(map);
  if (!m || level < 0 || level > m->lastLevel) return nullptr;
  int32_t* slots = SlotsOf(*m);
  return slots ? &slots[level] : nullptr;
}

// The existing level's record, or null.
OV_LevelRecord* LevelOf(int32_t map, int32_t level) {
  const int32_t* slot = SlotOf(map, level);
  return slot && *slot != 0 ? LevelBank(*slot) : nullptr;
}

// Frees the level named by slot (its tile bank when it is a plain bank other
// than the slot table) and clears the slot; a slot naming no level record
// is left as it is.
void FreeLevel(int32_t* slot, int32_t slotTable) {
  const int32_t n = *slot;
  const OV_LevelRecord* rec = LevelBank(n);
  if (!rec) return;
  const int32_t tiles = rec->tileBank;
  if (tiles != slotTable && TypedData(tiles, kPlainType, 0)) VM_Free(tiles);
  VM_Free(n);
  *slot = 0;
}

// (width + 1) * (height + 1) * 4, or -1 when negative or beyond int32.
int32_t TileBytes(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return -1;
  const int64_t bytes = (static_cast<int64_t>(width) + 1) * (static_cast<int64_t>(height) + 1) * 4;
  return bytes <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(bytes) : -1;
}

}  // namespace
}  // namespace ovm::maps

using namespace ovm::maps;

extern "C" {

OV_VM_API int32_t OV_MapCreate(int32_t /*ignored*/, int32_t lastLevel) {
  if (lastLevel < 0) return 0;
  const int64_t slotBytes = (static_cast<int64_t>(lastLevel) + 1) * 4;
  if (slotBytes > std::numeric_limits<int32_t>::max()) return 0;
  const int32_t map = VM_TypedAlloc(static_cast<int32_t>(sizeof(OV_MapRecord)), kMapType, 0);
  if (map <= 0) return map;
  const int32_t slots = VM_Alloc(static_cast<int32_t>(slotBytes));
  if (slots <= 0) {
    VM_Free(map);
    return slots;
  }
  OV_MapRecord* m = MapOf(map);
  m->lastLevel = lastLevel;
  m->slotTable = slots;
  return map;
}

OV_VM_API int32_t OV_MapDelete(int32_t map) {
  const OV_MapRecord* m = MapOf(map);
  if (!m) return 0;
  const int32_t slotTable = m->slotTable;
  if (int32_t* slots = SlotsOf(*m)) {
    const int32_t last = m->lastLevel;
    for (int64_t k = 0; k <= last; ++k) FreeLevel(&slots[k], slotTable);
    VM_Free(slotTable);
  }
  VM_Free(map);
  return 1;
}

OV_VM_API int32_t OV_MapDeleteLevel(int32_t map, int32_t level) {
  if (int32_t* slot = SlotOf(map, level)) FreeLevel(slot, MapOf(map)->slotTable);
  return 0;
}

OV_VM_API int32_t OV_MapCreateLevel(int32_t map, int32_t level, int32_t width, int32_t height,
                                    int32_t deleteOnly) {
  if (!SlotOf(map, level)) return 0;
  OV_MapDeleteLevel(map, level);
  if (deleteOnly != 0) return 0;
  const int32_t tileBytes = TileBytes(width, height);
  if (tileBytes < 0) return 0;
  const int32_t rec = VM_TypedAlloc(static_cast<int32_t>(sizeof(OV_LevelRecord)), kLevelType, 0);
  if (rec <= 0) return 0;
  const int32_t tiles = VM_Alloc(tileBytes);
  if (tiles <= 0) {
    VM_Free(rec);
    return 0;
  }
  OV_LevelRecord* l = LevelBank(rec);
  l->created = 1;
  l->width = width;
  l->height = height;
  l->tileBank = tiles;
  // Allocation never moves bank data, but the checks are made again anyway:
  // the slot is found afresh after the two allocations.
  if (int32_t* slot = SlotOf(map, level)) *slot = rec;
  return 0;
}

OV_VM_API OV_LevelRecord* OV_MapGetLevelPtr(int32_t map, int32_t level) {
  return LevelOf(map, level);
}

OV_VM_API int32_t OV_MapGetLevels(int32_t map) {
  const OV_MapRecord* m = MapOf(map);
  return m ? m->lastLevel : 0;
}

OV_VM_API int32_t OV_MapGetLevelWidth(int32_t map, int32_t level) {
  const OV_LevelRecord* l = LevelOf(map, level);
  return l ? l->width : 0;
}

OV_VM_API int32_t OV_MapGetLevelHeight(int32_t map, int32_t level) {
  const OV_LevelRecord* l = LevelOf(map, level);
  return l ? l->height : 0;
}

}  // extern "C"
