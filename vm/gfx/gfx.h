// What the surfaces, commands, image effects and window services of OV_VM
// share: the rasteriser binding, the record look-ups that never trust a bank
// number, and the current-surface state with its lock bracket.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "orvane/ov_platform.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "vm/memory/banks.h"

namespace ovm::gfx {

// ---- The rasteriser binding ---------------------------------------------
//
// One line per rasteriser function that OV_VM calls:
//   X(name, declared, return type, parameter list)
// declared is DECLARED when ov_rast.h declares the name (a static_assert then
// ties the slot's type to the declaration) and PENDING while the rasteriser
// part that defines it is not built; its slot then stays empty.
#define OV_RAST_BINDING(X)                                                                        \
  X(RAST_SetBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))                \
  X(RAST_SetSrcBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))             \
  X(RAST_SetSrcBlendBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))        \
  X(RAST_SetBufferViewPort, DECLARED, void, (int32_t x1, int32_t y1, int32_t x2, int32_t y2))     \
  X(RAST_AllocSurfaceDesc, DECLARED, SurfaceDesc*,                                                \
    (int32_t format, void* pixels, int32_t pitch, int32_t width, int32_t height))                 \
  X(RAST_SetSurfaceDescVP, DECLARED, SurfaceDesc*,                                                \
    (SurfaceDesc * desc, int32_t x1, int32_t y1, int32_t x2, int32_t y2))                         \
  X(RAST_FreeSurfaceDesc, DECLARED, int32_t, (SurfaceDesc * desc))                                \
  X(RAST_FastDot, DECLARED, void, (int32_t x, int32_t y, uint32_t colour, int32_t mode))          \
  X(RAST_Point, DECLARED, uint32_t, (int32_t x, int32_t y))                                       \
  X(RAST_FastPoint, DECLARED, uint32_t, (int32_t x, int32_t y))                                   \
  X(RAST_PixelRunLength, DECLARED, int32_t,                                                       \
    (int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour))                              \
  X(RAST_PeekPixelStrip, DECLARED, void,                                                          \
    (const SurfaceDesc* desc, int32_t x1, int32_t x2, int32_t y, uint32_t* out))                  \
  X(RAST_Box, DECLARED, void,                                                                     \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t flags))             \
  X(RAST_ShadeBox, DECLARED, void,                                                                \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c1, uint32_t c2, uint32_t c3,       \
     uint32_t c4, int32_t mode))                                                                  \
  X(RAST_Circle, DECLARED, void,                                                                  \
    (int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t flags))                          \
  X(RAST_Ellipse, DECLARED, void,                                                                 \
    (int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t flags))             \
  X(RAST_WriteLine, DECLARED, void,                                                               \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode))              \
  X(RAST_FillRect_Fade, DECLARED, void, (SurfaceDesc * desc, float percent))                      \
  X(RAST_FillRect_GreyScale, DECLARED, void, (SurfaceDesc * desc))                                \
  X(RAST_FillRect_PhongMap, DECLARED, void,                                                       \
    (SurfaceDesc * desc, int32_t cx, int32_t cy, uint32_t colour, float intensity, float falloff, \
     int32_t spare))                                                                              \
  X(RAST_FillRect_Light, DECLARED, void,                                                          \
    (SurfaceDesc * desc, int32_t cx, int32_t cy, float intensity, float falloff, int32_t spare))  \
  X(RAST_MirrorRect, DECLARED, void, (const int32_t* rect, int32_t horizontal, int32_t vertical)) \
  X(RAST_QuadT, DECLARED, void,                                                                   \
    (const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1,      \
     int32_t y1, int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,          \
     int32_t x3, int32_t y3, int32_t u3, int32_t v3, const SpriteDrawMode* drawMode))             \
  X(TPD_Alloc, DECLARED, SpriteDrawMode*, (void))                                                 \
  X(TPD_Free, DECLARED, int32_t, (SpriteDrawMode * drawMode))                                     \
  X(RAST_Blit, DECLARED, void,                                                                    \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy, int32_t maskColour,  \
     int32_t mode))                                                                               \
  X(RAST_BlitFX, DECLARED, void,                                                                  \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy, int32_t blitMode,    \
     int32_t maskColour, int32_t fxMode, int32_t fxColour, int32_t fxSource, int32_t reserved))   \
  X(RAST_Draw_Shape_Span_Buffer, DECLARED, void,                                                  \
    (void* rowHeads, int32_t reserved, uint32_t colour, int32_t drawMode))

// One typed slot per function; null while unbound.
struct RasteriserBinding {
#define OV_GFX_SLOT(name, declared, ret, params) ret(*name) params = nullptr;
  OV_RAST_BINDING(OV_GFX_SLOT)
#undef OV_GFX_SLOT
};
extern RasteriserBinding g_rast;

// Opening the bank manager binds libOV_RAST.so (looked for beside the loaded
// libOV_VM.so, then by its SONAME there, then by plain name through the
// library path); closing it releases the library and empties every slot.
// These two replace that binding: from a table of functions the caller
// already has (tests link the rasteriser's objects), or from the library
// file at path (1 when it loaded, else 0 with every slot empty). Either one
// releases what was bound before.
void BindRasteriserTable(const RasteriserBinding& table);
int32_t BindRasteriserPath(const char* path);

// ---- Records ----------------------------------------------------------------

inline constexpr int16_t kScreenBankType = 8;
inline constexpr int16_t kImageBankType = 9;

// The record of bank n when it is a bank in use of that type and at least as
// long as the record; null otherwise.
template <class Record>
inline Record* RecordOf(int32_t n, int16_t type) {
  const BankEntry* e = n != 0 ? BankGet(n) : nullptr;
  if (!e || e->type != type || e->size < static_cast<int32_t>(sizeof(Record))) return nullptr;
  return reinterpret_cast<Record*>(e->data);
}
inline ScreenRecord* ScreenOf(int32_t n) { return RecordOf<ScreenRecord>(n, kScreenBankType); }
// A created image (created == 1).
inline ImageRecord* ImageOf(int32_t n) {
  ImageRecord* image = RecordOf<ImageRecord>(n, kImageBankType);
  return image && image->created == 1 ? image : nullptr;
}
// A window bank of any type, at least as long as WindowRecord.
inline WindowRecord* WindowOf(int32_t n) {
  const BankEntry* e = n != 0 ? BankGet(n) : nullptr;
  if (!e || e->size < static_cast<int32_t>(sizeof(WindowRecord))) return nullptr;
  return reinterpret_cast<WindowRecord*>(e->data);
}

// The blocks every surface has, wherever its record keeps them.
struct SurfaceView {
  OV_SizeBlock* size = nullptr;
  OV_Viewport* viewport = nullptr;
  OV_LockBlock* lock = nullptr;
  OV_TypeBlock* type = nullptr;
  ScreenRecord* screen = nullptr;  // exactly one of screen and image is set
  ImageRecord* image = nullptr;
  explicit operator bool() const { return size != nullptr; }
};
// The blocks of a valid screen or image; empty for any other number.
SurfaceView ViewOf(int32_t n);

// Bytes per pixel of a PixelFormat code; 0 for any other code.
inline int32_t PixelBytes(int32_t format) {
  static constexpr int32_t kBytes[6] = {0, 2, 2, 3, 4, 4};
  return static_cast<uint32_t>(format) <= 5u ? kBytes[format] : 0;
}

// Whether an image's FX buffer is still its own: present, its bank still
// holding fxPixels with room for height rows of fxPitch, and a row of the
// lock block's and the FX block's pixels within fxPitch. Read afresh at
// every call: the host may change any of it between two commands.
inline bool FXBufferSound(const ImageRecord& image) {
  const OV_FXBlock& fx = image.fx;
  if (fx.fxPresent != 1 || !fx.fxPixels || fx.fxPitch < 0) return false;
  const BankEntry* e = BankGet(fx.fxBank);
  if (!e || e->data != fx.fxPixels) return false;
  // height x fxPitch <= bank size and width x bytes per pixel <= fxPitch.
  const int64_t rows = std::max(image.size.height, 0);
  const int64_t row = int64_t{std::max(image.size.width, 0)} *
                      std::max(PixelBytes(image.lock.format), PixelBytes(fx.fxFormat));
  return rows * fx.fxPitch <= e->size && row <= fx.fxPitch;
}

// An FX image's lock block takes its buffer (the caller has found the image
// unlocked and the buffer sound).
inline void TakeFXLock(ImageRecord& image) {
  image.lock.pixels = image.fx.fxPixels;
  image.lock.pitch = image.fx.fxPitch;
  image.lock.locked = 1;
}

// Whether a locked FX image's lock block names its buffer at the address
// and pitch the lock took.
inline bool FXLockMatches(const ImageRecord& image) {
  return image.lock.pixels == image.fx.fxPixels && image.lock.pitch == image.fx.fxPitch;
}

// Whether two blocks without padding hold the same bytes (a few word
// compares once inlined).
template <class T>
inline bool SameBytes(const T& a, const T& b) {
  static_assert(std::has_unique_object_representations_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// ---- The current surface ----------------------------------------------------

// What a check of the current surface read the last time it ran, and what
// it found, so that the next command runs it again only when something it
// reads has changed. The host may write any field at any time, so every
// input is compared, never assumed.
//
// The viewport clamped to the surface's size; the initial all-zero memo is
// a true pair too.
struct ClampMemo {
  OV_Viewport viewport{};
  int32_t width = 0, height = 0;
  OV_Viewport clamped{};
};
// An FX buffer found sound: what the check read of the FX block, the size
// and lock format of the row check, and the size of the bank that held
// fxPixels.
struct FXMemo {
  bool sound = false;
  int32_t fxBank = 0;
  const void* fxPixels = nullptr;
  int32_t fxPitch = 0, fxFormat = 0, width = 0, height = 0, lockFormat = 0, bankSize = 0;
};

// Set only by OV_SetCurrentSurface. The view's addresses point into the
// current record (all null when there is none); bankData, bankType and
// bankSize let every command check cheaply that the host has not freed,
// resized or swapped the bank since: while the entry still holds the same
// block of the same type and size, every address still points into a
// record of that type.
struct CurrentSurfaceState : SurfaceView {
  int32_t current = 0;
  int32_t blitFXSurface = 0;
  const uint8_t* bankData = nullptr;
  int32_t bankSize = 0;
  int16_t bankType = 0;
  ClampMemo clamp;
  FXMemo fx;
};
extern CurrentSurfaceState g_surface;

// Clears the state to "no current surface" (blitFXSurface stays); false.
bool DropCurrent();

// True when a current surface is set and its bank is still the one that was
// made current (an image still marked created); otherwise the state is
// cleared to "no current surface".
inline bool CurrentSurfaceValid() {
  const int32_t n = g_surface.current;
  if (n == 0) return false;
  const BankEntry* e = BankGet(n);
  if (e && e->data == g_surface.bankData && e->type == g_surface.bankType &&
      e->size == g_surface.bankSize && (!g_surface.image || g_surface.image->created == 1)) {
    return true;
  }
  return DropCurrent();
}

// The blocks of the current surface; only meaningful after CurrentSurfaceValid().
inline SurfaceView CurrentView() { return g_surface; }

// v with every edge inside 0 .. width and 0 .. height, right >= left and
// bottom >= top.
inline OV_Viewport ClampViewport(const OV_Viewport& v, const OV_SizeBlock& size) {
  const int32_t w = std::max(size.width, 0);
  const int32_t h = std::max(size.height, 0);
  OV_Viewport c;
  c.left = std::clamp(v.left, 0, w);
  c.top = std::clamp(v.top, 0, h);
  c.right = std::clamp(v.right, c.left, w);
  c.bottom = std::clamp(v.bottom, c.top, h);
  return c;
}

// The current viewport clamped to the current surface's size (never
// right < left or bottom < top), clamped again only when the viewport or the
// size has changed. Only after CurrentSurfaceValid(): it reads the record.
inline OV_Viewport CurrentClampedViewport() {
  ClampMemo& m = g_surface.clamp;
  const OV_Viewport& v = *g_surface.viewport;
  const OV_SizeBlock& size = *g_surface.size;
  if (!SameBytes(m.viewport, v) || m.width != size.width || m.height != size.height) {
    m = {v, size.width, size.height, ClampViewport(v, size)};
  }
  return m.clamped;
}

// FXBufferSound of the current image, run again only when the FX block, the
// image's size or lock format, or the bank holding fxPixels has changed
// since it last passed.
inline bool CurrentFXSound(const ImageRecord& image) {
  FXMemo& m = g_surface.fx;
  const OV_FXBlock& fx = image.fx;
  const BankEntry* e = BankGet(fx.fxBank);
  if (m.sound && fx.fxPresent == 1 && e && e->data == fx.fxPixels && e->size == m.bankSize &&
      fx.fxBank == m.fxBank && fx.fxPixels == m.fxPixels && fx.fxPitch == m.fxPitch &&
      fx.fxFormat == m.fxFormat && image.size.width == m.width && image.size.height == m.height &&
      image.lock.format == m.lockFormat) {
    return true;
  }
  m.sound = e && FXBufferSound(image);
  if (m.sound) {
    m = {true,        fx.fxBank,        fx.fxPixels,       fx.fxPitch,
         fx.fxFormat, image.size.width, image.size.height, image.lock.format,
         e->size};
  }
  return m.sound;
}

// The current surface as one command sees it, checked once at its start:
// its viewport clamped to its size, and its kind. valid is false without a
// valid current surface.
struct Target {
  bool valid = false;
  OV_Viewport v{};
  int32_t kind = 0;
};

inline Target CurrentTarget() {
  if (!CurrentSurfaceValid()) return {};
  return {true, CurrentClampedViewport(), g_surface.type->kind};
}

// Locks the current surface unless it is locked already, hands the
// rasteriser its pixels and the target's viewport, runs draw, and unlocks
// only what it locked. Nothing happens with no valid current surface, when
// the lock fails (or a lock already held no longer names the surface's
// storage), or when RAST_SetBuffer or RAST_SetBufferViewPort is unbound.
// Returns whether draw ran. t is CurrentTarget() of the running command,
// taken with nothing in between that could change a bank.
template <class Draw>
bool LockBracket(const Target& t, Draw&& draw);
// The same with the current surface checked here.
template <class Draw>
bool LockBracket(Draw&& draw);

// The untyped part of the bracket, so the template stays small. Begin
// locks (or confirms the lock the surface holds) and points the rasteriser
// at the pixels; End unlocks what Begin locked, checking the current
// surface again, since callers may do more than draw in between.
struct BracketState {
  bool ok = false;
  bool lockedHere = false;
};
BracketState BeginBracketAnyKind(const Target& t);
void UnlockCurrent();

// The bracket's start on the current FX image: its buffer checked (again
// only when something the check reads has changed), locked unless it is
// already, and handed to the rasteriser.
inline BracketState BeginFXBracket(const Target& t, ImageRecord& image) {
  if (!g_rast.RAST_SetBuffer || !g_rast.RAST_SetBufferViewPort || !CurrentFXSound(image)) {
    return {};
  }
  const bool lockedHere = image.lock.locked == 0;
  if (lockedHere) {
    TakeFXLock(image);
  } else if (!FXLockMatches(image)) {
    return {};
  }
  // Both every time: the host and other paths may have pointed the
  // rasteriser elsewhere since the last command.
  g_rast.RAST_SetBuffer(image.lock.pixels, image.lock.pitch, image.lock.format);
  g_rast.RAST_SetBufferViewPort(t.v.left, t.v.top, t.v.right, t.v.bottom);
  return {true, lockedHere};
}

// The common case, an FX image, inline; every other kind out of line.
inline bool TargetIsFXImage(const Target& t) {
  return t.valid && t.kind == OV_KIND_FX && g_surface.image;
}
inline BracketState BeginBracket(const Target& t) {
  return TargetIsFXImage(t) ? BeginFXBracket(t, *g_surface.image) : BeginBracketAnyKind(t);
}
inline void EndBracket(const BracketState& state) {
  if (state.lockedHere) UnlockCurrent();
}

template <class Draw>
bool LockBracket(const Target& t, Draw&& draw) {
  if (TargetIsFXImage(t)) {
    ImageRecord& image = *g_surface.image;
    const BracketState state = BeginFXBracket(t, image);
    if (!state.ok) return false;
    draw();
    // Only the rasteriser ran since the lock: an FX lock ends with its flag.
    if (state.lockedHere) image.lock.locked = 0;
    return true;
  }
  const BracketState state = BeginBracketAnyKind(t);
  if (!state.ok) return false;
  draw();
  EndBracket(state);
  return true;
}

template <class Draw>
bool LockBracket(Draw&& draw) {
  return LockBracket(CurrentTarget(), draw);
}

// A SurfaceDesc for locked surface n with n's viewport (clamped), or null;
// free it with FreeDescription after the rasteriser call.
SurfaceDesc* DescribeSurface(int32_t n);
void FreeDescription(SurfaceDesc* desc);

// The PixelFormat code of a locked display surface's format: 16 bits with
// green mask 0x7E0 -> 1, 0x3E0 -> 2, other 16-bit masks 0; 24 -> 3; 32 -> 4;
// anything else 0.
int32_t SurfaceFormatCode(const OV_PixelFormatDesc& format);

// Bytes of one FX row: b = w x bytes per pixel (2, 2, 3, 4, 4; other formats
// 1), then b - (b rem 8) + 8. -1 when the result would not fit 31 bits.
int64_t FXRowBytes(int64_t width, int32_t format);

}  // namespace ovm::gfx
