// What the surface and image code checks before it hands pixels on: the
// storage a surface draws to, whether a buffer still holds what its record
// says, and viewports kept inside their surface.
#pragma once

#include <cstdint>

#include "vm/gfx/gfx.h"

namespace ovm::gfx {

// Bytes per pixel of a PixelFormat code; 0 for any other code.
inline int32_t PixelBytes(int32_t format) {
  static constexpr int32_t kBytes[6] = {0, 2, 2, 3, 4, 4};
  return format >= 1 && format <= 5 ? kBytes[format] : 0;
}

// The display surface a surface draws to: a screen's back surface, an
// image's video surface (kind 1) or texture (kind 4) while it owns it.
OV_DisplaySurface* DrawSurfaceOf(const SurfaceView& view);

// v with every edge inside 0 .. width and 0 .. height, right >= left and
// bottom >= top.
OV_Viewport ClampViewport(const OV_Viewport& v, const OV_SizeBlock& size);

// Whether a locked display surface can take the record's pixels: a buffer,
// at least the record's size, and (for a drawable format) the format's
// bytes per pixel and a pitch that holds a row.
bool LockedFits(const OV_LockedSurface& got, const OV_SizeBlock& size, int32_t format);

// Whether an image owns the storage of a kind (1, 2 or 4).
inline bool StoragePresent(const ImageRecord& image, int32_t kind) {
  switch (kind) {
    case OV_KIND_VIDEO: return image.videoPresent == 1;
    case OV_KIND_FX: return image.fx.fxPresent == 1;
    case OV_KIND_TEXTURE: return image.texturePresent == 1;
    default: return false;
  }
}

// Whether an image's FX buffer is still its own: present, its bank still
// holding fxPixels with room for height rows of fxPitch, and a row of the
// lock block's and the FX block's pixels within fxPitch.
bool FXBufferSound(const ImageRecord& image);

// Whether a surface that is locked still holds what its lock block names:
// the storage of its kind is there and, for an FX buffer, still its own and
// at the address and pitch the lock took. A host that freed or replaced the
// storage under a lock gets no pixels.
bool LockStillHeld(const SurfaceView& view);

}  // namespace ovm::gfx
