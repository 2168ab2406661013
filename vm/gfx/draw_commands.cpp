// The drawing commands on the current surface: clear, dots and point reads,
// run lengths, boxes, shade boxes, circles, ellipses, lines and collision
// shapes. Each rejects or clips against the current viewport here, then
// hands one rasteriser call to the lock bracket; a filled box on a display
// surface is a display colour fill instead.
#include <algorithm>
#include <utility>

#include "orvane/ov_vm.h"
#include "vm/gfx/commands.h"
#include "vm/gfx/display.h"
#include "vm/gfx/line_clip.h"

using namespace ovm::gfx;

namespace {

// Ink of the dot commands: mode & 0xFFF0, or the plain dot (1) for modes 0 to 15.
int32_t DotInk(int32_t mode) {
  const int32_t ink = mode & 0xFFF0;
  return ink != 0 ? ink : 1;
}

// The rectangle of a display fill: the fill flags, waiting and queued.
constexpr uint32_t kFillFlags = OV_BLT_COLOURFILL | OV_BLT_WAIT | OV_BLT_ASYNC;

// Fills r (inside the surface) of the current display surface with the
// colour word, unlocking a locked surface for the fill.
void DisplayFill(const Rect64& r, uint32_t colour) {
  if (r.Empty()) return;
  OV_DisplaySurface* surface = OV_GetGfxSurface(g_surface.current);
  if (!surface) return;
  const OV_Rect rect = r.Narrow();
  WithDisplayUnlocked(g_surface.current, 0,
                      [&] { DisplayBlt(surface, &rect, nullptr, nullptr, kFillFlags, colour); });
}

// The box after sorting, rejecting and clamping its corners to the viewport.
void Box(const Target& t, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour,
         int32_t mode) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const OV_Viewport& v = t.v;
  if (x2 < v.left || x1 >= v.right || y2 < v.top || y1 >= v.bottom) return;
  const Rect64 r{std::max<int64_t>(x1, v.left), std::max<int64_t>(y1, v.top),
                 std::min<int64_t>(x2, v.right), std::min<int64_t>(y2, v.bottom)};
  if (DisplayKind(t.kind) && mode == 2) {
    DisplayFill(r, colour);
    return;
  }
  if (!DrawableKind(t.kind) || !g_rast.RAST_Box) return;
  const OV_Rect c = r.Narrow();
  LockBracket(t, [&] { g_rast.RAST_Box(c.left, c.top, c.right, c.bottom, colour, mode); });
}

// Whether the box from (cx - rx, cy - ry) to (cx + rx, cy + ry) can reach
// the viewport, with both far edges inclusive.
bool ReachesViewport(const OV_Viewport& v, int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
  return !(cx + rx < v.left || cx - rx >= v.right || cy + ry < v.top || cy - ry >= v.bottom);
}

}  // namespace

extern "C" {

void OV_Cls(uint32_t colour) {
  const Target t = CurrentTarget();
  if (t.valid) Box(t, t.v.left, t.v.top, t.v.right, t.v.bottom, colour, 2);
}

void OV_Dot(int32_t x, int32_t y, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !Inside(t.v, x, y) || !g_rast.RAST_FastDot) return;
  LockBracket(t, [&] { g_rast.RAST_FastDot(x, y, colour, DotInk(mode)); });
}

// Clipped only: the host has locked the current surface. The rasteriser is
// pointed at that surface's pixels, never left on a buffer an earlier
// command gave it, which may be gone, and only while the lock still names
// the surface's storage.
void OV_Dot2(int32_t x, int32_t y, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !Inside(t.v, x, y) || !g_rast.RAST_FastDot || !g_rast.RAST_SetBuffer) return;
  if (!CurrentLockHeld(t)) return;
  const OV_LockBlock& lock = *g_surface.lock;
  g_rast.RAST_SetBuffer(lock.pixels, lock.pitch, lock.format);
  g_rast.RAST_FastDot(x, y, colour, DotInk(mode));
}

// A lock whose storage has gone leaves the rasteriser no buffer at all, so
// that the unchecked dots after it draw nothing rather than into memory the
// surface no longer owns.
void OV_FastDot_SetCurrentBuffer(void) {
  const Target t = CurrentTarget();
  if (!t.valid || !g_rast.RAST_SetBuffer || g_surface.lock->locked == 0) return;
  const OV_LockBlock& lock = *g_surface.lock;
  if (CurrentLockHeld(t)) {
    g_rast.RAST_SetBuffer(lock.pixels, lock.pitch, lock.format);
  } else {
    g_rast.RAST_SetBuffer(nullptr, 0, 0);
  }
}

// No checks at all: the caller has locked the surface, set the buffer and
// keeps (x, y) inside it.
void OV_FastDot(int32_t x, int32_t y, uint32_t colour, int32_t mode) {
  if (g_rast.RAST_FastDot) g_rast.RAST_FastDot(x, y, colour, mode);
}

uint32_t OV_FastPoint(int32_t x, int32_t y) {
  return g_rast.RAST_FastPoint ? g_rast.RAST_FastPoint(x, y) : 0;
}

uint32_t OV_Point(int32_t x, int32_t y) {
  const Target t = CurrentTarget();
  if (!t.valid || !Inside(t.v, x, y) || !DrawableKind(t.kind) || !g_rast.RAST_Point) return 0;
  uint32_t colour = 0;
  LockBracket(t, [&] { colour = g_rast.RAST_Point(x, y); });
  return colour;
}

int32_t OV_PixelRunLength(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour) {
  const Target t = CurrentTarget();
  if (!t.valid || !Inside(t.v, x, y) || !DrawableKind(t.kind) || !g_rast.RAST_PixelRunLength)
    return 0;
  int32_t count = 0;
  LockBracket(t, [&] { count = g_rast.RAST_PixelRunLength(x, y, dx, dy, colour); });
  return count;
}

void OV_Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (t.valid) Box(t, x1, y1, x2, y2, colour, mode);
}

// The corners are sorted for the rejection test only; the rasteriser gets
// them as given, with their colours (top left, top right, bottom right,
// bottom left). alpha is not used.
void OV_ShadeBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c1, uint32_t c2,
                 uint32_t c3, uint32_t c4, int32_t mode, int32_t /*alpha*/) {
  const Target t = CurrentTarget();
  if (!t.valid || !DrawableKind(t.kind) || !g_rast.RAST_ShadeBox) return;
  const OV_Viewport& v = t.v;
  if (std::max(x1, x2) < v.left || std::min(x1, x2) >= v.right || std::max(y1, y2) < v.top ||
      std::min(y1, y2) >= v.bottom)
    return;
  LockBracket(t, [&] { g_rast.RAST_ShadeBox(x1, y1, x2, y2, c1, c2, c3, c4, mode); });
}

void OV_Circle(int32_t x, int32_t y, int32_t radius, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !DrawableKind(t.kind) || !g_rast.RAST_Circle) return;
  if (!ReachesViewport(t.v, x, y, radius, radius)) return;
  LockBracket(t, [&] { g_rast.RAST_Circle(x, y, radius, colour, mode); });
}

void OV_Ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !DrawableKind(t.kind) || !g_rast.RAST_Ellipse) return;
  if (!ReachesViewport(t.v, x, y, rx, ry)) return;
  LockBracket(t, [&] { g_rast.RAST_Ellipse(x, y, rx, ry, colour, mode); });
}

// Clipped to the viewport's pixels (every bound inclusive) here, because the
// rasteriser's line writer does not clip.
void OV_Line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !DrawableKind(t.kind) || !g_rast.RAST_WriteLine) return;
  const ClipRect r{t.v.left, t.v.top, t.v.right - 1, t.v.bottom - 1};
  const ClippedLine line = ClipLine(x1, y1, x2, y2, r);
  if (line.result == LineClip::kRejected) return;
  LockBracket(t, [&] { g_rast.RAST_WriteLine(line.x1, line.y1, line.x2, line.y2, colour, mode); });
}

void OV_DrawShape(void* rowHeads, int32_t reserved, uint32_t colour, int32_t mode) {
  const Target t = CurrentTarget();
  if (!t.valid || !DrawableKind(t.kind) || !g_rast.RAST_Draw_Shape_Span_Buffer) return;
  LockBracket(t, [&] { g_rast.RAST_Draw_Shape_Span_Buffer(rowHeads, reserved, colour, mode); });
}

}  // extern "C"
