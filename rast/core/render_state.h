// The rasteriser's global render state: the three targets, the viewport, the
// MMX switch, the ink alpha and the shared span buffer. Every drawing routine
// reads these globals directly rather than taking a parameter block.
#pragma once

#include <cstdint>

#include "orvane/ov_rast.h"

namespace ovr {

// Pixel format codes. Any other code means "no format": nothing is drawn.
enum PixelFormat : int32_t {
  kFormatNone = 0,
  kFormat565 = 1,   // 16-bit 5-6-5
  kFormat555 = 2,   // 16-bit 5-5-5, bit 15 unused
  kFormat888 = 3,   // bytes red, green, blue in memory order
  kFormatX888 = 4,  // 32-bit 0xXXRRGGBB
  kFormatA888 = 5,  // 32-bit 0xAARRGGBB
};

inline bool ValidFormat(int32_t format) { return format >= 1 && format <= 5; }

// Bytes per pixel of a format; 0 for no format.
inline int BytesPerPixel(int32_t format) {
  static constexpr int kBytes[6] = {0, 2, 2, 3, 4, 4};
  return ValidFormat(format) ? kBytes[format] : 0;
}

struct RenderTarget {
  uint8_t* pixels = nullptr;  // top-left pixel, owned by the caller
  int32_t pitch = 0;          // bytes from one row to the next, may be negative
  int32_t format = kFormatNone;

  uint8_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * pitch; }
  uint8_t* At(int32_t x, int32_t y) const {
    return Row(y) + static_cast<intptr_t>(x) * BytesPerPixel(format);
  }
};

// left and top inclusive, right and bottom exclusive.
struct Viewport {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct RenderState {
  RenderTarget dest;       // written by every drawing operation
  RenderTarget src;        // read by blits, rectangle effects, texture strips
  RenderTarget srcBlend;   // second source of the blend effects of BlitFX
  Viewport view;           // clips everything away until set
  int32_t mmx = 0;         // the MMX switch: 1 selects the wide forms and their top-byte rules
  int32_t inkAlpha = 255;  // alpha of ink mode 16, 0..255
};

extern RenderState gState;

// Whether a pixel lies inside the global viewport.
inline int PointInViewPort(int32_t x, int32_t y) {
  const Viewport& v = gState.view;
  return (x >= v.left && x < v.right && y >= v.top && y < v.bottom) ? 1 : 0;
}

// One span of a filled shape: nine 32-bit fields, 36 bytes.
struct SpanRecord {
  int32_t y;
  int32_t left;         // inclusive
  int32_t leftColour;   // colour word at the left end (Gouraud)
  int32_t u, v;         // texture coordinates at the left end
  int32_t right;        // exclusive
  int32_t rightColour;  // colour word at the right end (Gouraud)
  int32_t du, dv;       // per-pixel texture steps
};
static_assert(sizeof(SpanRecord) == 36);

// One step of a texel-effect chain: seven 32-bit fields, with the two row
// addresses at native width.
struct TexelEffect {
  int32_t code;     // effect code; 0 ends a chain
  uint32_t* src;    // source row of 32-bit pixels
  uint32_t* dst;    // destination row of 32-bit pixels
  int32_t colour;   // colour operand (code 15: the key colour)
  int32_t alpha;    // blend factor of code 4, low byte
  int32_t colour2;  // second colour (code 15: the replacement)
  int32_t extra;    // carried, unused
};

// The shared span buffer. Returns room for at least n records, or null when
// the allocation fails (the borrower then draws nothing). The contents are
// valid only until the next request.
SpanRecord* BorrowSpans(int32_t n);

// The quarter circle of radius 16384: entry k is floor(sqrt(16384^2 - (k+1)^2)),
// so entry 0 is 16383 and entry 16383 is 0. Built by RAST_Init_Lib.
inline constexpr int32_t kCircleTableSize = 16384;
extern int32_t CircleTable[kCircleTableSize];
void BuildCircleTable();

// A private buffer of pitch * height bytes with a descriptor for it, or null
// when pitch, width or height is 0 or less or an allocation fails.
SurfaceDesc* CreateSurface(int32_t format, int32_t pitch, int32_t width, int32_t height);
// Frees the buffer and the descriptor of CreateSurface; 1, or 0 for null.
int32_t DestroySurface(SurfaceDesc* desc);

}  // namespace ovr
