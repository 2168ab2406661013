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

// A comparison's view of one textured buffer's source: its pixels, pitch,
// mask colour and the bits of a texel word that count (the low 24 for
// format 4).
struct TexSource {
  const uint8_t* pixels;
  int64_t pitch;
  uint32_t mask, bits;
};

// A span's texture position at its column `at` and its per-pixel steps:
// step = (right value - left value) / width, rounding toward zero.
struct TexWalk {
  int64_t u, v, du, dv;
  TexWalk(const RAST_TexturedSpan& s, int64_t at)
      : TexWalk(s, at, (int64_t{s.rightU} - s.leftU) / (int64_t{s.right} - s.left),
                (int64_t{s.rightV} - s.leftV) / (int64_t{s.right} - s.left)) {}
  // With the steps already found.
  TexWalk(const RAST_TexturedSpan& s, int64_t at, int64_t stepU, int64_t stepV)
      : u(s.leftU + stepU * (at - s.left)),
        v(s.leftV + stepV * (at - s.left)),
        du(stepU),
        dv(stepV) {}
  void Step() {
    u += du;
    v += dv;
  }
};

// The AVX2 runs of the fast comparisons, for 32-bit sources (formats 4 and
// 5): whether n pixels from the walks' starts hold an opaque texel of a on
// one of b (of t). They set *handled to false, and return false, when a
// texel offset of the run does not fit 32 bits; the scalar run then serves.
bool PairRunAvx2(const TexSource& a, const TexWalk& wa, const TexSource& b, const TexWalk& wb,
                 int64_t n, bool* handled);
bool FilledRunAvx2(const TexSource& t, const TexWalk& w, int64_t n, bool* handled);

}  // namespace ovr
