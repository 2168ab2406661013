// What the surface and image code checks before it hands pixels on: the
// storage a surface draws to, whether a buffer still holds what its record
// says, and whether a lock still names it.
#pragma once

#include <cstdint>

#include "vm/gfx/gfx.h"

namespace ovm::gfx {

// The display surface a surface draws to: a screen's back surface, an
// image's video surface (kind 1) or texture (kind 4) while it owns it.
inline OV_DisplaySurface* DrawSurfaceOf(const ImageRecord& image) {
  switch (image.type.kind) {
    case OV_KIND_VIDEO:
      return image.videoPresent == 1 ? image.videoSurface : nullptr;
    case OV_KIND_TEXTURE:
      return image.texturePresent == 1 ? image.texture : nullptr;
    default:
      return nullptr;
  }
}
inline OV_DisplaySurface* DrawSurfaceOf(const SurfaceView& view) {
  if (view.screen) return view.screen->backSurface;
  return view.image ? DrawSurfaceOf(*view.image) : nullptr;
}

// Whether a locked display surface can take the record's pixels: a buffer,
// at least the record's size, and (for a drawable format) the format's
// bytes per pixel and a pitch that holds a row.
bool LockedFits(const OV_LockedSurface& got, const OV_SizeBlock& size, int32_t format);

// Whether an image owns the storage of a kind (1, 2 or 4).
inline bool StoragePresent(const ImageRecord& image, int32_t kind) {
  switch (kind) {
    case OV_KIND_VIDEO:
      return image.videoPresent == 1;
    case OV_KIND_FX:
      return image.fx.fxPresent == 1;
    case OV_KIND_TEXTURE:
      return image.texturePresent == 1;
    default:
      return false;
  }
}

// Whether a surface that is locked still holds what its lock block names:
// the storage of its kind is there and, for an FX buffer, still its own and
// at the address and pitch the lock took. A host that freed or replaced the
// storage under a lock gets no pixels.
inline bool LockStillHeld(const SurfaceView& view) {
  if (!view || view.lock->locked == 0) return false;
  switch (view.type->kind) {
    case OV_KIND_VIDEO:
    case OV_KIND_TEXTURE:
      return DrawSurfaceOf(view) != nullptr;
    case OV_KIND_FX:
      return view.image && FXBufferSound(*view.image) && FXLockMatches(*view.image);
    default:
      return false;
  }
}

// OV_LockSurface and OV_UnLockSurface for a surface already looked up.
int32_t LockView(const SurfaceView& view);
int32_t UnlockView(const SurfaceView& view);

}  // namespace ovm::gfx
