// The plain row kernels of the rectangle effects, one pixel at a time, and
// the choice between them and the wide forms.
#include "rast/core/cpu.h"
#include "rast/prims/rect_rows.h"

namespace ovr {
namespace {

// p[i] = min(255, (p[i] * f) >> 8)
void FadeBytes(uint8_t* p, int64_t n, uint32_t f) {
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t v = (p[i] * f) >> 8;
    p[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

// word = top byte | ((225 r + 723 g + 76 b) >> 10) * 0x010101
void GreyWords(uint8_t* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i, p += 4) {
    const uint32_t grey = (225u * p[2] + 723u * p[1] + 76u * p[0]) >> 10;
    p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
  }
}

// sums[i + 1] = column sums of the three rows at i; sums[0] and sums[w + 1]
// repeat the edge columns; out[i] = divide(sums[i] + sums[i + 1] + sums[i + 2]).
void BlurRow(const uint32_t* up, const uint32_t* mid, const uint32_t* down, uint32_t* out,
             int64_t w, const BlurDivide& divide, uint64_t* sums) {
  for (int64_t i = 0; i < w; ++i) sums[i + 1] = Lanes(up[i]) + Lanes(mid[i]) + Lanes(down[i]);
  sums[0] = sums[1];
  sums[w + 1] = sums[w];
  for (int64_t i = 0; i < w; ++i) {
    const uint64_t s = sums[i] + sums[i + 1] + sums[i + 2];  // each lane at most 9 * 255
    uint32_t px = 0;
    for (int k = 0; k < 4; ++k)
      px |= static_cast<uint32_t>(divide.table[(s >> (16 * k)) & 0xFFFFu]) << (8 * k);
    out[i] = px;
  }
}

// out lane k = (top_k (256 - fy) + bottom_k fy) >> 16
void BlendRows(const uint64_t* top, const uint64_t* bottom, uint32_t* out, int64_t n, uint32_t fy) {
  for (int64_t j = 0; j < n; ++j) {
    uint32_t px = 0;
    for (int k = 0; k < 4; ++k) {
      const auto t = static_cast<uint32_t>((top[j] >> (16 * k)) & 0xFFFFu);
      const auto b = static_cast<uint32_t>((bottom[j] >> (16 * k)) & 0xFFFFu);
      px |= ((t * (256 - fy) + b * fy) >> 16) << (8 * k);
    }
    out[j] = px;
  }
}

void BlendWordRow(const uint8_t* row, const LinearColumn* columns, int64_t n, int64_t,
                  uint64_t* out) {
  const auto word = [row](int32_t x) {
    uint32_t v;
    __builtin_memcpy(&v, row + static_cast<intptr_t>(x) * 4, 4);
    return v;
  };
  for (int64_t k = 0; k < n; ++k)
    out[k] = HorizontalBlend(word(columns[k].x0), word(columns[k].x1), columns[k].fx);
}

void SwapReversed(uint8_t* a, uint8_t* last, int64_t n) {
  for (int64_t k = 0; k < n; ++k, a += 4, last -= 4)
    for (int b = 0; b < 4; ++b) {
      const uint8_t t = a[b];
      a[b] = last[b];
      last[b] = t;
    }
}

constexpr RectRowKernels kPlain = {&FadeBytes, &GreyWords,    &BlurRow,
                                   &BlendRows, &BlendWordRow, &SwapReversed};

}  // namespace

const RectRowKernels& PlainRectRows() { return kPlain; }

const RectRowKernels& RectRows() {
#if defined(__x86_64__)
  const int level = VectorLevel(Cpu().Features());
  if (level & 2) return Avx2RectRows();
  if (level & 1) return Sse2RectRows();
#endif
  return kPlain;
}

}  // namespace ovr
