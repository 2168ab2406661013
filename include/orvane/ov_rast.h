/*
 * Orvane run-time: OV_RAST, the software rasteriser.
 *
 * Plain C interface, usable from C and C++. Every function named here is
 * exported from libOV_RAST.so under exactly this name.
 */
#ifndef ORVANE_OV_RAST_H
#define ORVANE_OV_RAST_H

#include <stddef.h>
#include <stdint.h>

#if defined(OV_RAST_BUILDING)
#define OV_RAST_API __attribute__((visibility("default")))
#else
#define OV_RAST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Render state, surface descriptors and host utilities =============== */

/* ==== Colour functions ==================================================== */

/* ==== Span fill and ink modes ============================================= */

/* Writes one pixel of the destination target at (x, y), combining value
 * (already in the destination format) with the pixel in ink mode `mode`:
 * 1 or 2 copy, 16 alpha, 32 half, 64 add, 128 subtract, 256 AND, 512 OR,
 * 1024 XOR, 2048 multiply, 4096 reverse subtract; any other mode draws
 * nothing. No clipping. */
OV_RAST_API void RAST_DrawPixel(int32_t x, int32_t y, int32_t value, int32_t mode);

/* ==== Maths and random numbers ============================================ */

/* ==== Dots, points, lines, strips, boxes, circles and ellipses =========== */

/* ==== Polygons ============================================================ */

/* ==== Blits =============================================================== */

/* ==== Core service table (receiving side) ================================= */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_RAST_H */
