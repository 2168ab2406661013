// Boxes: outline and filled, and the shade box with colours from its corners.
#include <algorithm>

#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

// The outline: both corners included, edges clipped to the viewport; each
// corner pixel is written by a horizontal and a vertical edge. Where an
// edge's visible part is a single pixel it is still drawn (once).
void OutlineBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                int32_t mode) {
  const Viewport& v = gState.view;
  const int32_t cl = std::max(left, v.left), cr = std::min(right, v.right - 1);
  const int32_t ct = std::max(top, v.top), cb = std::min(bottom, v.bottom - 1);
  const bool topIn = top >= v.top, bottomIn = bottom >= v.top && bottom < v.bottom;
  const bool leftIn = left >= v.left && left < v.right,
             rightIn = right >= v.left && right < v.right;
  if (cl < cr) {
    if (topIn) WriteLine(cl, top, cr, top, colour, mode);
    if (bottomIn) WriteLine(cl, bottom, cr, bottom, colour, mode);
  }
  if (ct < cb) {
    if (leftIn) WriteLine(left, ct, left, cb, colour, mode);
    if (rightIn) WriteLine(right, ct, right, cb, colour, mode);
  }
  if (cl == cr && ct == cb) {
    // One visible pixel: drawn when it lies on the outline.
    if (cl == left || cl == right || ct == top || ct == bottom)
      WriteLine(cl, ct, cl, ct, colour, mode);
  } else if (cl == cr && cl != left && cl != right) {
    // One visible column between the side edges: its top and bottom pixels.
    if (topIn) WriteLine(cl, top, cl, top, colour, mode);
    if (bottomIn) WriteLine(cl, bottom, cl, bottom, colour, mode);
  } else if (ct == cb && ct != top && ct != bottom) {
    // One visible row between the top and bottom edges: its side pixels.
    if (leftIn) WriteLine(left, ct, left, ct, colour, mode);
    if (rightIn) WriteLine(right, ct, right, ct, colour, mode);
  }
}

// Columns left .. right - 1 of rows top .. bottom - 1, already clipped; mode
// 0 is the plain fill, the value stored solid through the copy filler.
void FillBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value,
             int32_t mode) {
  FillRect(left, top, right, bottom, value, mode == 0 ? kInkCopy2 : mode);
}

// One colour channel of a colour word as 16.16.
int64_t Channel16(uint32_t colour, int shift) { return int64_t{(colour >> shift) & 0xFF} << 16; }

// A colour word (alpha 0) from three 16.16 channels.
int32_t PackChannels(const int64_t (&c)[3]) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) out |= static_cast<uint32_t>((c[k] >> 16) & 0xFF) << (16 - 8 * k);
  return static_cast<int32_t>(out);
}

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API void RAST_Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                          int32_t flags) {
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const Viewport& v = gState.view;
  if (left >= v.right || right < v.left || top >= v.bottom || bottom < v.top) return;
  const int32_t mode = flags & 0xFFF0;
  if (flags & 1) {
    OutlineBox(left, top, right, bottom, colour, mode == 0 ? kInkCopy : mode);
  } else if (flags & 2) {
    FillBox(std::max(left, v.left), std::max(top, v.top), std::min(right, v.right),
            std::min(bottom, v.bottom), RGBForDest(colour), mode);
  }
}

OV_RAST_API void RAST_ShadeBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t cTL,
                               uint32_t cTR, uint32_t cBR, uint32_t cBL, int32_t mode) {
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const Viewport& v = gState.view;
  if (left > v.right || right < v.left || top > v.bottom || bottom < v.top) return;
  const int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
  if (width <= 0 || height <= 0) return;
  // Edge colours in 16.16 per channel; each steps by (end - start) / height per row.
  int64_t edgeL[3], edgeR[3], stepL[3], stepR[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    edgeL[k] = Channel16(cTL, shift);
    edgeR[k] = Channel16(cTR, shift);
    stepL[k] = (Channel16(cBL, shift) - edgeL[k]) / height;
    stepR[k] = (Channel16(cBR, shift) - edgeR[k]) / height;
  }
  // Rows above the viewport: advance the edges by (viewport top - top) steps at once.
  if (top < v.top) {
    const int64_t skip = int64_t{v.top} - top;
    for (int k = 0; k < 3; ++k) {
      edgeL[k] += stepL[k] * skip;
      edgeR[k] += stepR[k] * skip;
    }
    top = v.top;
  }
  bottom = std::min(bottom, v.bottom);
  const int32_t spanLeft = std::max(left, v.left), spanRight = std::min(right, v.right);
  // The span's end colours sit e = (viewport left - left) and f pixels along the row.
  const int64_t e = left < v.left ? int64_t{v.left} - left : 0;
  const int64_t f = right > v.right ? int64_t{v.right} - left : width;
  const int32_t fillMode = ShapeInk(mode);
  SpanBatch batch([fillMode](const SpanRecord* spans, int32_t count) {
    FillGouraudSpans(spans, count, 0, fillMode);
  });
  for (int32_t y = top; y < bottom; ++y) {
    // Per-pixel step per channel: s = (R - L) / width; ends at L + e * s and L + f * s.
    int64_t lc[3], rc[3];
    for (int k = 0; k < 3; ++k) {
      const int64_t s = (edgeR[k] - edgeL[k]) / width;
      lc[k] = edgeL[k] + e * s;
      rc[k] = edgeL[k] + f * s;
      edgeL[k] += stepL[k];
      edgeR[k] += stepR[k];
    }
    batch.Add(y, spanLeft, spanRight, PackChannels(lc), PackChannels(rc));
  }
}

}  // extern "C"
