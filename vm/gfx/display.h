// Calls into the host's display objects that never go through a null
// object, table or operation: a missing one fails like a refused call.
#pragma once

#include <cstdint>

#include "orvane/ov_platform.h"

namespace ovm::gfx {

// The surface and device wrappers here test the object, its ops table and the one slot they need,
// left to right, so a null stops the chain before it is dereferenced. The object is then passed as
// the slot's first argument, and the host's result comes back unchanged. DisplayCreate alone turns
// that result into a pointer.
inline int32_t DisplayLock(OV_DisplaySurface* s, OV_LockedSurface* out) {
  return s && s->ops && s->ops->Lock ? s->ops->Lock(s, out) : OV_ERR_INVALID;
}
inline int32_t DisplayUnlock(OV_DisplaySurface* s) {
  return s && s->ops && s->ops->Unlock ? s->ops->Unlock(s) : OV_ERR_INVALID;
}
// Only dst is tested: src and srcRect go through as given, since a colour fill such as DisplayFill
// passes null for both.
inline int32_t DisplayBlt(OV_DisplaySurface* dst, const OV_Rect* dstRect, OV_DisplaySurface* src,
                          const OV_Rect* srcRect, uint32_t flags, uint32_t fillColour) {
  return dst && dst->ops && dst->ops->Blt
             ? dst->ops->Blt(dst, dstRect, src, srcRect, flags, fillColour)
             : OV_ERR_INVALID;
}
inline int32_t DisplayBltFast(OV_DisplaySurface* dst, int32_t x, int32_t y, OV_DisplaySurface* src,
                              const OV_Rect* srcRect, uint32_t flags) {
  return dst && dst->ops && dst->ops->BltFast ? dst->ops->BltFast(dst, x, y, src, srcRect, flags)
                                              : OV_ERR_INVALID;
}
inline int32_t DisplaySetColourKey(OV_DisplaySurface* s, uint32_t colour) {
  // The slot takes two colour values; both get the same one.
  return s && s->ops && s->ops->SetColourKey ? s->ops->SetColourKey(s, colour, colour)
                                             : OV_ERR_INVALID;
}
inline int32_t DisplayRelease(OV_DisplaySurface* s) {
  return s && s->ops && s->ops->Release ? s->ops->Release(s) : OV_ERR_INVALID;
}

// A new surface, or null when the device cannot make one.
inline OV_DisplaySurface* DisplayCreate(OV_DisplayDevice* device,
                                        const OV_SurfaceRequest& request) {
  if (!device || !device->ops || !device->ops->CreateSurface) return nullptr;
  // Starts null, so a call that succeeds without storing a surface still yields null.
  OV_DisplaySurface* made = nullptr;
  // Only negative results count as failure; 0 and positive codes return made.
  if (device->ops->CreateSurface(device, &request, &made) < 0) return nullptr;
  return made;
}

inline int32_t EnumTextureFormats(OV_TextureDevice* device, OV_TextureFormatCallback callback,
                                  void* context) {
  return device && device->ops && device->ops->EnumTextureFormats
             ? device->ops->EnumTextureFormats(device, callback, context)
             : OV_ERR_INVALID;
}

}  // namespace ovm::gfx
