// String views, destination growth and the library's scratch banks.
#include "vm/strings/str_bank.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"

namespace ovm {

// Reads banks as strings, makes room in destinations and manages the library's reusable banks. A
// write gets its character pointer from StrReserve, copies the bytes there and ends with
// VM_StrRefreshLen, which is given the new length. When the destination is also a source,
// StrResult collects the output in a private buffer until Finish. Growing a bank can move its
// data, so views and entries are looked up again after a resize.
StrView ViewOtherBank(const BankEntry& b) {
  StrView v;
  v.bankSize = b.size;
  v.cap = b.size;
  switch (b.type) {
    case kStrCounted:
    case kStrCounted2:
      // Too small for the length word and the 0.
      v.type = b.type;
      // The type is kept while chars stays null, so StrReserve can still tell this bank from a
      // non-string and grow it.
      v.cap = 0;
      return v;
    case kStrTerminated: {
      v.type = b.type;
      v.data = b.data;
      v.chars = b.data;
      const void* end = b.size > 0 ? std::memchr(b.data, 0, static_cast<size_t>(b.size)) : nullptr;
      // With no 0 byte the whole bank counts as text: 8 such bytes give len 8, equal to cap.
      v.len = end ? static_cast<int32_t>(static_cast<const uint8_t*>(end) - b.data) : b.size;
      return v;
    }
    default:
      return v;
  }
}

StrView ViewText(int32_t bank) {
  StrView v = ViewStr(bank);
  return (v.IsStr() && v.len > 0) ? v : StrView{};
}

uint8_t* StrReserve(int32_t dest, int64_t needed, int64_t growTo) {
  if (needed > kMaxStrLen) return nullptr;
  StrView v = ViewStr(dest);
  if (v.type == kStrNone) return nullptr;
  if (v.IsStr() && v.cap >= needed) return v.chars;
  // The limit test above keeps needed within kMaxStrLen, which std::clamp requires of its bounds.
  growTo = std::clamp<int64_t>(growTo, needed, kMaxStrLen);
  if (VM_ResizeStr(dest, static_cast<int32_t>(growTo)) < 0) return nullptr;
  v = ViewStr(dest);
  return (v.IsStr() && v.cap >= needed) ? v.chars : nullptr;
}

uint8_t* StrAssign(int32_t dest, int32_t src, int32_t offset, int32_t count) {
  uint8_t* out = StrRoom(dest, count);
  if (!out) return nullptr;
  if (count > 0) {
    // Growing dest keeps its characters, so a source that is dest is read
    // from its new block.
    const uint8_t* from = (src == dest) ? out : ViewStr(src).chars;
    // The ranges overlap when src is dest: dropping the first character of "abcd" moves 3 bytes
    // down by one.
    std::memmove(out, from + offset, static_cast<size_t>(count));
  }
  VM_StrRefreshLen(dest, count);
  return out;
}

int32_t StrAssignMem(int32_t dest, const void* memory, int32_t count) {
  uint8_t* out = StrRoom(dest, count);
  if (!out) return 0;
  if (count > 0) std::memmove(out, memory, static_cast<size_t>(count));
  return VM_StrRefreshLen(dest, count);
}

int32_t StrWriteText(int32_t dest, const char* text, int32_t count, int32_t minCapacity) {
  uint8_t* out = StrReserve(dest, minCapacity, minCapacity);
  if (!out) return 0;
  if (count > 0) std::memcpy(out, text, static_cast<size_t>(count));
  return VM_StrRefreshLen(dest, count);
}

StrResult::StrResult(int32_t dest, int64_t needed, std::initializer_list<int32_t> sources)
    : dest_(dest), needed_(needed) {
  if (needed > kMaxStrLen || ViewStr(dest).type == kStrNone) return;
  if (std::find(sources.begin(), sources.end(), dest) == sources.end()) {
    out_ = StrRoom(dest, needed);
    return;
  }
  private_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(needed, 1))]);
  out_ = private_.get();
}

void StrResult::Finish(int32_t len) {
  if (!out_) return;
  if (private_) {
    // The destination is first touched here, after the sources have been read; len may be less
    // than needed_.
    uint8_t* room = StrReserve(dest_, len, needed_ + 16);
    if (!room) return;
    if (len > 0) std::memcpy(room, out_, static_cast<size_t>(len));
  }
  VM_StrRefreshLen(dest_, len);
}

bool ScratchBank::Matches() const {
  const BankEntry* e = bank_ > 0 ? BankGet(bank_) : nullptr;
  return e && e->type == type_ && e->structure == structure_;
}

int32_t ScratchBank::Peek() {
  if (!Matches()) bank_ = 0;
  return bank_;
}

int32_t ScratchBank::Get(int32_t size) {
  // An existing bank is returned whatever its size; size counts only when a new one is made.
  if (Peek()) return bank_;
  const int32_t bank = VM_TypedAlloc(size, type_, structure_);
  bank_ = bank > 0 ? bank : 0;
  return bank_;
}

uint8_t* ScratchBank::Reserve(int32_t bytes) {
  if (!Peek()) return nullptr;
  BankEntry* e = BankGet(bank_);
  if (e->size < bytes) {
    // Starting from at least 1 lets the doubling end for an empty bank; 100 bytes asked for 500
    // become 800.
    int64_t size = std::max(e->size, 1);
    while (size < bytes) size *= 2;
    if (size > kMaxStrLen) size = bytes;
    VM_Resize(bank_, static_cast<int32_t>(size));
    e = BankGet(bank_);
    if (!e || e->size < bytes) return nullptr;
  }
  return e->data;
}

namespace {
ScratchBank gNumberText(kStrCounted, kScratchNumberText);
ScratchBank gBlankSet(kStrCounted, kScratchBlankSet);
}  // namespace

int32_t NumberTextStr(int32_t capacity) { return gNumberText.Get(capacity + kCountedExtra); }

int32_t BlankSetStr() {
  const int32_t bank = gBlankSet.Get(16 + kCountedExtra);
  // Rewritten on every call, so changes made to the shared bank since then don't last.
  if (bank) StrWriteText(bank, " \t", 2, 16);
  return bank;
}

}  // namespace ovm
