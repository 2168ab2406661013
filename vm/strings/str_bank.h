// String banks as the string library sees them: one lookup gives the layout,
// the characters, the length and the capacity; destinations are grown through
// one routine; the library's own scratch banks are checked before each use.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "vm/memory/banks.h"

namespace ovm {

// Bank types that hold strings.
enum StrType : int32_t {
  kStrNone = 0,
  kStrCounted = 1,     // int32 length, characters, one 0 byte
  kStrCounted2 = 2,    // the same layout, made by the host
  kStrTerminated = 3,  // characters from byte 0, ended by the first 0 byte
};

// Bytes a counted string needs beyond its capacity: the length word and the 0.
constexpr int32_t kCountedExtra = 5;

// Longest string the library makes: leaves room for every growth margin and
// the bank manager's spare bytes inside a 32-bit bank size.
constexpr int64_t kMaxStrLen = 0x7FFF0000;

// What a bank holds, read at one moment. Pointers stay good until the bank is
// resized, swapped or released.
struct StrView {
  int32_t type = kStrNone;   // 1..3, or kStrNone when the bank is not a string
  uint8_t* data = nullptr;   // the bank's bytes, null when the bank is not a string
  uint8_t* chars = nullptr;  // first character, null when the bank is not a string
  int32_t len = 0;           // 0 <= len <= cap
  int32_t cap = 0;           // characters the bank can hold
  int32_t bankSize = 0;      // size of any valid bank, string or not
  bool IsStr() const { return chars != nullptr; }
};

// The view of a valid bank whose type is not a counted string.
StrView ViewOtherBank(const BankEntry& b);

// The view of bank `bank`; a number that does not hold a bank is not a
// string. Inline for the counted strings, which every operation reads.
inline StrView ViewStr(int32_t bank) {
  const BankEntry* e = BankGet(bank);
  if (!e) return StrView{};
  if ((e->type != kStrCounted && e->type != kStrCounted2) || e->size < kCountedExtra)
    return ViewOtherBank(*e);
  StrView v;
  int32_t len;
  std::memcpy(&len, e->data, sizeof len);
  v.type = e->type;
  v.data = e->data;
  v.chars = e->data + 4;
  v.cap = e->size - kCountedExtra;
  // A length word poked out of range is read as the nearest valid length.
  v.len = len < 0 ? 0 : (len > v.cap ? v.cap : len);
  v.bankSize = e->size;
  return v;
}

// The view when `bank` is a string with at least one character, else none.
StrView ViewText(int32_t bank);

// Makes sure string `dest` can hold `needed` characters; when it cannot, its
// capacity becomes `growTo` (at least needed). Returns the first character,
// or null when dest is not a string or no room can be made.
uint8_t* StrReserve(int32_t dest, int64_t needed, int64_t growTo);

// Room for `needed` characters, growing to needed + 16.
inline uint8_t* StrRoom(int32_t dest, int64_t needed) {
  return StrReserve(dest, needed, needed + 16);
}

// dest = `count` characters of string `src` from 0-based `offset` (src may be
// dest itself; the range must lie inside src). Returns dest's characters or null.
uint8_t* StrAssign(int32_t dest, int32_t src, int32_t offset, int32_t count);

// dest = `count` bytes of plain memory, growing to count + 16 when needed.
int32_t StrAssignMem(int32_t dest, const void* memory, int32_t count);

// Writes `count` bytes of text (count <= minCapacity) as dest's string, first
// growing dest to exactly minCapacity when it holds less. Returns the length
// written, 0 when dest is not a string.
int32_t StrWriteText(int32_t dest, const char* text, int32_t count, int32_t minCapacity);

// The result of an operation with several sources: the output goes straight
// into the destination, or into a private buffer when the destination is one
// of the sources, so that reading them stays safe.
class StrResult {
 public:
  // Room for `needed` characters in dest (grown to needed + 16).
  StrResult(int32_t dest, int64_t needed, std::initializer_list<int32_t> sources);
  uint8_t* Out() const { return out_; }  // null when there is no room
  // Makes `len` characters written at Out() the destination's string.
  void Finish(int32_t len);

 private:
  int32_t dest_;
  int64_t needed_;
  uint8_t* out_ = nullptr;
  std::unique_ptr<uint8_t[]> private_;
};

// The library's scratch banks. Each kind is made with its own marker
// structure, kScratchStructure + kind, so no two can be taken for each other.
enum ScratchKind : int32_t {
  kScratchNumberText,
  kScratchBlankSet,
  kScratchMatches,
  kScratchBoundaries,
  kScratchFragments,
  kScratchKinds
};
constexpr int32_t kScratchStructure = 0x5343;

// A bank that the string library keeps for itself between calls. It is
// recognised by number, type and marker; when the number no longer holds such
// a bank (the host released it, or the number now names another bank) the
// library forgets it and allocates afresh. The bank may be resized freely, by
// the library or by code that shares it.
class ScratchBank {
 public:
  constexpr ScratchBank(int32_t type, ScratchKind kind)
      : type_(type), structure_(kScratchStructure + kind) {}
  // The bank, made with `size` bytes when missing; 0 when none can be made.
  int32_t Get(int32_t size);
  // The bank when it is still the library's own; 0 otherwise (never allocates).
  int32_t Peek();
  // Data of the bank with at least `bytes` bytes, doubling its size as needed;
  // null when it is missing or cannot grow. Contents are kept.
  uint8_t* Reserve(int32_t bytes);

 private:
  bool Matches() const;
  int32_t bank_ = 0;
  int32_t type_;
  int32_t structure_;
};

// The number-text scratch string (made with `capacity` when it is missing),
// shared with the file readers; 0 when it cannot be made.
int32_t NumberTextStr(int32_t capacity);

// The blank set " " plus tab, as a scratch string.
int32_t BlankSetStr();

// Copies n bytes to out (nothing for n <= 0) and returns the end of the copy.
inline uint8_t* PutBytes(uint8_t* out, const uint8_t* from, int64_t n) {
  if (n <= 0) return out;
  std::memcpy(out, from, static_cast<size_t>(n));
  return out + n;
}

// The blanks: space and tab.
inline bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// 256 flags: which bytes occur in a set of characters.
struct ByteSet {
  bool has[256] = {};
  ByteSet(const uint8_t* chars, int32_t count) {
    for (int32_t i = 0; i < count; ++i) has[chars[i]] = true;
  }
  bool operator()(uint8_t c) const { return has[c]; }
};

// Parsers shared by the string readers and the split fragment readers.
int32_t TextToInt(const uint8_t* text, int32_t len);
float TextToFloat(const uint8_t* text, int32_t len);

}  // namespace ovm
