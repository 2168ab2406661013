// What the surfaces, commands, image effects and window services of OV_VM
// share: the rasteriser binding, the record look-ups that never trust a bank
// number, and the current-surface state with its lock bracket.
#pragma once

#include <cstdint>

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
#define OV_RAST_BINDING(X)                                                                    \
  X(RAST_SetBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))            \
  X(RAST_SetSrcBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))         \
  X(RAST_SetSrcBlendBuffer, DECLARED, void, (void* pixels, int32_t pitch, int32_t format))    \
  X(RAST_SetBufferViewPort, DECLARED, void, (int32_t x1, int32_t y1, int32_t x2, int32_t y2)) \
  X(RAST_AllocSurfaceDesc, DECLARED, SurfaceDesc*,                                            \
    (int32_t format, void* pixels, int32_t pitch, int32_t width, int32_t height))             \
  X(RAST_SetSurfaceDescVP, DECLARED, SurfaceDesc*,                                            \
    (SurfaceDesc * desc, int32_t x1, int32_t y1, int32_t x2, int32_t y2))                     \
  X(RAST_FreeSurfaceDesc, DECLARED, int32_t, (SurfaceDesc * desc))                            \
  X(RAST_FastDot, DECLARED, void, (int32_t x, int32_t y, uint32_t colour, int32_t mode))      \
  X(RAST_Point, DECLARED, uint32_t, (int32_t x, int32_t y))                                   \
  X(RAST_FastPoint, DECLARED, uint32_t, (int32_t x, int32_t y))                               \
  X(RAST_PixelRunLength, DECLARED, int32_t,                                                   \
    (int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour))                          \
  X(RAST_PeekPixelStrip, DECLARED, void,                                                      \
    (const SurfaceDesc* desc, int32_t x1, int32_t x2, int32_t y, uint32_t* out))              \
  X(RAST_Box, DECLARED, void,                                                                 \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t flags))         \
  X(RAST_ShadeBox, DECLARED, void,                                                            \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c1, uint32_t c2, uint32_t c3,   \
     uint32_t c4, int32_t mode))                                                              \
  X(RAST_Circle, DECLARED, void,                                                              \
    (int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t flags))                      \
  X(RAST_Ellipse, DECLARED, void,                                                             \
    (int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t flags))         \
  X(RAST_WriteLine, DECLARED, void,                                                           \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode))          \
  X(RAST_FillRect_Fade, PENDING, void, (SurfaceDesc * desc, float percent))                   \
  X(RAST_FillRect_GreyScale, PENDING, void, (SurfaceDesc * desc))                             \
  X(RAST_FillRect_PhongMap, PENDING, void,                                                    \
    (SurfaceDesc * desc, int32_t cx, int32_t cy, uint32_t colour, float intensity,            \
     float falloff, int32_t spare))                                                           \
  X(RAST_FillRect_Light, PENDING, void,                                                       \
    (SurfaceDesc * desc, int32_t cx, int32_t cy, float intensity, float falloff,              \
     int32_t spare))                                                                          \
  X(RAST_MirrorRect, PENDING, void, (const int32_t* rect, int32_t horizontal, int32_t vertical)) \
  X(RAST_QuadT, PENDING, void,                                                                \
    (const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1,  \
     int32_t y1, int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,      \
     int32_t x3, int32_t y3, int32_t u3, int32_t v3, void* drawMode))                         \
  X(TPD_Alloc, PENDING, void*, (void))                                                        \
  X(TPD_Free, PENDING, int32_t, (void* drawMode))                                             \
  X(RAST_Blit, DECLARED, void,                                                                \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,                  \
     int32_t maskColour, int32_t mode))                                                       \
  X(RAST_BlitFX, DECLARED, void,                                                              \
    (int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy, int32_t blitMode, \
     int32_t maskColour, int32_t fxMode, int32_t fxColour, int32_t fxSource,                  \
     int32_t reserved))                                                                       \
  X(RAST_Draw_Shape_Span_Buffer, PENDING, void,                                               \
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

// ---- The current surface ----------------------------------------------------

// Set only by OV_SetCurrentSurface. The addresses point into the current
// record; bankData and bankType let every command check cheaply that the
// host has not freed, resized or swapped the bank since.
struct CurrentSurfaceState {
  int32_t current = 0;
  OV_Viewport* viewport = nullptr;
  OV_LockBlock* lock = nullptr;
  OV_TypeBlock* type = nullptr;
  OV_SizeBlock* size = nullptr;
  int32_t blitFXSurface = 0;
  const uint8_t* bankData = nullptr;
  int16_t bankType = 0;
};
extern CurrentSurfaceState g_surface;

// True when a current surface is set and its bank is still the one that was
// made current; otherwise the state is cleared to "no current surface".
bool CurrentSurfaceValid();

// The current viewport clamped to the current surface's size (never
// right < left or bottom < top). Only meaningful after CurrentSurfaceValid().
OV_Viewport CurrentClampedViewport();

// Locks the current surface unless it is locked already, hands the
// rasteriser its pixels and the clamped current viewport, runs draw, and
// unlocks only what it locked. Nothing happens with no valid current surface,
// when the lock fails, or when RAST_SetBuffer is unbound. Returns whether
// draw ran.
template <class Draw>
bool LockBracket(Draw&& draw);

// The untyped part of the bracket, so the template stays small.
struct BracketState {
  bool ok = false;
  bool lockedHere = false;
};
BracketState BeginBracket();
void EndBracket(const BracketState& state);

template <class Draw>
bool LockBracket(Draw&& draw) {
  const BracketState state = BeginBracket();
  if (!state.ok) return false;
  draw();
  EndBracket(state);
  return true;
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
