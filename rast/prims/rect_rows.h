// The row kernels of the rectangle effects: the work of one row of 32-bit
// pixels (or of bytes) that the effects hand over once they have chosen the
// row. A plain form and SSE2 / AVX2 forms store the same bytes; RectRows()
// picks one from the rasteriser's feature word.
#pragma once

#include <cstdint>

namespace ovr {

// The blur's division of a sum of nine bytes: table[j] = clamp(trunc(j / a),
// 0, 255); when `fits`, also min(255, ((j * mul) >> 16) >> shift) for every
// j the sum can take, which the wide forms use instead of the table.
struct BlurDivide {
  const uint8_t* table;
  uint32_t mul;
  int shift;
  bool fits;
};

// Per-channel sums kept as four 16-bit lanes of a 64-bit word, lane k the
// byte k of the colour word (bits 16k .. 16k + 15).
struct RectRowKernels {
  // p[i] = min(255, (p[i] * f) >> 8) for n bytes, f in 0 .. 1024.
  void (*fadeBytes)(uint8_t* p, int64_t n, uint32_t f);
  // Each of n 32-bit words becomes top byte | grey * 0x010101,
  // grey = (225 r + 723 g + 76 b) >> 10.
  void (*greyWords)(uint8_t* p, int64_t n);
  // One blurred row of w colour words from the rows above, at and below:
  // each byte becomes divide(sum over the 3 x 3 neighbourhood), the first
  // and last columns repeated. sums has room for w + 2 lanes words.
  void (*blurRow)(const uint32_t* up, const uint32_t* mid, const uint32_t* down, uint32_t* out,
                  int64_t w, const BlurDivide& divide, uint64_t* sums);
  // out[j] per lane k: (top[j]_k (256 - fy) + bottom[j]_k fy) >> 16, the
  // lanes holding the horizontal blends (at most 255 * 256) of a bilinear
  // sample; n words.
  void (*blendRows)(const uint64_t* top, const uint64_t* bottom, uint32_t* out, int64_t n,
                    uint32_t fy);
  // Exchanges n 32-bit words: a[k] with last[-k], k = 0 .. n - 1; the two
  // runs do not overlap.
  void (*swapReversed)(uint8_t* a, uint8_t* last, int64_t n);
};

// The kernels of each form, and the ones the feature word allows.
const RectRowKernels& PlainRectRows();
const RectRowKernels& Sse2RectRows();
const RectRowKernels& Avx2RectRows();
const RectRowKernels& RectRows();

// The four bytes of a colour word as four 16-bit lanes.
inline uint64_t Lanes(uint32_t c) {
  const uint64_t v = c;
  return (v & 0xFFu) | ((v & 0xFF00u) << 8) | ((v & 0xFF0000u) << 16) | ((v & 0xFF000000u) << 24);
}

}  // namespace ovr
