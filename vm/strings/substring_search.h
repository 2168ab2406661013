// Finding a needle, or any byte of a set, in a text.
//
// Two forms give the same results. The plain form is the first-written scan
// (Horspool's skip for needles, a byte loop for sets); its worst case is
// quadratic in the needle length. The fast form skips to candidates with
// memchr or the same Horspool skip, then checks them by the two-way rule, so
// that no text costs more than a fixed number of byte comparisons per byte.
// A searcher takes the fast form where OV_VM's feature word (vm/memory/cpu.h)
// has kWord, the plain one otherwise; the form is fixed when it is made.
#pragma once

#include <cstdint>

#include "vm/strings/case_fold.h"

namespace ovm {

// Finds one needle of at least one byte, comparing bytes as they are or
// through the case fold. Keeps the needle pointer.
class NeedleSearch {
 public:
  NeedleSearch(const uint8_t* needle, int32_t len, bool ignoreCase);

  // 0-based index of the first match that starts at or after `from` (>= 0)
  // in text[0..len), or -1.
  int32_t Find(const uint8_t* text, int32_t len, int32_t from) const;

 private:
  template <bool kFold>
  void Factorize();
  template <bool kFold>
  int32_t FindPlain(const uint8_t* text, int32_t len, int32_t from) const;
  template <bool kFold>
  int32_t FindFast(const uint8_t* text, int32_t len, int32_t from) const;

  const uint8_t* needle_;
  int32_t len_;
  bool fold_;
  bool fast_;
  // Two-way factorization: needle[0..cut_] | needle[cut_ + 1..len_), the
  // shift after the right part matched, and whether the needle has period
  // shift_ (then the bytes already known to match are remembered).
  int32_t cut_ = -1;
  int32_t shift_ = 1;
  bool periodic_ = false;
  // Horspool: for each byte key, the distance from its last place in
  // needle[0..len_ - 1) to the needle's end, or len_ when it is not there.
  int32_t skip_[256];
};

// Finds the next byte that belongs to a set (possibly empty).
class SetSearch {
 public:
  SetSearch(const uint8_t* chars, int32_t count);

  // 0-based index of the first byte of the set in text[from..len), or -1.
  int32_t Find(const uint8_t* text, int32_t len, int32_t from) const;

 private:
  bool has_[256] = {};
  int32_t members_ = 0;
  uint8_t only_ = 0;  // the member when there is exactly one
  bool fast_;
};

}  // namespace ovm
