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

// One destination column of a bilinear scale: the weights 256 - fx (four
// lanes) then fx (four lanes), the source columns of its sample (x1 = x0 + 1,
// or x0 on the last source column) and the fraction fx in 1/256.
struct LinearColumn {
  uint16_t weights[8];
  int32_t x0, x1;
  uint32_t fx;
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
  // The horizontal blends of n destination columns from a row of 32-bit
  // pixels: lane k = a_k (256 - fx) + b_k fx (at most 255 * 256), a at x0
  // and b at x1; the first `paired` columns have x1 = x0 + 1.
  void (*blendWordRow)(const uint8_t* row, const LinearColumn* columns, int64_t n, int64_t paired,
                       uint64_t* out);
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

// The horizontal blend of colour words a and b at fraction fx as lanes:
// lane k = a_k (256 - fx) + b_k fx, two bytes at a time 16 bits apart
// (blue and red, then green and alpha).
inline uint64_t HorizontalBlend(uint32_t a, uint32_t b, uint32_t fx) {
  const uint32_t w0 = 256 - fx;
  const uint32_t rb = (a & 0xFF00FFu) * w0 + (b & 0xFF00FFu) * fx;
  const uint32_t ga = ((a >> 8) & 0xFF00FFu) * w0 + ((b >> 8) & 0xFF00FFu) * fx;
  return (rb & 0xFFFFu) | (uint64_t{ga & 0xFFFFu} << 16) | (uint64_t{rb >> 16} << 32) |
         (uint64_t{ga >> 16} << 48);
}

}  // namespace ovr
