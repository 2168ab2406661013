// What the drawing and blitting commands share besides the current target
// and the bracket of gfx.h: the inside test, blit clipping and display
// operations on surfaces that may be locked.
#pragma once

#include <cstdint>

#include "vm/gfx/gfx.h"
#include "vm/gfx/surface_checks.h"

namespace ovm::gfx {

// Whether the current surface of target t is locked and its lock still
// names its storage (the current FX image's buffer checked as the bracket
// checks it).
inline bool CurrentLockHeld(const Target& t) {
  if (TargetIsFXImage(t)) {
    const ImageRecord& image = *g_surface.image;
    return image.lock.locked != 0 && CurrentFXSound(image) && FXLockMatches(image);
  }
  return t.valid && LockStillHeld(CurrentView());
}

// The kinds that drawing uses: video, FX and texture.
inline bool DrawableKind(int32_t kind) {
  return kind == OV_KIND_VIDEO || kind == OV_KIND_FX || kind == OV_KIND_TEXTURE;
}
inline bool DisplayKind(int32_t kind) { return kind == OV_KIND_VIDEO || kind == OV_KIND_TEXTURE; }

// left <= x < right and top <= y < bottom.
inline bool Inside(const OV_Viewport& v, int64_t x, int64_t y) {
  return x >= v.left && x < v.right && y >= v.top && y < v.bottom;
}

// A rectangle in 64 bits, far edges exclusive, so that x + width never wraps.
struct Rect64 {
  int64_t x1, y1, x2, y2;
  int64_t Width() const { return x2 - x1; }
  int64_t Height() const { return y2 - y1; }
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
  OV_Rect Narrow() const {
    return {static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
            static_cast<int32_t>(y2)};
  }
};

// One axis of BlitClip: a far edge at or beyond hi comes back to it, a near
// edge before lo moves up to it, the source edges following. Reports
// whether either test held.
inline bool ClipBlitAxis(int64_t& d1, int64_t& d2, int64_t& s1, int64_t& s2, int64_t lo,
                         int64_t hi) {
  const bool far = d2 >= hi, near = d1 < lo;
  if (far) s2 -= d2 - hi, d2 = hi;
  if (near) s1 += lo - d1, d1 = lo;
  return far || near;
}

// Clips a destination rectangle d and its source s (of the same size) to the
// viewport. Reports whether anything was clipped; a far edge lying exactly
// on the viewport's far edge counts.
inline bool BlitClip(const OV_Viewport& v, Rect64& s, Rect64& d) {
  const bool across = ClipBlitAxis(d.x1, d.x2, s.x1, s.x2, v.left, v.right);
  const bool down = ClipBlitAxis(d.y1, d.y2, s.y1, s.y2, v.top, v.bottom);
  return across || down;
}

// A display surface refuses fills and blits while it is locked: runs op with
// surfaces a and b (b may be a, or 0 for none) unlocked, and locks again
// those that were locked. op does not run when an unlock fails.
template <class Op>
void WithDisplayUnlocked(int32_t a, int32_t b, Op&& op) {
  auto unlockIfLocked = [](int32_t n, bool* was) {
    const OV_LockBlock* lock = n != 0 ? OV_GetLockBufferPtr(n) : nullptr;
    *was = lock && lock->locked != 0;
    return !*was || OV_UnLockSurface(n) == 1;
  };
  bool aWas = false, bWas = false;
  const bool distinct = b != 0 && b != a;
  if (unlockIfLocked(a, &aWas) && (!distinct || unlockIfLocked(b, &bWas))) op();
  if (bWas) OV_LockSurface(b);
  if (aWas) OV_LockSurface(a);
}

}  // namespace ovm::gfx
