// Reading and writing the bytes of banks: fills, copies, clones, typed peeks
// and pokes and the integer-array accessors. Every access is checked against
// the bank's size, so no call reaches outside the bank it names.
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"

namespace ovm {
namespace {

// Byte offset of element 0 of an integer array: after the 26-word header.
constexpr int64_t kArrayHeaderBytes = 104;

// The address of `width` bytes at `offset` in a valid bank, or null when the
// bank is invalid or the bytes do not all lie inside it.
uint8_t* BankSpan(int32_t bank, int64_t offset, int64_t width) {
  const BankEntry* e = BankGet(bank);
  if (!e || offset < 0 || offset > e->size - width) return nullptr;
  return e->data + offset;
}

template <class T>
void PokeAt(int32_t bank, int64_t offset, T value) {
  if (uint8_t* p = BankSpan(bank, offset, sizeof(T))) std::memcpy(p, &value, sizeof(T));
}

template <class T>
T PeekAt(int32_t bank, int64_t offset) {
  T value{};
  if (const uint8_t* p = BankSpan(bank, offset, sizeof(T))) std::memcpy(&value, p, sizeof(T));
  return value;
}

int64_t ArrayOffset(int32_t index) { return kArrayHeaderBytes + 4 * static_cast<int64_t>(index); }

}  // namespace
}  // namespace ovm

using namespace ovm;

extern "C" {

OV_VM_API void VM_ClearBank(int32_t bank, int32_t value) {
  if (const BankEntry* e = BankGet(bank))
    std::memset(e->data, value & 0xFF, static_cast<size_t>(e->size));
}

OV_VM_API void VM_FillBank(int32_t bank, int32_t start, int32_t end, int32_t value) {
  const BankEntry* e = BankGet(bank);
  if (!e) return;
  int64_t lo = start < end ? start : end;
  int64_t hi = start < end ? end : start;
  if (lo < 0) lo = 0;
  if (hi > e->size) hi = e->size;
  if (lo < hi) std::memset(e->data + lo, value & 0xFF, static_cast<size_t>(hi - lo));
}

// Copies source bytes lo .. hi (hi excluded, clipped to the source) to
// dstOffset. A copy longer than the room left in the destination is clipped
// to that room; the result is the number of bytes copied, -1 when none can
// be placed. Overlapping ranges copy as memmove does.
OV_VM_API int32_t VM_CopyBankBytes(int32_t srcBank, int32_t start, int32_t end, int32_t dstBank,
                                   int32_t dstOffset) {
  const int32_t srcSize = BankSizeOf(srcBank);
  const int32_t dstSize = BankSizeOf(dstBank);
  int64_t lo = start < end ? start : end;
  int64_t hi = start < end ? end : start;
  if (lo > srcSize || hi < 0) return -1;
  if (hi > srcSize) hi = srcSize;
  int64_t at = dstOffset;
  if (lo < 0) {
    at -= lo;
    lo = 0;
  }
  if (at < 0 || at >= dstSize) return -1;
  int64_t count = hi - lo;
  if (count > dstSize - at) count = dstSize - at;
  if (count > 0)
    std::memmove(BankData(dstBank) + at, BankData(srcBank) + lo, static_cast<size_t>(count));
  return static_cast<int32_t>(count);
}

OV_VM_API int32_t VM_CloneBank(int32_t bank) {
  if (bank == 0) return 0;
  const int32_t size = BankSizeOf(bank);
  const int32_t copy = VM_Alloc(size);
  // The table may have moved while allocating: look both banks up again.
  if (copy > 0 && size > 0) std::memcpy(BankData(copy), BankData(bank), static_cast<size_t>(size));
  return copy;
}

OV_VM_API void VM_PokeByte(int32_t bank, int32_t offset, int32_t value) {
  PokeAt<uint8_t>(bank, offset, static_cast<uint8_t>(value));
}

OV_VM_API int32_t VM_PeekByte(int32_t bank, int32_t offset) {
  return PeekAt<uint8_t>(bank, offset);
}

OV_VM_API void VM_PokeWord(int32_t bank, int32_t offset, int32_t value) {
  PokeAt<uint16_t>(bank, offset, static_cast<uint16_t>(value));
}

OV_VM_API int32_t VM_PeekWord(int32_t bank, int32_t offset) {
  return PeekAt<uint16_t>(bank, offset);
}

OV_VM_API void VM_PokeInt(int32_t bank, int32_t offset, int32_t value) {
  PokeAt<int32_t>(bank, offset, value);
}

OV_VM_API int32_t VM_PeekInt(int32_t bank, int32_t offset) { return PeekAt<int32_t>(bank, offset); }

OV_VM_API void VM_PokeFloat(int32_t bank, int32_t offset, float value) {
  PokeAt<float>(bank, offset, value);
}

OV_VM_API float VM_PeekFloat(int32_t bank, int32_t offset) { return PeekAt<float>(bank, offset); }

OV_VM_API void VM_PokeBankRef(int32_t bank, int32_t offset, int32_t refBank) {
  if (!BankSpan(bank, offset, 4)) return;
  if (BankValid(refBank)) {
    PokeAt<int32_t>(bank, offset, refBank);
    VM_IncBankRef(refBank);
  } else {
    PokeAt<int32_t>(bank, offset, 0);
  }
}

OV_VM_API void VM_PokeArrayInt(int32_t bank, int32_t index, int32_t value) {
  PokeAt<int32_t>(bank, ArrayOffset(index), value);
}

OV_VM_API int32_t VM_PeekArrayInt(int32_t bank, int32_t index) {
  return PeekAt<int32_t>(bank, ArrayOffset(index));
}

}  // extern "C"
