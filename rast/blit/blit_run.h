// Clipping and the row loops shared by RAST_Blit and RAST_BlitFX, including
// the ordering that makes copies within one buffer behave like memmove.
#pragma once

#include <cstdint>

#include "rast/blit/blit_kernels.h"
#include "rast/core/render_state.h"

namespace ovr::blit {

// A clipped blit: source (sx, sy), destination (dx, dy), w x h pixels. All
// arithmetic is in 64 bits, so no argument values overflow.
struct BlitRect {
  int64_t sx, sy, dx, dy, w, h;
};

// Clips the source rectangle (x1, y1)-(x2, y2), placed at (dx, dy), to the
// viewport: the right and bottom edges are lowered, the left and top edges
// raised together with the destination. False when nothing is left.
bool ClipBlit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
              const Viewport& view, BlitRect* out);

// Runs kernel `kernel` of `set` over the clipped rectangle from src to dst:
// its rectangle form when the two share no memory, otherwise its row form
// in an order that gives the result of reading the whole source before
// writing.
void RunBlitRows(const KernelSet& set, BlitKernel kernel, const RenderTarget& dst,
                 const RenderTarget& src, const BlitRect& r, uint32_t mask);

// One effect blit: the destination kernel reads the source (and the blend
// target when `blend` is set); the optional write-back kernel then rewrites
// the source rectangle from the old source and the colour.
struct FxPass {
  FxRowFn toDest = nullptr;
  FxRowFn toSource = nullptr;
  const RenderTarget* blend = nullptr;
  uint32_t colour = 0;
};

// Runs an effect blit. When the destination shares memory with the source
// or the blend rectangle, both are read whole first; then every destination
// row is written, then every write-back row, so the write-back wins where
// the destination and source rectangles overlap.
void RunFxRows(const FxPass& pass, const RenderTarget& dst, const RenderTarget& src,
               const BlitRect& r);

}  // namespace ovr::blit
