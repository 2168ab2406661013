/*
 * Clips a blit to the viewport and runs row kernels over what is left, with source and destination
 * allowed to share a buffer. ClipBlit yields at least one row and one pixel, and the address spans
 * in both runners rely on that. Disjoint spans are worked directly; overlapping ones need a chosen
 * row order or copies in the shared scratch blocks. Those blocks are obtained before the first
 * pixel is written, so a failed allocation leaves the targets unchanged.
 */
#include "rast/blit/blit_run.h"

#include <cstdlib>
#include <cstring>

namespace ovr::blit {
namespace {

uint8_t* PixelAt(const RenderTarget& t, int64_t x, int64_t y) {
  return t.pixels + static_cast<intptr_t>(y) * t.pitch +
         static_cast<intptr_t>(x) * BytesPerPixel(t.format);
}

// The byte range [lo, hi) that `rows` rows of `rowBytes` starting at `first`
// with `pitch` between them can touch.
struct Span {
  uintptr_t lo, hi;
};

// Needs rows >= 1. With a negative pitch the last row has the lowest address: three rows of 40
// bytes from address 1000 with pitch -100 give [800, 1040).
Span SpanOf(const uint8_t* first, intptr_t pitch, size_t rowBytes, int64_t rows) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(first);
  const uintptr_t b = a + static_cast<uintptr_t>(static_cast<intptr_t>(rows - 1) * pitch);
  return {a < b ? a : b, (a < b ? b : a) + rowBytes};
}

// Spans include the gaps between rows, so side-by-side rectangles in one buffer can count as
// sharing; that only selects a slower path.
bool Intersect(Span a, Span b) { return a.lo < b.hi && b.lo < a.hi; }

// Growable scratch rows, one per slot, kept between calls (single-threaded).
struct Scratch {
  uint8_t* data = nullptr;
  size_t size = 0;
};
Scratch gScratch[2];

uint8_t* ScratchBytes(int slot, size_t bytes) {
  Scratch& s = gScratch[slot];
  if (bytes > s.size) {
    // On failure the old block stays valid, so data and size change only after the check. Growth
    // may move the block, which ends the use of earlier pointers into this slot.
    void* grown = std::realloc(s.data, bytes);
    if (!grown) return nullptr;
    s.data = static_cast<uint8_t*>(grown);
    s.size = bytes;
  }
  return s.data;
}

// Copies h rows of rowBytes into a contiguous scratch block; null when the
// block cannot be had (the blit then draws nothing).
const uint8_t* StageRows(int slot, const uint8_t* first, intptr_t pitch, size_t rowBytes,
                         int64_t h) {
  size_t bytes;
  if (__builtin_mul_overflow(rowBytes, static_cast<size_t>(h), &bytes)) return nullptr;
  uint8_t* block = ScratchBytes(slot, bytes);
  if (!block) return nullptr;
  for (int64_t i = 0; i < h; ++i)
    std::memcpy(block + static_cast<size_t>(i) * rowBytes, first + i * pitch, rowBytes);
  return block;
}

size_t RowBytes(const RenderTarget& t, int64_t w) {
  return static_cast<size_t>(w) * static_cast<size_t>(BytesPerPixel(t.format));
}

}  // namespace

bool ClipBlit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
              const Viewport& view, BlitRect* out) {
  int64_t sx = x1, sy = y1, ex = x2, ey = y2, tx = dx, ty = dy;
  const int64_t w = ex - sx, h = ey - sy;
  if (tx > view.right || ty > view.bottom || tx + w < view.left || ty + h < view.top) return false;
  // The right edge is cut before the left one moves tx, because tx + w needs the unclipped
  // position. Source 0 to 100 placed at -10 in a view of 0 to 50: ex becomes 60, then sx becomes
  // 10, leaving 50 pixels.
  if (tx + w > view.right) ex -= tx + w - view.right;
  if (tx < view.left) {
    sx += view.left - tx;
    tx = view.left;
  }
  if (ty + h > view.bottom) ey -= ty + h - view.bottom;
  if (ty < view.top) {
    sy += view.top - ty;
    ty = view.top;
  }
  // Also rejects inverted source rectangles and those that only touch a viewport edge, which pass
  // the first test.
  if (ex - sx < 1 || ey - sy < 1) return false;
  *out = {sx, sy, tx, ty, ex - sx, ey - sy};
  return true;
}

void RunBlitRows(const KernelSet& set, BlitKernel kernel, const RenderTarget& dst,
                 const RenderTarget& src, const BlitRect& r, uint32_t mask) {
  uint8_t* d0 = PixelAt(dst, r.dx, r.dy);
  const uint8_t* s0 = PixelAt(src, r.sx, r.sy);
  const size_t dRow = RowBytes(dst, r.w), sRow = RowBytes(src, r.w);
  const intptr_t dp = dst.pitch, sp = src.pitch;
  if (!Intersect(SpanOf(d0, dp, dRow, r.h), SpanOf(s0, sp, sRow, r.h))) {
    set.rect[kernel](BlitRows{d0, s0, dp, sp, r.w, r.h, dRow, sRow, mask});
    return;
  }
  const BlitRowFn row = set.blit[kernel];
  const intptr_t reach = dp < 0 ? -dp : dp;
  if (dp == sp && static_cast<size_t>(reach) >= (dRow > sRow ? dRow : sRow)) {
    // Rows never reach into their neighbours: write the rows at higher
    // addresses first when the destination lies above the source in memory
    // (lower ones first otherwise), and read a row that its own destination
    // row overlaps through a copy.
    const bool higherFirst = reinterpret_cast<uintptr_t>(d0) > reinterpret_cast<uintptr_t>(s0);
    // Higher addresses are the later rows with a positive pitch but the earlier rows with a
    // negative one.
    const bool bottomUp = higherFirst == (dp > 0);
    uint8_t* copy = ScratchBytes(0, sRow);
    if (!copy) return;
    for (int64_t k = 0; k < r.h; ++k) {
      const int64_t i = bottomUp ? r.h - 1 - k : k;
      uint8_t* d = d0 + i * dp;
      const uint8_t* s = s0 + i * sp;
      if (Intersect(SpanOf(d, dp, dRow, 1), SpanOf(s, sp, sRow, 1))) {
        std::memcpy(copy, s, sRow);
        s = copy;
      }
      row(d, s, r.w, mask);
    }
    return;
  }
  // Any other sharing: read the whole source rectangle first.
  const uint8_t* staged = StageRows(0, s0, sp, sRow, r.h);
  if (!staged) return;
  for (int64_t i = 0; i < r.h; ++i)
    row(d0 + i * dp, staged + static_cast<size_t>(i) * sRow, r.w, mask);
}

void RunFxRows(const FxPass& pass, const RenderTarget& dst, const RenderTarget& src,
               const BlitRect& r) {
  uint8_t* d0 = PixelAt(dst, r.dx, r.dy);
  uint8_t* s0 = PixelAt(src, r.sx, r.sy);
  // The blend target is read at the source coordinates, not the destination's.
  const uint8_t* b0 = pass.blend ? PixelAt(*pass.blend, r.sx, r.sy) : nullptr;
  const size_t rowBytes = RowBytes(src, r.w);
  const intptr_t dp = dst.pitch, sp = src.pitch;
  intptr_t bp = pass.blend ? pass.blend->pitch : 0;
  const Span ds = SpanOf(d0, dp, rowBytes, r.h);
  const bool srcShared = Intersect(ds, SpanOf(s0, sp, rowBytes, r.h));
  const bool blendShared = b0 && Intersect(ds, SpanOf(b0, bp, rowBytes, r.h));
  if (!srcShared && !blendShared) {
    for (int64_t i = 0; i < r.h; ++i) {
      uint8_t* s = s0 + i * sp;
      pass.toDest(d0 + i * dp, s, b0 ? b0 + i * bp : nullptr, pass.colour, r.w);
      // Must follow toDest, as it overwrites the source row in place.
      if (pass.toSource) pass.toSource(s, s, nullptr, pass.colour, r.w);
    }
    return;
  }
  const uint8_t* st = StageRows(0, s0, sp, rowBytes, r.h);
  if (!st) return;
  const intptr_t stp = static_cast<intptr_t>(rowBytes);
  if (blendShared) {
    // Slot 1 keeps the staged source in slot 0 intact; the staged rows are packed, hence the new
    // pitch.
    b0 = StageRows(1, b0, bp, rowBytes, r.h);
    if (!b0) return;
    bp = stp;
  }
  for (int64_t i = 0; i < r.h; ++i) {
    pass.toDest(d0 + i * dp, st + i * stp, b0 ? b0 + i * bp : nullptr, pass.colour, r.w);
  }
  if (!pass.toSource) return;
  // Reads the staged source, since the destination rows may already have overwritten the original.
  for (int64_t i = 0; i < r.h; ++i)
    pass.toSource(s0 + i * sp, st + i * stp, nullptr, pass.colour, r.w);
}

}  // namespace ovr::blit
