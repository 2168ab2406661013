// The line command's clipper: a segment of float end points against a
// rectangle whose four bounds are all inclusive, giving the integer end
// points to draw.
#pragma once

#include <cstdint>

namespace ovm::gfx {

// Inclusive bounds: a point is inside when left <= x <= right and
// top <= y <= bottom.
struct ClipRect {
  int32_t left, top, right, bottom;
};

enum class LineClip : uint8_t {
  kRejected,   // nothing to draw
  kUnclipped,  // both ends inside: the coordinates truncated toward zero
  kClipped,    // the ends moved onto the rectangle's edges, rounded down
};

struct ClippedLine {
  LineClip result = LineClip::kRejected;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // valid unless rejected, inside the rectangle
};

// Clips (x1, y1)-(x2, y2) against r. A NaN or infinite coordinate, or an
// empty rectangle, is rejected. When both ends lie outside, the right edge
// is one row shorter than the others (it stops at bottom - 1), and when
// only one end finds an edge, both ends become that hit point: a single
// pixel.
ClippedLine ClipLine(float x1, float y1, float x2, float y2, const ClipRect& r);

}  // namespace ovm::gfx
