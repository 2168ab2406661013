// Searching, replacing and splitting strings.
#include <algorithm>
#include <cstddef>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"
#include "vm/strings/substring_search.h"

using namespace ovm;

namespace {

// Most matches one replace collects, and most boundaries one split records.
constexpr int32_t kMaxMatches = 65536;
constexpr int32_t kMaxBoundaries = 65536;

// A table of 32-bit entries in a scratch bank that survives between calls and
// only grows (doubling from its first size).
class ScratchTable {
 public:
  ScratchTable(ScratchKind kind, int32_t firstBytes, int32_t entryBytes)
      : bank_(0, kind), first_(firstBytes), entry_(entryBytes) {}
  // Room for at least `count` entries; `*capacity` gets how many fit. Null
  // when the bank cannot be made or grown.
  int32_t* Room(int32_t count, int32_t* capacity) {
    if (!bank_.Get(first_)) return nullptr;
    uint8_t* data = bank_.Reserve(count * entry_);
    *capacity = data ? VM_BankSize(bank_.Peek()) / entry_ : 0;
    return reinterpret_cast<int32_t*>(data);
  }
  // The first `count` entries when the bank is still the library's own.
  const int32_t* Existing(int32_t count) {
    int32_t capacity = 0;
    return bank_.Peek() ? Room(count, &capacity) : nullptr;
  }

 private:
  ScratchBank bank_;
  int32_t first_;
  int32_t entry_;
};

// Entry `count` of a growing table: grows it first when it is full.
inline bool Append(ScratchTable& table, int32_t*& entries, int32_t& capacity, int32_t count) {
  if (count < capacity) return true;
  entries = table.Room(count + 1, &capacity);
  return entries != nullptr;
}

ScratchTable gMatches(kScratchMatches, 1024, 4);        // match positions of the last replace
ScratchTable gBoundaries(kScratchBoundaries, 1024, 4);  // boundary positions of the last split
ScratchTable gFragments(kScratchFragments, 8192, 8);    // offset and length of each fragment

// The last split: its source string and fragment count. Fragments are kept
// as offsets into the source, so a source that changed or went away later
// gives clipped or empty fragments rather than stale memory.
int32_t gSplitSource = 0;
int32_t gSplitCount = 0;

struct Fragment {
  int32_t offset = 0;
  int32_t len = 0;
};

// Fragment `index` of the last split, held to what its source holds now.
Fragment GetFragment(int32_t index) {
  Fragment f;
  if (index < 0 || index >= gSplitCount) return f;
  const int32_t* table = gFragments.Existing(index + 1);
  const StrView s = ViewStr(gSplitSource);
  if (!table || !s.IsStr()) return f;
  const int32_t* entry = table + 2 * ptrdiff_t{index};  // offset, length
  if (entry[0] >= s.len) return f;
  f.offset = entry[0];
  f.len = std::min(entry[1], s.len - f.offset);
  return f;
}

// The number-text scratch string holding fragment `index`; 0 for none.
int32_t FragmentText(int32_t index) {
  const Fragment f = GetFragment(index);
  const int32_t text = NumberTextStr(128);
  if (!text || !StrAssign(text, gSplitSource, f.offset, f.len)) return 0;
  return text;
}

}  // namespace

extern "C" {

int32_t VM_StrInstring(int32_t haystack, int32_t needle, int32_t start, int32_t ignoreCase) {
  const StrView h = ViewText(haystack);
  const StrView n = ViewText(needle);
  start = std::max(start, 1);
  if (!h.IsStr() || !n.IsStr() || start > h.len || n.len > h.len) return 0;
  const int32_t at = NeedleSearch(n.chars, n.len, ignoreCase != 0).Find(h.chars, h.len, start - 1);
  return at + 1;
}

int32_t VM_StrFindNextDelimiter(int32_t string, int32_t set, int32_t position) {
  const StrView s = ViewText(string);
  const StrView t = ViewText(set);
  if (!s.IsStr() || !t.IsStr()) return -1;
  return SetSearch(t.chars, t.len).Find(s.chars, s.len, std::max(position, 0));
}

void VM_StrReplace(int32_t source, int32_t find, int32_t replacement, int32_t start,
                   int32_t ignoreCase, int32_t firstOnly, int32_t destination) {
  start = std::max(start, 1);
  StrView s = ViewText(source);
  if (!s.IsStr() || start > s.len) {
    StrAssign(destination, destination, 0, 0);
    return;
  }
  const StrView f = ViewText(find);
  if (!f.IsStr() || f.len > s.len) {
    StrAssign(destination, source, 0, s.len);
    return;
  }
  // Matches never overlap: each search resumes after the previous match.
  const NeedleSearch finder(f.chars, f.len, ignoreCase != 0);
  int32_t count = 0;
  int32_t* table = nullptr;
  int32_t capacity = 0;
  for (int32_t at = start - 1; count < kMaxMatches;) {
    const int32_t m = finder.Find(s.chars, s.len, at);
    if (m < 0) break;
    if (!Append(gMatches, table, capacity, count)) return;
    table[count++] = m;
    at = m + f.len;
    if (firstOnly == 1) break;
  }
  if (count == 0) {
    StrAssign(destination, source, 0, s.len);
    return;
  }
  StrView r = ViewStr(replacement);
  const int64_t n = s.len + int64_t{r.len - f.len} * count;
  StrResult result(destination, n, {source, find, replacement});
  table = gMatches.Room(count, &capacity);
  if (!result.Out() || !table) return;
  s = ViewStr(source);
  r = ViewStr(replacement);
  uint8_t* out = result.Out();
  int32_t copied = 0;
  for (int32_t i = 0; i < count; ++i) {
    out = PutBytes(out, s.chars + copied, table[i] - copied);
    out = PutBytes(out, r.chars, r.len);
    copied = table[i] + f.len;
  }
  PutBytes(out, s.chars + copied, s.len - copied);
  result.Finish(static_cast<int32_t>(n));
}

int32_t VM_StrSplit(int32_t source, int32_t delimiters) {
  gSplitSource = 0;
  gSplitCount = 0;
  const StrView s = ViewText(source);
  const StrView d = ViewText(delimiters);
  if (!s.IsStr() || !d.IsStr()) return 0;
  // Boundaries: each delimiter up to the limit, then the end of the source.
  const SetSearch delimiter(d.chars, d.len);
  int32_t bounds = 0;
  int32_t* boundary = nullptr;
  int32_t boundaryRoom = 0;
  for (int32_t at = 0; bounds < kMaxBoundaries;) {
    const int32_t i = delimiter.Find(s.chars, s.len, at);
    if (i < 0) break;
    if (!Append(gBoundaries, boundary, boundaryRoom, bounds)) return 0;
    boundary[bounds++] = i;
    at = i + 1;
  }
  if (!Append(gBoundaries, boundary, boundaryRoom, bounds)) return 0;
  boundary[bounds++] = s.len;
  // Pieces between boundaries, trimmed of spaces and tabs; blank ones dropped.
  int32_t count = 0;
  int32_t* fragment = nullptr;
  int32_t fragmentRoom = 0;
  int32_t begin = 0;
  for (int32_t k = 0; k < bounds; ++k) {
    int32_t first = begin;
    int32_t last = boundary[k];
    begin = last + 1;
    while (first < last && IsBlank(s.chars[first])) ++first;
    while (last > first && IsBlank(s.chars[last - 1])) --last;
    if (first == last) continue;
    if (!Append(gFragments, fragment, fragmentRoom, count)) return 0;
    int32_t* entry = fragment + 2 * ptrdiff_t{count};
    entry[0] = first;
    entry[1] = last - first;
    ++count;
  }
  gSplitSource = source;
  gSplitCount = count;
  return count;
}

void VM_StrSplit_FragStr(int32_t index, int32_t destination) {
  const Fragment f = GetFragment(index);
  StrAssign(destination, f.len > 0 ? gSplitSource : destination, f.offset, f.len);
}

int32_t VM_StrSplit_FragValL(int32_t index) {
  const int32_t text = FragmentText(index);
  return text ? VM_StrValL(text) : 0;
}

float VM_StrSplit_FragValF(int32_t index) {
  const int32_t text = FragmentText(index);
  return text ? VM_StrValF(text) : 0.0f;
}

}  // extern "C"
