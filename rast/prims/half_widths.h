// The half-widths of a quarter ellipse from the quarter-circle table, shared
// by the drawn ellipses and the ellipse collision spans.
#pragma once

#include <cstdint>

#include "rast/core/render_state.h"

namespace ovr {

// W(i, n, a) = (a * CircleTable[i * 16384 / n]) >> 14, entry 16384 (i = n)
// counting as 0: the half-width at step i of n of a quarter ellipse of
// half-axis a. 64-bit, so neither the index nor the product can wrap.
// Consecutive steps need no division each: the table index
// k = floor(i * 16384 / n) is kept as a quotient and a remainder and moved
// by 16384 / n and 16384 % n per step, which gives the same k exactly.
class HalfWidths {
 public:
  HalfWidths(int64_t i, int64_t n, int64_t a)
      : n_(n), a_(a), q_(kCircleTableSize / n), r_(kCircleTableSize % n) {
    const int64_t t = i * kCircleTableSize;
    k_ = t / n;
    rem_ = t % n;
  }
  int64_t Width() const { return k_ >= kCircleTableSize ? 0 : (a_ * CircleTable[k_]) >> 14; }
  void Next() {
    k_ += q_;
    rem_ += r_;
    if (rem_ >= n_) ++k_, rem_ -= n_;
  }
  void Prev() {
    k_ -= q_;
    rem_ -= r_;
    if (rem_ < 0) --k_, rem_ += n_;
  }

 private:
  int64_t n_, a_, q_, r_, k_ = 0, rem_ = 0;
};

}  // namespace ovr
