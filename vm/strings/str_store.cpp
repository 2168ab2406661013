// String storage: making, sizing, reading and copying strings, and moving
// characters between strings and plain memory.
#include <algorithm>
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"

using namespace ovm;

namespace {

// Length of a zero-terminated text, held to what a string can take.
int32_t TextLength(const char* text) {
  if (!text) return 0;
  return static_cast<int32_t>(std::min<size_t>(std::strlen(text), kMaxStrLen));
}

// Copies up to `count` characters of a type-1 string from 0-based `position`
// to memory. memmove, so memory that overlaps the string is copied intact.
void CopyOut(int32_t string, int32_t position, int32_t count, void* memory) {
  const StrView v = ViewStr(string);
  if (v.type != kStrCounted || !v.IsStr() || !memory || position < 0 || position >= v.len ||
      count <= 0) {
    return;
  }
  const int32_t n = std::min(count, v.len - position);
  std::memmove(memory, v.chars + position, static_cast<size_t>(n));
}

}  // namespace

extern "C" {

int32_t VM_NewOVStr(int32_t capacity) {
  const int64_t cap = std::max(capacity, 0);
  if (cap > kMaxStrLen) return -1;
  const int32_t bank = VM_TypedAlloc(static_cast<int32_t>(cap + kCountedExtra), kStrCounted, 0);
  return bank > 0 ? bank : -1;
}

int32_t VM_NewStrFromPtr(const char* text) {
  const int32_t len = TextLength(text);
  if (len == 0) return 0;
  const int32_t bank = VM_NewOVStr(len);
  if (bank <= 0) return 0;
  StrAssignMem(bank, text, len);
  return bank;
}

int32_t VM_StrLenNullTerm(const char* text) { return TextLength(text); }

int32_t VM_StrLen(int32_t string) { return ViewStr(string).len; }

int32_t VM_StrBufferSize(int32_t string) { return ViewStr(string).cap; }

int32_t VM_StrRefreshLen(int32_t string, int32_t length) {
  StrView v = ViewStr(string);
  if (!v.IsStr()) return 0;
  length = std::clamp(length, 0, v.cap);
  if (v.type == kStrTerminated) {
    if (length < v.bankSize) v.chars[length] = 0;
  } else {
    std::memcpy(v.data, &length, sizeof length);
    v.chars[length] = 0;
  }
  return length;
}

int32_t VM_ResizeStr(int32_t string, int32_t capacity) {
  const StrView old = ViewStr(string);
  if (old.type == kStrNone) return 0;
  const int64_t cap = std::max(capacity, 0);
  if (cap > kMaxStrLen) return -1;
  const int64_t size = cap + (old.type == kStrTerminated ? 1 : kCountedExtra);
  VM_Resize(string, static_cast<int32_t>(size));
  StrView v = ViewStr(string);
  if (v.bankSize != size) return -1;
  // Characters beyond the old length read as 0 bytes, like the bank's new bytes.
  const int32_t staleEnd = std::min(old.cap, v.cap);
  if (old.IsStr() && staleEnd > old.len) {
    std::memset(v.chars + old.len, 0, static_cast<size_t>(staleEnd - old.len));
  }
  // The requested capacity, not the bank's: a terminated string's bank is one
  // byte longer, for the 0 that ends it.
  const auto requested = static_cast<int32_t>(cap);
  VM_StrRefreshLen(string, requested);
  return requested;
}

void* VM_StrPtr(int32_t string) { return ViewStr(string).data; }

char* VM_StrFirstChrPtr(int32_t string) { return reinterpret_cast<char*>(ViewStr(string).chars); }

int32_t VM_NullStr(int32_t string) {
  VM_StrRefreshLen(string, 0);
  return 0;
}

int32_t VM_CopyStrToStr(int32_t destination, int32_t source) {
  if (destination == source) return 0;
  const int32_t n = ViewStr(source).len;
  return StrAssign(destination, source, 0, n) ? n : 0;
}

int32_t VM_CloneStr(int32_t source) {
  if (source == 0) return 0;
  const int32_t n = ViewStr(source).len;
  const int32_t bank = VM_NewOVStr(n);
  if (bank <= 0) return 0;
  StrAssign(bank, source, 0, n);
  return bank;
}

int32_t VM_CloneFileNameStr(int32_t source) {
  const int32_t bank = VM_CloneStr(source);
  if (bank > 0) VM_StrTrim(bank, BlankSetStr(), bank);
  return bank;
}

int32_t VM_PeekMemToStr(int32_t string, const void* memory, int32_t length) {
  if (string == 0 || !memory || length < 0) return 0;
  if (length == 0) length = TextLength(static_cast<const char*>(memory));
  // A length that reaches the capacity grows the string to length + 16.
  uint8_t* out = StrReserve(string, int64_t{length} + 1, int64_t{length} + 16);
  if (!out) return 0;
  std::memmove(out, memory, static_cast<size_t>(length));
  return VM_StrRefreshLen(string, length);
}

void VM_PokeStrToMem(int32_t string, void* memory, int32_t limit) {
  if (string == 0 || !memory || limit < 0) return;
  const StrView v = ViewStr(string);
  const int32_t n = (limit > 0 && limit < v.len) ? limit : v.len;
  auto* out = static_cast<uint8_t*>(memory);
  if (n > 0) std::memmove(out, v.chars, static_cast<size_t>(n));
  if (limit == 0) out[n] = 0;
}

void VM_StrCopyChrsToPtr(int32_t string, int32_t position, int32_t count, void* memory) {
  CopyOut(string, position, count, memory);
}

void VM_StrMoveChrsToPtr(int32_t string, int32_t position, int32_t count, void* memory) {
  CopyOut(string, position, count, memory);
}

}  // extern "C"
