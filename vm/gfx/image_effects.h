// The sizes the image effects work out before they allocate, so that their
// limits can be checked without making the surfaces they refuse.
#pragma once

#include <cstdint>

#include "orvane/ov_vm.h"

namespace ovm::gfx {

// The largest side OV_ImageScale makes.
inline constexpr int32_t kMaxScaledSide = 4000;

// A new side from the product or size f: 0 when f < 1 or NaN, else
// trunc(f) limited to kMaxScaledSide (never a float-to-integer overflow).
int32_t ScaledSide(float f);

// The blur's work bank for viewport v: one 32-bit word per column 0 to
// right - 1 of each row 0 to bottom - 1, plus one byte:
//   right x 4 x bottom + 1
// in 64 bits; -1 beyond 2^31 - 1 bytes or for a negative edge.
int64_t BlurWorkBytes(const OV_Viewport& v);

// The quad OV_ImageScale draws the old FX buffer with, w x h texels onto
// nw x nh pixels: destination x from 0 to max(nw, 2) and y from 0 to
// max(nh - 1, 1), texture u from 0 to w - 1 and v from 0 to h - 1, the
// corners in the order (left, top), (right, top), (right, bottom),
// (left, bottom). The rasteriser draws the bottom row of such a quad and
// spans from L to R - 1, so the first and last pixels take the first and
// last texels and a scale of 1 copies every texel to its own place.
struct ScaleQuad {
  int32_t x[4], y[4], u[4], v[4];
};
ScaleQuad ScaleQuadFor(int32_t w, int32_t h, int32_t nw, int32_t nh);

}  // namespace ovm::gfx
