// String operations: case changes, cutting, trimming, building, joining and
// comparing.
#include <algorithm>
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/strings/case_fold.h"
#include "vm/strings/str_bank.h"

using namespace ovm;

namespace {

// destination = copy of source, then `change(chars, length)` in place.
template <class Change>
void CopyThen(int32_t source, int32_t destination, Change change) {
  const int32_t n = ViewStr(source).len;
  if (uint8_t* out = StrAssign(destination, source, 0, n)) change(out, n);
}

void MapBytes(uint8_t* p, int32_t n, const ByteTable& table) {
  for (int32_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

// Lower case, then the first "a"-"z" letter after the start or a space upper case.
void AutoCaps(uint8_t* p, int32_t n) {
  MapBytes(p, n, kLowerCase);
  bool wordStart = true;
  for (int32_t i = 0; i < n; ++i) {
    if (p[i] == ' ') {
      wordStart = true;
    } else if (wordStart && p[i] >= 'a' && p[i] <= 'z') {
      p[i] = kCaseFold[p[i]];
      wordStart = false;
    }
  }
}

// destination = source without leading and/or trailing characters of set.
void TrimEnds(int32_t source, int32_t set, int32_t destination, bool left, bool right) {
  const StrView s = ViewStr(source);
  const StrView t = ViewStr(set);
  const ByteSet strip(t.chars, t.len);
  int32_t first = 0;
  int32_t last = s.len;
  if (left) {
    while (first < last && strip(s.chars[first])) ++first;
  }
  if (right) {
    while (last > first && strip(s.chars[last - 1])) --last;
  }
  StrAssign(destination, source, first, last - first);
}

// Type minus 1 as an unsigned 16-bit value: 0 or 1 for the counted strings.
static_assert(kStrCounted == 1 && kStrCounted2 == 2, "CountedRank relies on these numbers");
inline uint32_t CountedRank(int16_t type) {
  return static_cast<uint16_t>(static_cast<uint16_t>(type) - 1);
}

// The length word of a counted string's data. It lies inside the block even
// for a bank under 4 bytes: blocks carry spare bytes.
inline uint32_t LengthWord(const uint8_t* data) {
  uint32_t word;
  std::memcpy(&word, data, sizeof word);
  return word;
}

// The everyday step of building a string: counted string b appended to a
// counted destination that keeps room for its 0 byte, read straight from the
// two entries (b may be the destination: its characters then go just above
// themselves, with no overlap). Makes the new length the destination's and
// returns where b's *add characters, at *in, go; null, with nothing done, for
// anything else (no bank b, a length word out of range, ...), which the
// general path handles with all its rules.
inline uint8_t* AppendSpot(int32_t destination, int32_t b, const uint8_t** in, uint32_t* add) {
  // One unsigned test for both numbers, negative ones included.
  if (std::max(static_cast<uint32_t>(destination), static_cast<uint32_t>(b)) >=
      static_cast<uint32_t>(g_banks.count))
    return nullptr;
  const BankEntry& d = g_banks.entries[destination];
  const BankEntry& y = g_banks.entries[b];
  // Both counted strings in one test; an entry not in use is all zero, so
  // its type already fails it.
  if ((CountedRank(d.type) | CountedRank(y.type)) > 1) return nullptr;
  // Everything read before the first write, which could otherwise be taken
  // to change the entries. Each test is made as soon as its values are read,
  // so that few of them are held at once.
  const uint8_t* const from = y.data;
  uint8_t* const to = d.data;
  // b's length within its capacity, and the new one below the destination's.
  const uint64_t more = LengthWord(from);
  if (more + kCountedExtra > static_cast<uint32_t>(y.size)) return nullptr;
  const uint32_t len = LengthWord(to);
  const uint64_t n = len + more;
  if (n + kCountedExtra >= static_cast<uint32_t>(d.size)) return nullptr;
  *in = from + 4;
  *add = static_cast<uint32_t>(more);
  const auto total = static_cast<uint32_t>(n);
  std::memcpy(to, &total, sizeof total);
  to[4 + total] = 0;
  return to + 4 + len;
}

// The general case, out of line so that the step above stays a leaf.
[[gnu::noinline]] void AddStrings(int32_t destination, int32_t a, int32_t b);

// Bytes ordered as unsigned values, then the shorter string first.
int Compare(int32_t a, int32_t b) {
  const StrView x = ViewStr(a);
  const StrView y = ViewStr(b);
  const int32_t common = std::min(x.len, y.len);
  const int c = common > 0 ? std::memcmp(x.chars, y.chars, static_cast<size_t>(common)) : 0;
  if (c != 0) return c;
  return (x.len > y.len) - (x.len < y.len);
}

}  // namespace

extern "C" {

void VM_StrLower(int32_t source, int32_t destination) {
  CopyThen(source, destination, [](uint8_t* p, int32_t n) { MapBytes(p, n, kLowerCase); });
}

void VM_StrUpper(int32_t source, int32_t destination) {
  CopyThen(source, destination, [](uint8_t* p, int32_t n) { MapBytes(p, n, kCaseFold); });
}

void VM_StrAutoCaps(int32_t source, int32_t destination) {
  CopyThen(source, destination, AutoCaps);
}

void VM_StrFlip(int32_t source, int32_t destination) {
  CopyThen(source, destination, [](uint8_t* p, int32_t n) { std::reverse(p, p + n); });
}

void VM_StrLowerPtr(void* memory, int32_t length) {
  if (memory && length > 0) MapBytes(static_cast<uint8_t*>(memory), length, kLowerCase);
}

void VM_StrUpperPtr(void* memory, int32_t length) {
  if (memory && length > 0) MapBytes(static_cast<uint8_t*>(memory), length, kCaseFold);
}

void VM_StrCutLeft(int32_t source, int32_t destination, int32_t position) {
  const int32_t len = ViewStr(source).len;
  if (position >= 1 && position <= len) {
    StrAssign(destination, source, position, len - position);
  } else {
    StrAssign(destination, source, 0, len);
  }
}

void VM_StrCutRight(int32_t source, int32_t destination, int32_t position) {
  const int32_t len = ViewStr(source).len;
  StrAssign(destination, source, 0, (position >= 1 && position <= len) ? position - 1 : len);
}

void VM_StrLeft(int32_t source, int32_t destination, int32_t count) {
  const int32_t len = ViewStr(source).len;
  StrAssign(destination, source, 0, std::clamp(count, 0, len));
}

void VM_StrRight(int32_t source, int32_t destination, int32_t count) {
  const int32_t len = ViewStr(source).len;
  const int32_t n = std::clamp(count, 0, len);
  StrAssign(destination, source, len - n, n);
}

void VM_StrMid(int32_t source, int32_t destination, int32_t position, int32_t count) {
  const int32_t len = ViewStr(source).len;
  if (position > len || count < 0) {
    StrAssign(destination, source, 0, 0);
    return;
  }
  position = std::max(position, 1);
  StrAssign(destination, source, position - 1, std::min(count, len - position + 1));
}

void VM_StrTrimLeft(int32_t source, int32_t set, int32_t destination) {
  TrimEnds(source, set, destination, true, false);
}

void VM_StrTrimRight(int32_t source, int32_t set, int32_t destination) {
  TrimEnds(source, set, destination, false, true);
}

void VM_StrTrim(int32_t source, int32_t set, int32_t destination) {
  TrimEnds(source, set, destination, true, true);
}

void VM_StrInsert(int32_t source, int32_t insertion, int32_t position, int32_t destination) {
  StrView s = ViewStr(source);
  StrView ins = ViewText(insertion);
  if (!ins.IsStr()) {
    StrAssign(destination, source, 0, s.len);
    return;
  }
  const int32_t p = std::clamp(position, 0, s.len);
  const int64_t n = int64_t{s.len} + ins.len;
  StrResult r(destination, n, {source, insertion});
  if (!r.Out()) return;
  s = ViewStr(source);
  ins = ViewStr(insertion);
  uint8_t* out = PutBytes(r.Out(), s.chars, p);
  out = PutBytes(out, ins.chars, ins.len);
  PutBytes(out, s.chars + p, s.len - p);
  r.Finish(static_cast<int32_t>(n));
}

void VM_StrMake(int32_t source, int32_t count, int32_t destination) {
  const int32_t len = ViewStr(source).len;
  if (count <= 0 || len == 0) {
    StrAssign(destination, source, 0, 0);
    return;
  }
  const int64_t n = int64_t{len} * count;
  uint8_t* out = StrRoom(destination, n);
  if (!out) return;
  // One copy of the source, then the filled part doubled until n is reached.
  if (source != destination) PutBytes(out, ViewStr(source).chars, len);
  for (int64_t filled = len; filled < n;) {
    const int64_t chunk = std::min(filled, n - filled);
    PutBytes(out + filled, out, chunk);
    filled += chunk;
  }
  VM_StrRefreshLen(destination, static_cast<int32_t>(n));
}

void VM_StrPad(int32_t source, int32_t pad, int32_t counter, int32_t every, int32_t destination) {
  every = std::max(every, 1);
  StrView s = ViewStr(source);
  if (every >= s.len) {
    StrAssign(destination, source, 0, s.len);
    return;
  }
  StrView p = ViewStr(pad);
  const int64_t room = s.len + int64_t{p.len} * (s.len / every + 1);
  StrResult r(destination, room, {source, pad});
  if (!r.Out()) return;
  s = ViewStr(source);
  p = ViewStr(pad);
  // counter is the phase: the pad follows each character that brings it to every.
  counter = std::min(counter, every);
  uint8_t* out = r.Out();
  for (int32_t i = 0; i < s.len; ++i) {
    *out++ = s.chars[i];
    if (++counter >= every) {
      out = PutBytes(out, p.chars, p.len);
      counter = 0;
    }
  }
  r.Finish(static_cast<int32_t>(out - r.Out()));
}

int32_t VM_CombineStrs(int32_t a, int32_t b) {
  const int64_t n = int64_t{ViewStr(a).len} + ViewStr(b).len;
  if (n == 0 || n > kMaxStrLen) return 0;
  const int32_t bank = VM_NewOVStr(static_cast<int32_t>(n + 16));
  if (bank <= 0) return 0;
  const StrView x = ViewStr(a);
  const StrView y = ViewStr(b);
  PutBytes(PutBytes(ViewStr(bank).chars, x.chars, x.len), y.chars, y.len);
  VM_StrRefreshLen(bank, static_cast<int32_t>(n));
  return bank;
}

void VM_AddStrings(int32_t destination, int32_t a, int32_t b) {
  if (destination == a) [[likely]] {
    const uint8_t* in;
    uint32_t add;
    if (uint8_t* at = AppendSpot(destination, b, &in, &add)) {
      // Last, so that the copy is the call's tail.
      if (add == 1) {
        *at = *in;
      } else {
        std::memcpy(at, in, add);
      }
      return;
    }
    // a is the destination: passing it again leaves a's register free above.
    AddStrings(destination, destination, b);
    return;
  }
  AddStrings(destination, a, b);
}

}  // extern "C"

namespace {

void AddStrings(int32_t destination, int32_t a, int32_t b) {
  const StrView d = ViewStr(destination);
  if (destination == 0 || d.type == kStrNone) return;
  // Views of banks other than the destination stay good while it grows.
  const StrView x = ViewStr(a);
  const StrView y = ViewStr(b);
  const int64_t n = int64_t{x.len} + y.len;
  if (n > kMaxStrLen) return;
  if (destination == b && destination != a) {
    // a goes in front of the destination's own characters: build the result
    // in a new bank and take over its contents.
    if (x.len == 0) return;
    const int32_t joined = VM_CombineStrs(a, b);
    if (joined <= 0) return;
    VM_SwapBankPtrs(destination, joined);
    VM_Free(joined);
    return;
  }
  // Half again the needed length (32 .. 100000 beyond it), so that appending
  // one piece at a time reallocates rarely.
  uint8_t* out = (d.IsStr() && d.cap > n)
                     ? d.chars
                     : StrReserve(destination, n + 1, n + std::clamp<int64_t>(n / 2, 32, 100000));
  if (!out) return;
  if (destination == a) {
    PutBytes(out + x.len, b == destination ? out : y.chars, y.len);
  } else {
    PutBytes(PutBytes(out, x.chars, x.len), y.chars, y.len);
  }
  VM_StrRefreshLen(destination, static_cast<int32_t>(n));
}

}  // namespace

extern "C" {

// Each comparison is Compare(a, b) against 0.
#define OV_STR_COMPARISONS(X) \
  X(VM_StrCmpEqual, ==)       \
  X(VM_StrCmpNotEqual, !=)    \
  X(VM_StrCmpGrt, >)          \
  X(VM_StrCmpGrtE, >=)        \
  X(VM_StrCmpLow, <)          \
  X(VM_StrCmpLowE, <=)

#define OV_STR_COMPARISON(name, op) \
  int32_t name(int32_t a, int32_t b) { return Compare(a, b) op 0 ? 1 : 0; }
OV_STR_COMPARISONS(OV_STR_COMPARISON)
#undef OV_STR_COMPARISON

}  // extern "C"
