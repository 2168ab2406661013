/*
 * Orvane run-time: the display and input layer.
 *
 * Types only: no function here is exported by any library. OV_VM draws on,
 * blits between and creates display surfaces, enumerates texture formats,
 * moves and titles the host's window and polls its mouse through objects
 * that the host creates. Every object starts with a pointer to a table of
 * operations, so a host supplies its own objects (an SDL window, a memory
 * buffer, a GPU texture) by filling a table; OV_VM never needs to know which.
 * libov_memdisplay is one implementation, in plain memory, for hosts that run
 * headless and for the tests.
 *
 * Conventions shared by every operation:
 * - Results: 0 (OV_OK) for success, a negative code for failure.
 * - Colour values (fills and colour keys) are colour words 0xAARRGGBB. A
 *   surface converts them to its own pixel format exactly as the rasteriser
 *   converts a colour word for a destination of that format, and compares
 *   colour keys in that converted form, so a display fill and a rasteriser
 *   box of the same colour give the same pixels.
 * - Colour words become pixel values as the rasteriser's drawing converts
 *   them: 5-6-5 (r >> 3) << 11 | (g >> 2) << 5 | b >> 3, 5-5-5 (r >> 3) << 10
 *   | (g >> 3) << 5 | b >> 3, 24-bit colour & 0xFFFFFF, and the 32-bit
 *   layouts the whole word, top byte included.
 * - Surfaces hold exactly the rasteriser's five pixel layouts: 16-bit 5-6-5,
 *   16-bit 5-5-5, 24-bit as bytes R, G, B in memory order, 32-bit
 *   0xXXRRGGBB and 32-bit 0xAARRGGBB, rows top first, pitch in bytes.
 * - Rectangles include left and top, exclude right and bottom.
 */
#ifndef ORVANE_OV_PLATFORM_H
#define ORVANE_OV_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Results ============================================================= */

#define OV_OK 0
#define OV_ERR_GENERIC (-1)       /* any other failure */
#define OV_ERR_INVALID (-2)       /* an argument the operation cannot take */
#define OV_ERR_LOCKED (-3)        /* the surface (or the source) is locked */
#define OV_ERR_NOT_LOCKED (-4)    /* unlock of a surface that is not locked */
#define OV_ERR_OUT_OF_MEMORY (-5) /* creation failed for want of memory */
#define OV_ERR_UNSUPPORTED (-6)   /* a request this device does not offer */
/* Mouse device-state errors, as 32-bit words. */
#define OV_ERR_INPUT_NOT_ACQUIRED ((int32_t)0x8007000C)
#define OV_ERR_INPUT_LOST ((int32_t)0x8007001E)

/* ==== Pixel formats ======================================================= */

/* Pixel-format flags. */
#define OV_PF_ALPHAPIXELS 0x00000001u   /* the format has an alpha channel */
#define OV_PF_FOURCC 0x00000004u        /* fourCC names a packed or compressed layout */
#define OV_PF_RGB 0x00000040u           /* the RGB masks are valid */
#define OV_PF_LUMINANCE 0x00020000u     /* a luminance format */
#define OV_PF_BUMPLUMINANCE 0x00040000u /* a bump-map format with luminance */
#define OV_PF_BUMPDUDV 0x00080000u      /* a bump-map du/dv format */

/* Masks are those of a pixel read as a little-endian integer, so the 24-bit
 * layout of bytes R, G, B has red 0x0000FF and blue 0xFF0000. */
typedef struct OV_PixelFormatDesc {
  uint32_t flags;       /* OV_PF_ bits */
  uint32_t fourCC;      /* with OV_PF_FOURCC, else 0 */
  uint32_t rgbBitCount; /* bits per pixel: 16, 24 or 32 for the RGB layouts */
  uint32_t redMask;
  uint32_t greenMask; /* 0x7E0 for 5-6-5, 0x3E0 for 5-5-5 */
  uint32_t blueMask;
  uint32_t alphaMask; /* with OV_PF_ALPHAPIXELS */
} OV_PixelFormatDesc;

/* ==== Display surfaces ==================================================== */

typedef struct OV_Rect {
  int32_t left, top, right, bottom;
} OV_Rect;

/* What a successful lock hands out: the top-left pixel, the row pitch in
 * bytes, the size and the pixel format. */
typedef struct OV_LockedSurface {
  void* pixels;
  int32_t pitch;
  int32_t width;
  int32_t height;
  OV_PixelFormatDesc format;
} OV_LockedSurface;

/* Blt flags. */
#define OV_BLT_COLOURFILL 0x0001u /* fill dstRect with fillColour; src is not used */
#define OV_BLT_KEYSRC 0x0002u     /* leave out source pixels equal to the source's colour key */
#define OV_BLT_WAIT 0x0004u       /* wait while the display is busy */
#define OV_BLT_ASYNC 0x0008u      /* may be queued; done before the next lock */
/* BltFast flags. */
#define OV_BLTFAST_SRCCOLOURKEY 0x0001u
#define OV_BLTFAST_WAIT 0x0010u

typedef struct OV_DisplaySurface OV_DisplaySurface;

typedef struct OV_DisplaySurfaceOps {
  /* Locks the whole surface, waiting while it is busy. A surface that is
   * already locked fails with OV_ERR_LOCKED. */
  int32_t (*Lock)(OV_DisplaySurface* self, OV_LockedSurface* out);
  /* Unlocks; OV_ERR_NOT_LOCKED when the surface is not locked. */
  int32_t (*Unlock)(OV_DisplaySurface* self);
  /* Colour fill (OV_BLT_COLOURFILL) or a rectangle copy from src into self,
   * optionally leaving out the source's colour key (OV_BLT_KEYSRC). A null
   * rectangle means the whole surface. A copy between rectangles of
   * different sizes stretches nearest-neighbour: destination pixel (x, y) of
   * dst takes source pixel (sx.left + (x - d.left) * sw / dw, ...) with
   * integer division, so the result is deterministic. Refused (nothing
   * drawn, negative result) when either surface is locked (OV_ERR_LOCKED),
   * a rectangle is empty, inverted or reaches outside its surface, src is
   * missing or a flag unknown (OV_ERR_INVALID), or the two formats differ
   * (OV_ERR_UNSUPPORTED); a fill looks at self alone. A copy within one
   * surface behaves as through a temporary. OV_BLT_KEYSRC from a source
   * without a colour key leaves nothing out. */
  int32_t (*Blt)(OV_DisplaySurface* self, const OV_Rect* dstRect, OV_DisplaySurface* src,
                 const OV_Rect* srcRect, uint32_t flags, uint32_t fillColour);
  /* Unclipped copy of srcRect (null: the whole source) to (x, y) of self,
   * with the source colour key under OV_BLTFAST_SRCCOLOURKEY; refused under
   * the same rules as Blt, including a destination that does not fit. */
  int32_t (*BltFast)(OV_DisplaySurface* self, int32_t x, int32_t y, OV_DisplaySurface* src,
                     const OV_Rect* srcRect, uint32_t flags);
  /* Sets the source blit colour key to the range low .. high; this layer
   * keys on one colour, so low must equal high (else OV_ERR_UNSUPPORTED). */
  int32_t (*SetColourKey)(OV_DisplaySurface* self, uint32_t low, uint32_t high);
  /* Drops the caller's reference; the surface is gone when none is left.
   * Returns the references left (0: gone), or a negative code. */
  int32_t (*Release)(OV_DisplaySurface* self);
} OV_DisplaySurfaceOps;

struct OV_DisplaySurface {
  const OV_DisplaySurfaceOps* ops;
};

/* ==== Display device (a screen's directDraw) ============================== */

/* Capabilities of a surface request. */
#define OV_CAPS_VIDEOMEMORY 0x0001u
#define OV_CAPS_SYSTEMMEMORY 0x0002u
#define OV_CAPS_TEXTURE 0x0004u

/* Which members of a request are valid. */
#define OV_REQ_CAPS 0x0001u
#define OV_REQ_WIDTH 0x0002u
#define OV_REQ_HEIGHT 0x0004u
#define OV_REQ_PIXELFORMAT 0x0008u
#define OV_REQ_TEXTURESTAGE 0x0010u
#define OV_REQ_SRCCOLOURKEY 0x0020u

typedef struct OV_SurfaceRequest {
  uint32_t valid; /* OV_REQ_ bits */
  uint32_t caps;  /* OV_CAPS_ bits */
  int32_t width;
  int32_t height;
  OV_PixelFormatDesc pixelFormat; /* without OV_REQ_PIXELFORMAT: the device's own format */
  int32_t textureStage;
  uint32_t colourKeyLow; /* with OV_REQ_SRCCOLOURKEY: the initial source colour key */
  uint32_t colourKeyHigh;
} OV_SurfaceRequest;

typedef struct OV_DisplayDevice OV_DisplayDevice;

typedef struct OV_DisplayDeviceOps {
  /* A new surface as requested, stored in *out (null on failure); the
   * caller owns one reference and gives it back with Release. Pixels start
   * as 0. Width and height (1 to 32767) are required; without a pixel
   * format the device's own is used; a pixel format the device cannot hold,
   * a colour-key range of more than one colour or unknown caps give
   * OV_ERR_UNSUPPORTED, a buffer beyond 2^31 - 1 bytes
   * OV_ERR_OUT_OF_MEMORY. */
  int32_t (*CreateSurface)(OV_DisplayDevice* self, const OV_SurfaceRequest* request,
                           OV_DisplaySurface** out);
} OV_DisplayDeviceOps;

struct OV_DisplayDevice {
  const OV_DisplayDeviceOps* ops;
};

/* ==== Texture device (a screen's device3D) ================================ */

/* Called once for each texture format, in the device's order; returns
 * OV_ENUM_CONTINUE for the next one or OV_ENUM_STOP to end the enumeration. */
#define OV_ENUM_STOP 0
#define OV_ENUM_CONTINUE 1
typedef int32_t (*OV_TextureFormatCallback)(const OV_PixelFormatDesc* format, void* context);

typedef struct OV_TextureDevice OV_TextureDevice;

typedef struct OV_TextureDeviceOps {
  int32_t (*EnumTextureFormats)(OV_TextureDevice* self, OV_TextureFormatCallback callback,
                                void* context);
} OV_TextureDeviceOps;

struct OV_TextureDevice {
  const OV_TextureDeviceOps* ops;
};

/* ==== Window (a window record's hwnd) ===================================== */

/* The 44-byte window-placement block; positions and sizes of a window are
 * those of its normal rectangle (left, top, right, bottom). */
typedef struct OV_WindowPlacement {
  int32_t length; /* 44, set before every read */
  int32_t flags;
  int32_t showCommand;
  int32_t minX, minY;
  int32_t maxX, maxY;
  int32_t left, top, right, bottom;
} OV_WindowPlacement;

/* SetPosition flags. */
#define OV_SWP_NOSIZE 0x0001u
#define OV_SWP_NOMOVE 0x0002u
#define OV_SWP_NOZORDER 0x0004u

typedef struct OV_Window OV_Window;

typedef struct OV_WindowOps {
  /* Moves (unless OV_SWP_NOMOVE) and resizes (unless OV_SWP_NOSIZE). */
  int32_t (*SetPosition)(OV_Window* self, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t flags);
  /* Fills *placement; a non-zero result on success, 0 on failure. */
  int32_t (*GetPlacement)(OV_Window* self, OV_WindowPlacement* placement);
  /* Applies the normal rectangle; a non-zero result on success, 0 on failure. */
  int32_t (*SetPlacement)(OV_Window* self, const OV_WindowPlacement* placement);
  /* The area a full-screen window gets, in pixels. */
  int32_t (*GetFullScreenSize)(OV_Window* self, int32_t* width, int32_t* height);
  /* Copies at most capacity characters of the title into text (no
   * terminator is written past capacity) and returns the count copied. */
  int32_t (*GetTitle)(OV_Window* self, char* text, int32_t capacity);
  /* Sets the title from length characters (not zero-terminated). */
  int32_t (*SetTitle)(OV_Window* self, const char* text, int32_t length);
  /* The module instance that owns the window, or null. */
  void* (*GetInstance)(OV_Window* self);
} OV_WindowOps;

struct OV_Window {
  const OV_WindowOps* ops;
};

/* ==== Mouse (a screen's mouseDevice) ====================================== */

/* The 16-byte device state: relative movement, then four button bytes
 * whose bit 7 means held. */
typedef struct OV_MouseState {
  int32_t dx, dy, dz;
  uint8_t buttons[4];
} OV_MouseState;

typedef struct OV_MouseDevice OV_MouseDevice;

typedef struct OV_MouseDeviceOps {
  /* Begins exclusive use of the device. */
  int32_t (*Acquire)(OV_MouseDevice* self);
  /* Fills size bytes of state (16 for OV_MouseState) with the movement since
   * the last read; OV_OK, OV_ERR_INPUT_NOT_ACQUIRED, OV_ERR_INPUT_LOST or
   * another negative code. */
  int32_t (*GetDeviceState)(OV_MouseDevice* self, int32_t size, void* state);
} OV_MouseDeviceOps;

struct OV_MouseDevice {
  const OV_MouseDeviceOps* ops;
};

#if defined(__cplusplus)
static_assert(sizeof(OV_WindowPlacement) == 44, "OV_WindowPlacement layout");
static_assert(offsetof(OV_WindowPlacement, left) == 28, "OV_WindowPlacement layout");
static_assert(offsetof(OV_WindowPlacement, bottom) == 40, "OV_WindowPlacement layout");
static_assert(sizeof(OV_MouseState) == 16, "OV_MouseState layout");
#else
_Static_assert(sizeof(OV_WindowPlacement) == 44, "OV_WindowPlacement layout");
_Static_assert(sizeof(OV_MouseState) == 16, "OV_MouseState layout");
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_PLATFORM_H */
