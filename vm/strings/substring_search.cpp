// Needle and byte-set searches, plain and fast forms.
#include "vm/strings/substring_search.h"

#include <algorithm>
#include <cstring>

#include "vm/memory/cpu.h"

namespace ovm {

namespace {

// The byte compared: itself, or its case fold.
template <bool kFold>
inline uint8_t Key(uint8_t c) {
  return kFold ? kCaseFold[c] : c;
}

// Start - 1 of the maximal suffix of x[0..m) under the byte order (or the
// reversed order), and the period of that suffix.
template <bool kFold>
void MaxSuffix(const uint8_t* x, int32_t m, bool reversed, int32_t* start, int32_t* period) {
  int32_t ms = -1, j = 0, k = 1, p = 1;
  while (j + k < m) {
    const uint8_t a = Key<kFold>(x[j + k]);
    const uint8_t b = Key<kFold>(x[ms + k]);
    if (a == b) {
      if (k == p) {
        j += p;
        k = 1;
      } else {
        ++k;
      }
    } else if ((a < b) != reversed) {
      j += k;
      k = 1;
      p = j - ms;
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  *start = ms;
  *period = p;
}

}  // namespace

NeedleSearch::NeedleSearch(const uint8_t* needle, int32_t len, bool ignoreCase)
    : needle_(needle), len_(len), fold_(ignoreCase), fast_(Cpu().Has(ov_cpu::kWord)) {
  std::fill(std::begin(skip_), std::end(skip_), len);
  const ByteTable& map = ignoreCase ? kCaseFold : kIdentity;
  for (int32_t j = 0; j + 1 < len; ++j) skip_[map[needle[j]]] = len - 1 - j;
  if (fast_) fold_ ? Factorize<true>() : Factorize<false>();
}

// The critical factorization of the two-way rule: the later of the two
// maximal suffixes (byte order and reversed order) starts the right part.
template <bool kFold>
void NeedleSearch::Factorize() {
  int32_t a = 0, pa = 0, b = 0, pb = 0;
  MaxSuffix<kFold>(needle_, len_, false, &a, &pa);
  MaxSuffix<kFold>(needle_, len_, true, &b, &pb);
  cut_ = a > b ? a : b;
  const int32_t period = a > b ? pa : pb;
  // Periodic when the left part repeats `period` bytes further on.
  periodic_ = true;
  for (int32_t i = 0; i <= cut_; ++i) {
    if (Key<kFold>(needle_[i]) != Key<kFold>(needle_[i + period])) {
      periodic_ = false;
      break;
    }
  }
  shift_ = periodic_ ? period : std::max(cut_ + 1, len_ - cut_ - 1) + 1;
}

int32_t NeedleSearch::Find(const uint8_t* text, int32_t len, int32_t from) const {
  if (fast_) return fold_ ? FindFast<true>(text, len, from) : FindFast<false>(text, len, from);
  return fold_ ? FindPlain<true>(text, len, from) : FindPlain<false>(text, len, from);
}

// Horspool: test the window's last byte, then the whole window; move on by the
// skip of the window's last byte.
template <bool kFold>
int32_t NeedleSearch::FindPlain(const uint8_t* text, int32_t len, int32_t from) const {
  const int32_t last = len_ - 1;
  const uint8_t tail = Key<kFold>(needle_[last]);
  for (int64_t i = from; i + len_ <= len; i += skip_[Key<kFold>(text[i + last])]) {
    if (Key<kFold>(text[i + last]) != tail) continue;
    if (!kFold && std::memcmp(text + i, needle_, static_cast<size_t>(len_)) == 0) {
      return static_cast<int32_t>(i);
    }
    if (kFold) {
      int32_t j = 0;
      while (j < len_ && Key<kFold>(text[i + j]) == Key<kFold>(needle_[j])) ++j;
      if (j == len_) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Two-way: at a window whose last byte matches, compare the right part left
// to right (a mismatch at i moves the window by i - cut_), then the left part
// right to left (a mismatch moves it by shift_). A periodic needle remembers
// the prefix that the shift keeps matched, so no byte is compared twice over.
// Between candidates the window jumps, only when nothing is remembered: with
// memchr to the next place of the right part's first byte, or when folding
// with the Horspool skip of the window's last byte.
template <bool kFold>
int32_t NeedleSearch::FindFast(const uint8_t* text, int32_t len, int32_t from) const {
  const int64_t lastStart = int64_t{len} - len_;
  const int32_t last = len_ - 1;
  const uint8_t tail = Key<kFold>(needle_[last]);
  const uint8_t first = needle_[cut_ + 1];
  int64_t j = from;
  int32_t memory = -1;
  while (j <= lastStart) {
    if (memory < 0) {
      if (kFold) {
        for (uint8_t c; (c = Key<kFold>(text[j + last])) != tail;) {
          j += skip_[c];
          if (j > lastStart) return -1;
        }
      } else if (text[j + cut_ + 1] != first) {
        const auto* hit = static_cast<const uint8_t*>(
            std::memchr(text + j + cut_ + 1, first, static_cast<size_t>(lastStart - j + 1)));
        if (!hit) return -1;
        j = (hit - text) - (cut_ + 1);
      }
    }
    int32_t i = std::max(cut_, memory) + 1;
    while (i < len_ && Key<kFold>(needle_[i]) == Key<kFold>(text[j + i])) ++i;
    if (i < len_) {
      j += i - cut_;
      memory = -1;
      continue;
    }
    i = cut_;
    while (i > memory && Key<kFold>(needle_[i]) == Key<kFold>(text[j + i])) --i;
    if (i <= memory) return static_cast<int32_t>(j);
    j += shift_;
    memory = periodic_ ? len_ - shift_ - 1 : -1;
  }
  return -1;
}

SetSearch::SetSearch(const uint8_t* chars, int32_t count) : fast_(Cpu().Has(ov_cpu::kWord)) {
  for (int32_t i = 0; i < count; ++i) {
    if (!has_[chars[i]]) {
      has_[chars[i]] = true;
      only_ = chars[i];
      ++members_;
    }
  }
}

int32_t SetSearch::Find(const uint8_t* text, int32_t len, int32_t from) const {
  if (from >= len) return -1;
  if (fast_ && members_ == 1) {
    const void* hit = std::memchr(text + from, only_, static_cast<size_t>(len - from));
    return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - text) : -1;
  }
  for (int32_t i = from; i < len; ++i) {
    if (has_[text[i]]) return i;
  }
  return -1;
}

}  // namespace ovm
