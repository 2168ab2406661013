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

/* ==== Maths and random numbers ============================================ */

/* ==== Dots, points, lines, strips, boxes, circles and ellipses =========== */

/* ==== Polygons ============================================================ */

/* ==== Blits =============================================================== */

/* ==== Core service table (receiving side) ================================= */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_RAST_H */
