// Surfaces: the record look-ups and accessors, the current surface, locking,
// viewports, the lock bracket every drawing command runs in, surface
// descriptions for the rasteriser, and the rectangle copy between surfaces.
#include <algorithm>
#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/gfx/display.h"
#include "vm/gfx/gfx.h"
#include "vm/gfx/surface_checks.h"

namespace ovm::gfx {

// Resolves surface numbers to views of screen or image records, and does the locking, describing
// and copying through those views. ViewOf is the common entry: a view points into the record
// itself, so what LockView and UnlockView write to the lock block is seen by later look-ups of
// that number. Drawing goes through BeginBracketAnyKind, which locks the current surface if needed
// and then points the rasteriser at its pixels. Rectangle copies are clipped in 64 bits first,
// then sent to the display or the rasteriser by the two storage kinds. The selection lives in
// g_surface, which OV_SetCurrentSurface fills and DropCurrent empties.
CurrentSurfaceState g_surface;

// Tries the number as a screen, then as an image. If it is neither, the view stays in its default
// state, which callers test with !v. Exactly one of the last two members is set on success.
SurfaceView ViewOf(int32_t n) {
  SurfaceView v;
  if (ScreenRecord* s = ScreenOf(n)) {
    v = {&s->size, &s->viewport, &s->lock, &s->type, s, nullptr};
  } else if (ImageRecord* image = ImageOf(n)) {
    v = {&image->size, &image->viewport, &image->lock, &image->type, nullptr, image};
  }
  return v;
}

bool LockedFits(const OV_LockedSurface& got, const OV_SizeBlock& size, int32_t format) {
  if (!got.pixels || got.width < size.width || got.height < size.height) return false;
  const int32_t bytes = PixelBytes(format);
  if (bytes == 0) return true;  // the rasteriser draws nothing in such a format
  // The row size is computed in 64 bits, so a huge width cannot wrap and pass. At 4 bytes per
  // pixel a 100-wide record needs 32 bits per pixel and a pitch of at least 400; a negative pitch
  // fails.
  return got.format.rgbBitCount == static_cast<uint32_t>(bytes) * 8 &&
         int64_t{got.pitch} >= int64_t{std::max(size.width, 0)} * bytes;
}

// The blit FX surface is chosen separately from the current one, so it survives the reset. The
// false becomes 0 when OV_SetCurrentSurface returns it.
bool DropCurrent() {
  const int32_t blitFX = g_surface.blitFXSurface;
  g_surface = CurrentSurfaceState{};
  g_surface.blitFXSurface = blitFX;
  return false;
}

// Locks do not nest: a surface already locked gives 0, so a caller that unlocks only after
// receiving 1 never releases somebody else's lock.
int32_t LockView(const SurfaceView& v) {
  if (!v || v.lock->locked != 0) return 0;
  OV_LockBlock& lock = *v.lock;
  switch (v.type->kind) {
    case OV_KIND_VIDEO:
    case OV_KIND_TEXTURE: {
      OV_DisplaySurface* display = DrawSurfaceOf(v);
      OV_LockedSurface got{};
      if (!display || DisplayLock(display, &got) < 0) return 0;
      // The display lock has already succeeded here, so a misfit must be unlocked again before
      // failing. The lock block is still untouched at this point.
      if (!LockedFits(got, *v.size, lock.format)) {
        DisplayUnlock(display);
        return 0;
      }
      lock.pixels = got.pixels;
      lock.pitch = got.pitch;
      break;
    }
    case OV_KIND_FX:
      if (!v.image || !FXBufferSound(*v.image)) return 0;
      // FX storage needs no display call; this branch returns without reaching the shared locked =
      // 1 below.
      TakeFXLock(*v.image);
      return 1;
    default:
      return 0;
  }
  lock.locked = 1;
  return 1;
}

int32_t UnlockView(const SurfaceView& v) {
  if (!v || v.lock->locked != 1) return 0;
  switch (v.type->kind) {
    case OV_KIND_VIDEO:
    case OV_KIND_TEXTURE:
      // If the display refuses, locked stays 1, so the record goes on saying the surface is locked
      // and the unlock can be tried again.
      if (DisplayUnlock(DrawSurfaceOf(v)) < 0) return 0;
      break;
    case OV_KIND_FX:
      break;
    default:
      return 0;
  }
  v.lock->locked = 0;
  return 1;
}

// Prepares the rasteriser for one drawing command. lockedHere tells the caller that the lock was
// taken for this command and is its to release; a lock that was already there is left to its
// holder. Once lockedHere is set, no early return follows, so it comes with ok.
BracketState BeginBracketAnyKind(const Target& t) {
  BracketState state;
  if (!t.valid || !g_rast.RAST_SetBuffer || !g_rast.RAST_SetBufferViewPort) return state;
  const SurfaceView v = CurrentView();
  const OV_LockBlock& lock = *v.lock;
  if (lock.locked == 0) {
    if (LockView(v) != 1) return state;
    state.lockedHere = true;
  } else if (!LockStillHeld(v)) {
    return state;
  }
  // Both every time: the host and other paths may have pointed the
  // rasteriser elsewhere since the last command.
  g_rast.RAST_SetBuffer(lock.pixels, lock.pitch, lock.format);
  g_rast.RAST_SetBufferViewPort(t.v.left, t.v.top, t.v.right, t.v.bottom);
  state.ok = true;
  return state;
}

void UnlockCurrent() {
  if (CurrentSurfaceValid()) UnlockView(CurrentView());
}

// Works only on a surface that is already locked, since the description carries the lock's pixel
// address and pitch. The free function is required up front so that no description is allocated
// that FreeDescription could not release.
SurfaceDesc* DescribeSurface(int32_t n) {
  const SurfaceView v = ViewOf(n);
  if (!LockStillHeld(v) || !g_rast.RAST_AllocSurfaceDesc || !g_rast.RAST_SetSurfaceDescVP ||
      !g_rast.RAST_FreeSurfaceDesc) {
    return nullptr;
  }
  const OV_LockBlock& lock = *v.lock;
  SurfaceDesc* desc =
      g_rast.RAST_AllocSurfaceDesc(lock.format, lock.pixels, lock.pitch, std::max(v.size->width, 0),
                                   std::max(v.size->height, 0));
  if (!desc) return nullptr;
  const OV_Viewport c = ClampViewport(*v.viewport, *v.size);
  g_rast.RAST_SetSurfaceDescVP(desc, c.left, c.top, c.right, c.bottom);
  return desc;
}

void FreeDescription(SurfaceDesc* desc) {
  if (desc && g_rast.RAST_FreeSurfaceDesc) g_rast.RAST_FreeSurfaceDesc(desc);
}

int32_t SurfaceFormatCode(const OV_PixelFormatDesc& format) {
  switch (format.rgbBitCount) {
    // At 16 bits the green mask tells the layouts apart: 0x7E0 has six green bits (code 1), 0x3E0
    // has five (code 2), and other masks give 0.
    case 16:
      if (format.greenMask == 0x7E0) return 1;
      return format.greenMask == 0x3E0 ? 2 : 0;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

int64_t FXRowBytes(int64_t width, int32_t format) {
  const int64_t bytes = PixelBytes(format);
  // b = w x bytes per pixel (1 for other codes); b - (b rem 8) + 8.
  const int64_t b = width * (bytes == 0 ? 1 : bytes);
  // Rounds down to a multiple of 8 and then adds 8, so a row that is already a multiple still
  // grows. Width 5 at 3 bytes: 15 - 7 + 8 = 16; width 8 at 3 bytes: 24 - 0 + 8 = 32. A row beyond
  // 32 bits gives -1.
  const int64_t row = b - b % 8 + 8;
  return row > INT32_MAX || row < 0 ? -1 : row;
}

namespace {

// ---- The rectangle copy ------------------------------------------------------

struct Rect64 {
  // x2 and y2 are exclusive: the width is x2 - x1. 64 bits let 32-bit positions and sizes be added
  // without overflow.
  int64_t x1, y1, x2, y2;
};

// The source rectangle s and its destination at (dx, dy) clipped to the
// destination's viewport v and then to the source's size; both come out of
// one size, inside their surfaces. false when nothing is left.
bool ClipCopy(Rect64& s, Rect64& d, int64_t dx, int64_t dy, const OV_Viewport& v,
              const OV_SizeBlock& srcSize) {
  // The copy never scales, so each cut on one rectangle is matched on the other. Source
  // (0,0)-(100,50) of a 100 by 50 surface, placed at (-10,0) in a viewport of 0..79 by 0..59: the
  // right cut takes 11 and the left cut 10, leaving source (10,0)-(89,50) and destination
  // (0,0)-(79,50).
  d = {dx, dy, dx + s.x2 - s.x1, dy + s.y2 - s.y1};
  // Rectangles that merely touch the viewport pass this test; they shrink to zero width or height
  // and are dropped at the end.
  if (d.x1 > v.right || d.x2 < v.left || d.y1 > v.bottom || d.y2 < v.top) return false;
  if (d.x2 >= v.right) {
    s.x2 -= d.x2 - v.right;
    d.x2 = v.right;
  }
  if (d.y2 >= v.bottom) {
    s.y2 -= d.y2 - v.bottom;
    d.y2 = v.bottom;
  }
  if (d.x1 < v.left) {
    s.x1 += v.left - d.x1;
    d.x1 = v.left;
  }
  if (d.y1 < v.top) {
    s.y1 += v.top - d.y1;
    d.y1 = v.top;
  }
  s.x2 = std::min<int64_t>(s.x2, std::max(srcSize.width, 0));
  s.y2 = std::min<int64_t>(s.y2, std::max(srcSize.height, 0));
  // A source starting at -5 begins at 0 instead, and the destination start moves 5 to the right to
  // keep the pixels aligned.
  if (s.x1 < 0) {
    d.x1 -= s.x1;
    s.x1 = 0;
  }
  if (s.y1 < 0) {
    d.y1 -= s.y1;
    s.y1 = 0;
  }
  // Trimming to the source's size shortened only s, so the two can differ here. If 40 columns were
  // asked of a 32-wide source, s is 32 wide, d is 40, and both become 32.
  const int64_t w = std::min(s.x2 - s.x1, d.x2 - d.x1);
  const int64_t h = std::min(s.y2 - s.y1, d.y2 - d.y1);
  if (w <= 0 || h <= 0) return false;
  s.x2 = s.x1 + w;
  s.y2 = s.y1 + h;
  d.x2 = d.x1 + w;
  d.y2 = d.y1 + h;
  return true;
}

// The rectangles fit in 32 bits once clipped to a surface.
OV_Rect ToRect(const Rect64& r) {
  return {static_cast<int32_t>(r.x1), static_cast<int32_t>(r.y1), static_cast<int32_t>(r.x2),
          static_cast<int32_t>(r.y2)};
}

enum class CopyPath : uint8_t { kNone, kDisplay, kRasteriser };

// The copy for a pair of kinds, [source][destination], kinds 1, 2 and 4 at
// 0, 1 and 2.
constexpr CopyPath kCopyPaths[3][3] = {
    {CopyPath::kDisplay, CopyPath::kRasteriser, CopyPath::kDisplay},
    {CopyPath::kRasteriser, CopyPath::kRasteriser, CopyPath::kRasteriser},
    {CopyPath::kDisplay, CopyPath::kRasteriser, CopyPath::kDisplay},
};

// An FX buffer on either side selects the rasteriser; pairs of video and texture use the display.
// An unknown kind on either side gives kNone, and nothing is copied.
CopyPath PathFor(int32_t srcKind, int32_t dstKind) {
  auto index = [](int32_t kind) {
    return kind == OV_KIND_VIDEO ? 0 : kind == OV_KIND_FX ? 1 : kind == OV_KIND_TEXTURE ? 2 : -1;
  };
  const int s = index(srcKind), d = index(dstKind);
  return s < 0 || d < 0 ? CopyPath::kNone : kCopyPaths[s][d];
}

void DisplayCopy(const SurfaceView& src, const SurfaceView& dst, const OV_Rect& s, const OV_Rect& d,
                 int32_t mode) {
  OV_DisplaySurface* from = DrawSurfaceOf(src);
  OV_DisplaySurface* to = DrawSurfaceOf(dst);
  if (!from || !to) return;
  // Only mode 1 adds the source key flag. The result is ignored, so a failed blit is not retried
  // by the rasteriser.
  DisplayBlt(to, &d, from, &s, OV_BLT_ASYNC | (mode == 1 ? OV_BLT_KEYSRC : 0u), 0);
}

// A solid copy by the rasteriser, whatever the mode, between the two
// surfaces locked for it (one lock when they are the same surface).
void RasteriserCopy(int32_t srcN, const SurfaceView& src, int32_t dstN, const SurfaceView& dst,
                    const OV_Rect& s, const OV_Rect& d) {
  if (!g_rast.RAST_SetSrcBuffer || !g_rast.RAST_SetBuffer || !g_rast.RAST_SetBufferViewPort ||
      !g_rast.RAST_Blit) {
    return;
  }
  // Each flag records a lock taken here. A surface locked beforehand returns 0, as does the second
  // call when both numbers are the same, so each lock taken is released once.
  const bool lockedSrc = OV_LockSurface(srcN) == 1;
  const bool lockedDst = OV_LockSurface(dstN) == 1;
  // Tests the locks themselves, not the flags, because a surface its host had already locked is
  // just as usable.
  if (LockStillHeld(src) && LockStillHeld(dst)) {
    g_rast.RAST_SetSrcBuffer(src.lock->pixels, src.lock->pitch, src.lock->format);
    // Limits drawing to the destination rectangle; OV_SurfaceCopyRect puts the current surface's
    // viewport back afterwards.
    g_rast.RAST_SetBufferViewPort(d.left, d.top, d.right, d.bottom);
    g_rast.RAST_SetBuffer(dst.lock->pixels, dst.lock->pitch, dst.lock->format);
    g_rast.RAST_Blit(s.left, s.top, s.right, s.bottom, d.left, d.top, 0, 0);
  }
  if (lockedSrc) OV_UnLockSurface(srcN);
  if (lockedDst) OV_UnLockSurface(dstN);
}

}  // namespace
}  // namespace ovm::gfx

using namespace ovm;
using namespace ovm::gfx;

extern "C" {

// ---- Accessors -----------------------------------------------------------------

OV_VM_API int32_t OV_ValidSurface(int32_t surface) { return ViewOf(surface) ? 1 : 0; }

// Null for an image of the FX kind, which has no display surface, and for a video or texture image
// that does not own its storage.
OV_VM_API OV_DisplaySurface* OV_GetGfxSurface(int32_t surface) {
  return DrawSurfaceOf(ViewOf(surface));
}

OV_VM_API OV_LockBlock* OV_GetLockBufferPtr(int32_t surface) { return ViewOf(surface).lock; }

OV_VM_API OV_SizeBlock* OV_GetSurfaceSizePtr(int32_t surface) { return ViewOf(surface).size; }

OV_VM_API OV_Viewport* OV_GetViewportPtr(int32_t surface) { return ViewOf(surface).viewport; }

OV_VM_API OV_TypeBlock* OV_GetImageTypePtr(int32_t surface) { return ViewOf(surface).type; }

OV_VM_API OV_FXBlock* OV_GetFXImagePtr(int32_t surface) {
  ImageRecord* image = ImageOf(surface);
  return image ? &image->fx : nullptr;
}

OV_VM_API int32_t OV_SurfaceWidth(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  return v ? v.size->width : 0;
}

OV_VM_API int32_t OV_SurfaceHeight(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  return v ? v.size->height : 0;
}

OV_VM_API int32_t OV_SurfaceDepth(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  return v ? v.size->depth : 0;
}

// An unlocked surface is locked just long enough to read the address, so the pointer returned is
// then no longer covered by a lock. A caller that needs it held must lock the surface first.
OV_VM_API void* OV_SurfacePTR(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  if (!v) return nullptr;
  if (v.lock->locked != 0) return v.lock->pixels;
  if (OV_LockSurface(surface) != 1) return nullptr;
  void* pixels = v.lock->pixels;
  OV_UnLockSurface(surface);
  return pixels;
}

OV_VM_API int32_t OV_SurfacePitch(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  if (!v) return 0;
  if (v.lock->locked != 0) return v.lock->pitch;
  if (OV_LockSurface(surface) != 1) return 0;
  const int32_t pitch = v.lock->pitch;
  OV_UnLockSurface(surface);
  return pitch;
}

// Unlike the pitch and pointer look-ups, this takes no lock: 0 can mean an unlocked surface as
// well as an invalid number.
OV_VM_API int32_t OV_SurfaceFormat(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  return v && v.lock->locked != 0 ? v.lock->format : 0;
}

OV_VM_API OV_Viewport* OV_SurfaceGetViewportPtr(int32_t surface) {
  return ViewOf(surface).viewport;
}

// ---- The current surface -----------------------------------------------------

OV_VM_API int32_t OV_SetCurrentSurface(int32_t surface) {
  const SurfaceView v = ViewOf(surface);
  if (!v) return DropCurrent();
  const BankEntry& e = *BankGet(surface);
  // Assigns only the view part of g_surface, leaving blitFXSurface alone.
  static_cast<SurfaceView&>(g_surface) = v;
  g_surface.current = surface;
  g_surface.bankData = e.data;
  g_surface.bankSize = e.size;
  g_surface.bankType = e.type;
  // Must come after g_surface is filled, because the clamped viewport is that of the current
  // surface.
  if (g_rast.RAST_SetBufferViewPort) {
    const OV_Viewport c = CurrentClampedViewport();
    g_rast.RAST_SetBufferViewPort(c.left, c.top, c.right, c.bottom);
  }
  return 0;
}

OV_VM_API int32_t OV_GetCurrentSurface(void) {
  return CurrentSurfaceValid() ? g_surface.current : 0;
}

// An invalid number clears the choice, and the returned 0 tells the caller so.
OV_VM_API int32_t OV_SetCurrentBlitFXSurface(int32_t surface) {
  g_surface.blitFXSurface = ViewOf(surface) ? surface : 0;
  return g_surface.blitFXSurface;
}

// ---- Locking -------------------------------------------------------------------

OV_VM_API int32_t OV_LockSurface(int32_t surface) { return LockView(ViewOf(surface)); }

OV_VM_API int32_t OV_UnLockSurface(int32_t surface) { return UnlockView(ViewOf(surface)); }

// ---- Viewports and the rectangle copy -----------------------------------------

OV_VM_API OV_Viewport* OV_SurfaceSetViewport(int32_t surface, int32_t x1, int32_t y1, int32_t x2,
                                             int32_t y2) {
  // The corners may come in any order. The rasteriser is not told here, even when this is the
  // current surface.
  const SurfaceView v = ViewOf(surface);
  if (!v) return nullptr;
  *v.viewport = ClampViewport(
      {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, *v.size);
  return v.viewport;
}

OV_VM_API void OV_SurfaceCopyRect(int32_t src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t dst, int32_t dx, int32_t dy, int32_t mode) {
  const int32_t current = OV_GetCurrentSurface();
  if (src == -1) src = current;
  if (dst == -1) dst = current;
  const SurfaceView from = ViewOf(src);
  if (!from) return;
  if (const SurfaceView to = ViewOf(dst)) {
    // Sorting the corners means that swapped ones select the same area and do not mirror the copy.
    Rect64 s{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    Rect64 d{};
    // The destination viewport is clamped again because a host can write to it directly through
    // OV_GetViewportPtr.
    if (ClipCopy(s, d, dx, dy, ClampViewport(*to.viewport, *to.size), *from.size)) {
      switch (PathFor(from.type->kind, to.type->kind)) {
        case CopyPath::kDisplay:
          DisplayCopy(from, to, ToRect(s), ToRect(d), mode);
          break;
        case CopyPath::kRasteriser:
          RasteriserCopy(src, from, dst, to, ToRect(s), ToRect(d));
          break;
        case CopyPath::kNone:
          break;
      }
    }
  }
  // Gives the rasteriser back the current surface's viewport.
  OV_SetCurrentSurface(current);
}

}  // extern "C"
