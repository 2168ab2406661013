// Internal helpers shared by the span-buffer creators and comparisons.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "rast/core/saturate.h"

#include "orvane/ov_rast.h"

namespace ovr {

// Appends spans {row, left, right} to a filled buffer after its header.
class FilledWriter {
 public:
  explicit FilledWriter(int32_t* buffer) : buf_(buffer) {}
  void Add(int64_t row, int64_t left, int64_t right) {
    int32_t* s = buf_ + 3 + 3 * count_++;
    s[0] = Sat32(row);
    s[1] = Sat32(left);
    s[2] = Sat32(right);
  }
  // Empty spans on the rows after the last one until count spans exist.
  void PadTo(int64_t count, int64_t nextRow) {
    while (count_ < count) Add(nextRow++, 0, 0);
  }
  int64_t Count() const { return count_; }
  void Header(int64_t count, int64_t top, int64_t bottom) {
    buf_[0] = Sat32(count);
    buf_[1] = Sat32(top);
    buf_[2] = Sat32(bottom);
  }

 private:
  int32_t* buf_;
  int64_t count_ = 0;
};

}  // namespace ovr
