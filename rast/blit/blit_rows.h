// The row loop of the rectangle kernels, included by the plain and the wide
// kernel files. Internal linkage, so a file compiled for AVX2 keeps its own
// copy, and a wide row kernel inlines into its loop.
#pragma once

#include "rast/blit/blit_kernels.h"

namespace ovr {
namespace {

// Rows of up to this many bytes have their next lines requested ahead: the
// rows of a sprite land on scattered lines that the processor's own
// prefetcher does not foresee, while long rows stream well without help.
constexpr size_t kPrefetchRowBytes = 1024;

// Asks for the lines of row `row`, the destination's for writing.
inline void PrefetchRow(const BlitRows& r, ptrdiff_t row) {
  const uint8_t* d = r.dst + row * r.dstPitch;
  const uint8_t* s = r.src + row * r.srcPitch;
  for (size_t o = 0; o < r.dstRowBytes; o += 64) __builtin_prefetch(d + o, 1);
  __builtin_prefetch(d + r.dstRowBytes - 1, 1);
  for (size_t o = 0; o < r.srcRowBytes; o += 64) __builtin_prefetch(s + o, 0);
  __builtin_prefetch(s + r.srcRowBytes - 1, 0);
}

// The rectangle form of a row kernel: Row runs once per row (inlined where
// the compiler can see it), short rows with the rows ahead prefetched.
template <BlitRowFn Row>
void RowsOf(const BlitRows& r) {
  constexpr ptrdiff_t kAhead = 4;
  uint8_t* d = r.dst;
  const uint8_t* s = r.src;
  if (r.dstRowBytes <= kPrefetchRowBytes && r.srcRowBytes <= kPrefetchRowBytes) {
    for (ptrdiff_t i = 1; i < kAhead && i < r.h; ++i) PrefetchRow(r, i);
    for (ptrdiff_t i = 0; i < r.h; ++i, d += r.dstPitch, s += r.srcPitch) {
      if (i + kAhead < r.h) PrefetchRow(r, i + kAhead);
      Row(d, s, r.w, r.mask);
    }
    return;
  }
  for (ptrdiff_t i = 0; i < r.h; ++i, d += r.dstPitch, s += r.srcPitch) Row(d, s, r.w, r.mask);
}

}  // namespace
}  // namespace ovr
