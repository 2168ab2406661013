/*
 * Orvane run-time: libov_memdisplay, the display and input layer of
 * ov_platform.h in plain memory.
 *
 * For hosts that run headless and for tests: display devices and surfaces
 * whose pixels live in heap blocks with guard bytes (red zones) on both
 * sides, texture devices with a configurable format list, windows that keep
 * their placement and title in memory, and scripted mice. Every object keeps
 * a call log and can be told to fail. Plain C interface.
 */
#ifndef ORVANE_OV_MEMDISPLAY_H
#define ORVANE_OV_MEMDISPLAY_H

#include <stdint.h>

#include "orvane/ov_platform.h"

#if defined(OV_MEMDISPLAY_BUILDING)
#define OVMD_API __attribute__((visibility("default")))
#else
#define OVMD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Pixel formats ------------------------------------------------------ */

/* The description of a rasteriser PixelFormat code (1 to 5): flags OV_PF_RGB
 * (plus OV_PF_ALPHAPIXELS for 5), bit count and masks; returns the code, or
 * 0 for another code. Masks are those of a pixel read as a little-endian
 * integer: 5-6-5 F800/07E0/001F, 5-5-5 7C00/03E0/001F, 24-bit (bytes R, G,
 * B) 0000FF/00FF00/FF0000, 32-bit FF0000/00FF00/0000FF, alpha FF000000. */
OVMD_API int32_t OVMD_DescribeFormat(int32_t format, OV_PixelFormatDesc* out);
/* The PixelFormat code of a description, or 0 when it is not exactly one of
 * the five (every member compared, fourCC 0 and alphaMask 0 without alpha). */
OVMD_API int32_t OVMD_FormatCode(const OV_PixelFormatDesc* format);

/* ---- Display devices and surfaces ---------------------------------------- */

/* A device whose surfaces, unless a request names a pixel format, have the
 * PixelFormat `format` (1 to 5); null for another code. */
OVMD_API OV_DisplayDevice* OVMD_CreateDevice(int32_t format);
/* Frees the device; its surfaces stay usable until they are released. */
OVMD_API void OVMD_DestroyDevice(OV_DisplayDevice* device);
/* Surfaces created through the device and not yet released. The device
 * keeps a surface's record (not its pixels) after its release, for the last
 * 4096 released, so a call on a released surface is refused (and logged)
 * rather than reaching freed memory; records go when the device is destroyed
 * and its last surface released. */
OVMD_API int32_t OVMD_LiveSurfaces(const OV_DisplayDevice* device);
/* The n-th CreateSurface call from now (1 = the next) fails with
 * OV_ERR_OUT_OF_MEMORY; 0 cancels. OVMD_CreateSurface is not counted. */
OVMD_API void OVMD_FailCreate(OV_DisplayDevice* device, int32_t n);
/* The n-th Lock call from now on any surface of the device fails with
 * OV_ERR_GENERIC; 0 cancels. */
OVMD_API void OVMD_FailLock(OV_DisplayDevice* device, int32_t n);

/* A surface made directly (for a screen's back surface), counted as live on
 * the device and logged like any other; format 0 means the device's own.
 * Null when the size (1 to 32767 each way) or the format is not possible. */
OVMD_API OV_DisplaySurface* OVMD_CreateSurface(OV_DisplayDevice* device, int32_t width,
                                               int32_t height, int32_t format);
/* One more reference to a live surface (each Release drops one); returns
 * the count now held, or 0 for a surface that is not a live one of ours. */
OVMD_API int32_t OVMD_AddRef(OV_DisplaySurface* surface);
/* The surface's pixels and pitch without locking it (for presenting and for
 * tests); its size and PixelFormat code. Null and 0 for a released surface
 * or an object of another implementation. */
OVMD_API void* OVMD_Pixels(const OV_DisplaySurface* surface, int32_t* pitch);
OVMD_API int32_t OVMD_Width(const OV_DisplaySurface* surface);
OVMD_API int32_t OVMD_Height(const OV_DisplaySurface* surface);
OVMD_API int32_t OVMD_Format(const OV_DisplaySurface* surface);
/* 1 while locked, else 0. */
OVMD_API int32_t OVMD_IsLocked(const OV_DisplaySurface* surface);
/* 1 once the surface has been released (its record is still kept), else 0. */
OVMD_API int32_t OVMD_IsReleased(const OV_DisplaySurface* surface);
/* 1 when every guard byte around the pixels is as it was made; for a
 * released surface, whether they were at its release. */
OVMD_API int32_t OVMD_RedZonesIntact(const OV_DisplaySurface* surface);
/* 1 when a colour key is set, with the key as a pixel value of the
 * surface's format in *key; else 0. */
OVMD_API int32_t OVMD_ColourKey(const OV_DisplaySurface* surface, uint32_t* key);

/* ---- Call log (per device: its surfaces' calls too) -----------------------
 * Every call on the device or its surfaces, with its result, the latest
 * 65536 kept. */

#define OVMD_CALL_CREATE 1
#define OVMD_CALL_LOCK 2
#define OVMD_CALL_UNLOCK 3
#define OVMD_CALL_BLT 4
#define OVMD_CALL_BLTFAST 5
#define OVMD_CALL_SETCOLOURKEY 6
#define OVMD_CALL_RELEASE 7

typedef struct OVMD_Call {
  int32_t call;                     /* OVMD_CALL_ */
  int32_t result;                   /* what the call returned */
  const OV_DisplaySurface* surface; /* the surface called (or created) */
  const OV_DisplaySurface* source;  /* Blt and BltFast: the source, else null */
  uint32_t flags;                   /* Blt, BltFast: the flags; Create: the requested caps */
  uint32_t colour;                  /* Blt colour fill: the fill colour; SetColourKey: low */
  OV_Rect dst;                      /* Blt: the destination rectangle (null: the whole surface);
                                       BltFast: (x, y) and the far corner; Create: (0, 0, w, h) */
  OV_Rect src;                      /* Blt and BltFast: the source rectangle */
} OVMD_Call;

/* Entries in the device's call log (the latest 65536 calls are kept). */
OVMD_API int32_t OVMD_LogCount(const OV_DisplayDevice* device);
/* Entry i (0 = oldest kept) into *out and 1; 0 when i is out of range. */
OVMD_API int32_t OVMD_LogEntry(const OV_DisplayDevice* device, int32_t i, OVMD_Call* out);
OVMD_API void OVMD_LogClear(OV_DisplayDevice* device);
/* Calls of one kind (0: of any kind) that returned a negative result since
 * the last clear. */
OVMD_API int32_t OVMD_RefusedCount(const OV_DisplayDevice* device, int32_t call);

/* ---- Texture devices ------------------------------------------------------ */

/* A device that offers `count` formats in the given order (copied); null
 * when count < 0, or formats is null with count > 0. */
OVMD_API OV_TextureDevice* OVMD_CreateTextureDevice(const OV_PixelFormatDesc* formats,
                                                    int32_t count);
OVMD_API void OVMD_DestroyTextureDevice(OV_TextureDevice* device);
/* Formats offered during the last enumeration (how far it went), and
 * EnumTextureFormats calls so far. */
OVMD_API int32_t OVMD_TextureFormatsOffered(const OV_TextureDevice* device);
OVMD_API int32_t OVMD_TextureEnumerations(const OV_TextureDevice* device);

/* ---- Windows --------------------------------------------------------------- */

/* A window with the normal rectangle (x, y, x + width, y + height) on a
 * full-screen area of fullWidth x fullHeight, titled "". */
OVMD_API OV_Window* OVMD_CreateWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t fullWidth, int32_t fullHeight);
OVMD_API void OVMD_DestroyWindow(OV_Window* window);
/* The window's title (zero-terminated, valid until the next SetTitle). */
OVMD_API const char* OVMD_WindowTitle(const OV_Window* window);
OVMD_API void OVMD_WindowRect(const OV_Window* window, OV_Rect* normal);
/* Calls made on the window since it was created, and the last one's kind:
 * 1 SetPosition, 2 GetPlacement, 3 SetPlacement, 4 GetFullScreenSize,
 * 5 GetTitle, 6 SetTitle, 7 GetInstance. */
OVMD_API int32_t OVMD_WindowCalls(const OV_Window* window, int32_t* lastCall);
/* The n-th GetPlacement call from now fails (returns 0); 0 cancels. */
OVMD_API void OVMD_WindowFailPlacement(OV_Window* window, int32_t n);

/* ---- Mice ------------------------------------------------------------------ */

/* A mouse with nothing queued, not acquired; destroy it when done. */
OVMD_API OV_MouseDevice* OVMD_CreateMouse(void);

/* Frees the mouse (null does nothing). */
OVMD_API void OVMD_DestroyMouse(OV_MouseDevice* mouse);
/* Queues a device state for the next GetDeviceState (FIFO; with nothing
 * queued a read reports no movement and the buttons last queued). */
OVMD_API void OVMD_MousePush(OV_MouseDevice* mouse, int32_t dx, int32_t dy, int32_t dz,
                             uint32_t buttonBits);
/* Queues an error result instead of a state (e.g. OV_ERR_INPUT_LOST). */
OVMD_API void OVMD_MousePushError(OV_MouseDevice* mouse, int32_t error);
/* Acquire calls so far, and whether the device is acquired now; a read while
 * not acquired gives OV_ERR_INPUT_NOT_ACQUIRED. */
OVMD_API int32_t OVMD_MouseAcquireCount(const OV_MouseDevice* mouse);
OVMD_API int32_t OVMD_MouseAcquired(const OV_MouseDevice* mouse);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_MEMDISPLAY_H */
