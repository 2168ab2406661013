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

/* Pixel formats: 1 = 16-bit 5-6-5, 2 = 16-bit 5-5-5, 3 = bytes R, G, B in
 * memory order, 4 = 32-bit 0xXXRRGGBB, 5 = 32-bit 0xAARRGGBB. Any other code
 * draws nothing. */

/* One buffer with its own viewport and mask colour (left and top inclusive,
 * right and bottom exclusive). The pixels are not owned by the record. */
typedef struct SurfaceDesc {
  int32_t format;
  uint8_t* pixels;
  int32_t pitch;
  int32_t pitchShift; /* log2(pitch) when pitch is a power of two up to 2^23, else 0 */
  int32_t width;
  int32_t height;
  uint32_t maskColour; /* colour word 0xAARRGGBB */
  int32_t viewLeft;
  int32_t viewTop;
  int32_t viewRight;
  int32_t viewBottom;
} SurfaceDesc;

#if defined(__cplusplus) && UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(SurfaceDesc, format) == 0, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, pixels) == 8, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, pitch) == 16, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, pitchShift) == 20, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, width) == 24, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, height) == 28, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, maskColour) == 32, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, viewLeft) == 36, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, viewTop) == 40, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, viewRight) == 44, "SurfaceDesc layout");
static_assert(offsetof(SurfaceDesc, viewBottom) == 48, "SurfaceDesc layout");
static_assert(sizeof(SurfaceDesc) == 56, "SurfaceDesc layout");
#endif

/* The destination, source and source-blend targets. Setting a target leaves
 * the viewport alone. */
OV_RAST_API void RAST_SetBuffer(void* pixels, int32_t pitch, int32_t format);
OV_RAST_API void RAST_SetSrcBuffer(void* pixels, int32_t pitch, int32_t format);
OV_RAST_API void RAST_SetSrcBlendBuffer(void* pixels, int32_t pitch, int32_t format);
/* Viewport (min x, min y, max x, max y): corners may come in either order. */
OV_RAST_API void RAST_SetBufferViewPort(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/* 1 when a w x h rectangle at (x, y) may touch the viewport, else 0. */
OV_RAST_API int32_t RAST_ImageInViewPort(int32_t x, int32_t y, int32_t w, int32_t h);

/* The MMX switch: 1 selects the wide fillers and their top-byte rules. */
OV_RAST_API int32_t RAST_GetMMXState(void);
/* With MMX present: switch = v & 1, returned; without: unchanged, returns 0. */
OV_RAST_API int32_t RAST_SetMMXState(int32_t v);
/* 1 when the processor reports MMX, else 0. */
OV_RAST_API int32_t CPU_CheckMMX(void);
/* Builds the start-up tables and sets the MMX switch; returns 1. */
OV_RAST_API int32_t RAST_Init_Lib(void);

/* A heap descriptor with viewport (0, 0, width, height) and mask colour 0;
 * null when the allocation fails. */
OV_RAST_API SurfaceDesc* RAST_AllocSurfaceDesc(int32_t format, void* pixels, int32_t pitch,
                                               int32_t width, int32_t height);
/* Frees the record, never its pixels; returns 1. */
OV_RAST_API int32_t RAST_FreeSurfaceDesc(SurfaceDesc* desc);
/* These three tolerate a null desc. */
OV_RAST_API SurfaceDesc* RAST_SetSurfaceDescVP(SurfaceDesc* desc, int32_t x1, int32_t y1,
                                               int32_t x2, int32_t y2);
OV_RAST_API SurfaceDesc* RAST_SetSurfaceDescMaskColour(SurfaceDesc* desc, uint32_t colour);
OV_RAST_API int32_t RAST_GetSurfaceDescType(const SurfaceDesc* desc);

/* A table of 510 words for the host (indices 0..509); the library never
 * reads it. An index outside the table stores nothing and reads 0. */
OV_RAST_API int32_t RAST_SetDebug(int32_t index, int32_t value);
OV_RAST_API int32_t RAST_GetDebug(int32_t index);
/* 128 cycle counters (indices 0..127): StartCC stamps one and returns 1;
 * GetCCTP gives the cycles since, modulo 2^32. Out-of-range indices return 0. */
OV_RAST_API int32_t RAST_StartCC(int32_t index);
OV_RAST_API uint32_t RAST_GetCCTP(int32_t index);

/* Copies len bytes from src to dst in ascending order; returns len. */
OV_RAST_API int32_t CopyMemory(const void* src, void* dst, int32_t len);
/* count elements of (size & 7) bytes holding value, contiguously: 0 or 1 a
 * byte, 2 a 16-bit word, 3 three bytes low byte first, 4 a 32-bit word,
 * 5..7 nothing. */
OV_RAST_API void FillMemory(void* dst, int32_t count, int32_t value, int32_t size);
/* Like FillMemory with element i at dst + i * step * size bytes (size 0
 * counts as 1; step may be negative; step 0 writes nothing). */
OV_RAST_API void FillMemoryEx(void* dst, int32_t step, int32_t count, int32_t value, int32_t size);
/* 1 when the first count bytes are equal (also for count <= 0), else 0. */
OV_RAST_API int32_t CompareBytes(const void* a, const void* b, int32_t count);
/* Number of elements (size 1 and 2 signed, 4 a word) equal to value from
 * data on, forwards for direction >= 0 else backwards, at most count. */
OV_RAST_API int32_t RAST_FindRunLength(const void* data, int32_t direction, int32_t count,
                                       int32_t size, int32_t value);
/* Returns p unchanged. */
OV_RAST_API void* RAST_BankPTR(void* p);

/* ==== Colour functions ==================================================== */

/* Colour words are 0xAARRGGBB. Results have alpha 0 unless noted. */
OV_RAST_API uint32_t OV_RGB(int32_t r, int32_t g, int32_t b);
OV_RAST_API uint32_t OV_ARGB(int32_t a, int32_t r, int32_t g, int32_t b);
/* OV_RGB with alpha = min(255, (225 r + 723 g + 76 b) >> 10). */
OV_RAST_API uint32_t OV_RGB_With_AlphaIntensity(int32_t r, int32_t g, int32_t b);
OV_RAST_API int32_t OV_RGBA(uint32_t colour);
OV_RAST_API int32_t OV_RGBR(uint32_t colour);
OV_RAST_API int32_t OV_RGBG(uint32_t colour);
OV_RAST_API int32_t OV_RGBB(uint32_t colour);
/* 16-bit values keep the top bits of each channel; back conversions leave
 * the low bits 0. */
OV_RAST_API int32_t RGBto565(uint32_t colour);
OV_RAST_API int32_t OV_RGB_888to565(uint32_t colour);
OV_RAST_API int32_t RGBto555(uint32_t colour);
OV_RAST_API int32_t OV_RGB_888to555(uint32_t colour);
OV_RAST_API uint32_t OV_RGB_565to888(int32_t value);
OV_RAST_API uint32_t OV_RGB_555to888(int32_t value);
/* The colour in the destination target's format; the second argument is
 * not used. */
OV_RAST_API uint32_t RGBForBuffer(uint32_t colour, int32_t unused);
OV_RAST_API uint32_t OV_RNDRGB(void);
/* grey = (28 r + 63 g + 9 b) / 100 in every channel. */
OV_RAST_API uint32_t OV_RGB_GREY(uint32_t colour);
/* Channels scaled by floor(percent) %, 0 to 500. */
OV_RAST_API uint32_t OV_RGB_FADE(uint32_t colour, float percent);
/* Channels scaled by scale / 256, clamped to 0..255. */
OV_RAST_API uint32_t OV_RGB_SCALE(uint32_t colour, int32_t scale);
OV_RAST_API uint32_t OV_RGB_ALPHA_BLEND(uint32_t colour1, uint32_t colour2, float percent);
/* level <= 0: colour1, level >= 255: colour2 (alpha kept), else a mix. */
OV_RAST_API uint32_t OV_RGB_ALPHA_BLEND_Variable(uint32_t colour1, uint32_t colour2, int32_t level);
OV_RAST_API uint32_t OV_RGB_DEPTH_CUE(uint32_t colour1, uint32_t colour2, float depth,
                                      float nearDepth, float farDepth);
OV_RAST_API uint32_t OV_RGB_ALPHA_ADD(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_SUB(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_MULT(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_50(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_AND(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_OR(uint32_t colour1, uint32_t colour2);
OV_RAST_API uint32_t OV_RGB_ALPHA_XOR(uint32_t colour1, uint32_t colour2);
/* The alpha of ink mode 16, clamped to 0..255; returns the stored value. */
OV_RAST_API int32_t RAST_SetInkAlpha(int32_t alpha);
OV_RAST_API int32_t RAST_GetInkAlpha(void);

/* ==== Span fill and ink modes ============================================= */

/* Writes one pixel of the destination target at (x, y), combining value
 * (already in the destination format) with the pixel in ink mode `mode`:
 * 1 or 2 copy, 16 alpha, 32 half, 64 add, 128 subtract, 256 AND, 512 OR,
 * 1024 XOR, 2048 multiply, 4096 reverse subtract; any other mode draws
 * nothing. No clipping. */
OV_RAST_API void RAST_DrawPixel(int32_t x, int32_t y, int32_t value, int32_t mode);

/* ==== Maths and random numbers ============================================ */

/* Angles in degrees. */
OV_RAST_API float OV_Cos(float degrees);
OV_RAST_API float OV_Sin(float degrees);
OV_RAST_API float OV_Tan(float degrees);
OV_RAST_API float OV_Log(float x);
OV_RAST_API float OV_Log10(float x);
OV_RAST_API float OV_Power(float base, float exponent);
/* The angle brought into 0 .. 360. */
OV_RAST_API float WrapAngle(float degrees);
/* A random value from 0 to limit (0 for a limit of 0). */
OV_RAST_API float OV_Rnd(float limit);
/* Restarts the random sequence from seed; 0 changes nothing. */
OV_RAST_API void OV_Randomize(int32_t seed);
/* Runs count steps of a float-operation chain over values; returns the
 * accumulator. */
OV_RAST_API float OV_FastCalc(float* values, const int32_t* program, int32_t count);

/* An object's or a camera's pose for the vertex rotations. Angles in degrees;
 * order 0: R = Rx * Ry * Rz (about Z first), 1: R = Rz * Ry * Rx; projection
 * 0: three floats out per vertex, 1: five (x, y, z, screenX, screenY). */
typedef struct VertexTransform {
  int32_t reserved; /* not read */
  float x, y, z;
  float angleX, angleY, angleZ;
  float scaleX, scaleY, scaleZ;
  int32_t order;      /* any other value: nothing is written */
  int32_t projection; /* any other value: RotateVertexList writes nothing */
  float projX, projY; /* screen = (x * projX / z, y * projY / z) when z >= 1, else (0, 0) */
} VertexTransform;

#ifdef __cplusplus
static_assert(offsetof(VertexTransform, x) == 4, "VertexTransform layout");
static_assert(offsetof(VertexTransform, angleX) == 16, "VertexTransform layout");
static_assert(offsetof(VertexTransform, scaleX) == 28, "VertexTransform layout");
static_assert(offsetof(VertexTransform, order) == 40, "VertexTransform layout");
static_assert(offsetof(VertexTransform, projection) == 44, "VertexTransform layout");
static_assert(offsetof(VertexTransform, projX) == 48, "VertexTransform layout");
static_assert(offsetof(VertexTransform, projY) == 52, "VertexTransform layout");
static_assert(sizeof(VertexTransform) == 56, "VertexTransform layout");
#endif

/* Vertex lists: floats x, y(, z) per vertex, consecutive vertices `stride`
 * bytes apart; src and dst may be the same list when the strides are equal.
 * Null lists write nothing. The 2D form takes the index of its last vertex,
 * the 3D forms a vertex count (none when below 1). */
/* out = R(angle) * ((x + offsetX) * scaleX, (y + offsetY) * scaleY) */
OV_RAST_API void Rotate2DVertexList(const void* src, int32_t srcStride, void* dst,
                                    int32_t dstStride, float offsetX, float offsetY, float angle,
                                    float scaleX, float scaleY, int32_t lastVertex);
/* out = Rx * Ry * Rz * v + t */
OV_RAST_API void RotateVertexListXYZ(const void* src, int32_t srcStride, void* dst,
                                     int32_t dstStride, float tx, float ty, float tz, float angleX,
                                     float angleY, float angleZ, int32_t count);
/* out = Rz * Ry * Rx * v + t */
OV_RAST_API void RotateVertexListZYX(const void* src, int32_t srcStride, void* dst,
                                     int32_t dstStride, float tx, float ty, float tz, float angleX,
                                     float angleY, float angleZ, int32_t count);
/* out = R * (scale * v) + position, projected when transform->projection is 1 */
OV_RAST_API void RotateVertexList(const VertexTransform* transform, const void* src,
                                  int32_t srcStride, void* dst, int32_t dstStride, int32_t count);
/* The object's vertices seen from the camera: c = (Rz * Ry * Rx)^-1 * (world - camera),
 * written as (c.x, -c.y, c.z) and its projection with the camera's factors. */
OV_RAST_API void RotateVertexListToCamera(const VertexTransform* camera,
                                          const VertexTransform* object, const void* src,
                                          int32_t srcStride, void* dst, int32_t dstStride,
                                          int32_t count);

/* ==== Dots, points, lines, strips, boxes, circles and ellipses =========== */

/* Colours are colour words 0xAARRGGBB; a "value" is a pixel value already in
 * the destination format (RGBForBuffer). Modes are the ink modes above. */

/* One pixel in an ink mode, clipped to the viewport (Dot) or not (FastDot). */
OV_RAST_API void RAST_Dot(int32_t x, int32_t y, uint32_t colour, int32_t mode);
OV_RAST_API void RAST_FastDot(int32_t x, int32_t y, uint32_t colour, int32_t mode);
/* A destination pixel as a colour word: 16-bit fields at the top of their
 * channels, format 3 as 0xRRGGBB, 32-bit words as stored. Point gives 0
 * outside the viewport; FastPoint and FastPoint_JT do not clip (FastPoint_JT
 * dispatches on the format code 0..6 and gives 0 with no buffer set). */
OV_RAST_API uint32_t RAST_Point(int32_t x, int32_t y);
OV_RAST_API uint32_t RAST_FastPoint(int32_t x, int32_t y);
OV_RAST_API uint32_t RAST_FastPoint_JT(int32_t x, int32_t y);
/* Pixels of a descriptor's buffer, clipped to the descriptor's own viewport
 * (Peek gives 0 outside); PokeSurfaceNC does not clip. Pokes store the
 * colour in the buffer's format without an ink mode. */
OV_RAST_API uint32_t RAST_PeekSurface(const SurfaceDesc* desc, int32_t x, int32_t y);
OV_RAST_API void RAST_PokeSurface(SurfaceDesc* desc, int32_t x, int32_t y, uint32_t colour);
OV_RAST_API void RAST_PokeSurfaceNC(SurfaceDesc* desc, int32_t x, int32_t y, uint32_t colour);
/* Colour words of pixels x1 .. x2 - 1 of row y into out; nothing for a null
 * desc or out, no format, or x2 <= x1. No clipping. */
OV_RAST_API void RAST_PeekPixelStrip(const SurfaceDesc* desc, int32_t x1, int32_t x2, int32_t y,
                                     uint32_t* out);
/* Pixels of the colour (at the target's precision; the top byte only on
 * format 5) from (x, y) stepping by (dx, dy) until another colour or the
 * viewport's edge. 0 when dx = dy = 0. */
OV_RAST_API int32_t RAST_PixelRunLength(int32_t x, int32_t y, int32_t dx, int32_t dy,
                                        uint32_t colour);

/* Pixels x1 .. x2 - 1 of row y with a value in an ink mode; no clipping. */
OV_RAST_API void RAST_DrawStrip(int32_t y, int32_t x1, int32_t x2, int32_t value, int32_t mode);
/* The line between two points, both included; no clipping. WriteLine takes a
 * colour and hands modes of 16 and above (mode & 0xFFF0) to
 * WriteDrawModeLine, which takes a value and draws point by point. */
OV_RAST_API void RAST_WriteLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                int32_t mode);
OV_RAST_API void RAST_WriteDrawModeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t value, int32_t mode);
/* A solid line of colour words on a 32-bit target (other targets: only a
 * single point is drawn, through RAST_Dot). The sixth argument is unused. */
OV_RAST_API void RAST_WriteLine_32Bit(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      uint32_t colour, int32_t ignored);
/* A box clipped to the viewport. flags bit 0: outline with both corners
 * included; else bit 1: filled, columns x1 .. x2 - 1 and rows y1 .. y2 - 1
 * (corners sorted); flags & 0xFFF0 is the ink mode. */
OV_RAST_API void RAST_Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                          int32_t flags);
/* A filled box whose colour is interpolated from its four corners. */
OV_RAST_API void RAST_ShadeBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t colourTopLeft, uint32_t colourTopRight,
                               uint32_t colourBottomRight, uint32_t colourBottomLeft, int32_t mode);

/* One-pixel runs along a row or a column, clipped to the viewport, drawn
 * solid: Gouraud from colour1 to colour2 (the far end is not drawn), or
 * texels copied from tex along 16.16 texel coordinates clamped to it. */
OV_RAST_API void RAST_HoriGouraudStrip(int32_t x1, uint32_t colour1, int32_t x2, uint32_t colour2,
                                       int32_t y);
OV_RAST_API void RAST_VertGouraudStrip(int32_t y1, uint32_t colour1, int32_t y2, uint32_t colour2,
                                       int32_t x);
OV_RAST_API void RAST_HoriTextureStrip(const SurfaceDesc* tex, int32_t x1, int32_t tu1, int32_t tv1,
                                       int32_t x2, int32_t tu2, int32_t tv2, int32_t y);
OV_RAST_API void RAST_VertTextureStrip(const SurfaceDesc* tex, int32_t y1, int32_t tu1, int32_t tv1,
                                       int32_t y2, int32_t tu2, int32_t tv2, int32_t x);

/* ---- Rectangle effects ---------------------------------------------------- */
/* Effects over the rectangle of a descriptor's own viewport, pixel by pixel
 * through RAST_PeekSurface / RAST_PokeSurface; a null descriptor does
 * nothing. Fade scales all four bytes by percent / 100 (factor clamped to
 * 0..1024); GreyScale keeps the top byte. Light and PhongMap light the area
 * from (cx, cy), the horizontal distance counted from viewLeft + cx:
 * lum = (intensity - falloff * distance) / 255, black where lum <= 0 or NaN;
 * the last argument is unused. Blur sums each byte over 3 x 3 (edges
 * repeated) and divides by amount (clamped to -255..255; 0 or NaN does
 * nothing, nor does it when its work rows cannot be allocated). */
OV_RAST_API void RAST_FillRect_Fade(SurfaceDesc* desc, float percent);
OV_RAST_API void RAST_FillRect_GreyScale(SurfaceDesc* desc);
OV_RAST_API void RAST_FillRect_Light(SurfaceDesc* desc, int32_t cx, int32_t cy, float intensity,
                                     float falloff, int32_t ignored);
OV_RAST_API void RAST_FillRect_PhongMap(SurfaceDesc* desc, int32_t cx, int32_t cy, uint32_t colour,
                                        float intensity, float falloff, int32_t ignored);
OV_RAST_API void RAST_FillRect_Blur(SurfaceDesc* desc, float amount);
/* Mirrors rect (left, top, right, bottom; right and bottom exclusive) of the
 * destination target across its vertical axis (bit 0 of horizontal), its
 * horizontal axis (bit 0 of vertical) or both, exchanging pixels through
 * RAST_Point / RAST_Dot, so the viewport clips them (a partner outside it
 * reads 0). A null rect does nothing. */
OV_RAST_API void RAST_MirrorRect(const int32_t* rect, int32_t horizontal, int32_t vertical);
/* Fills all of dst with src scaled to fit: quality 0 nearest, 1 bilinear
 * from src's buffer, 1111 weighted bilinear within src's viewport; other
 * qualities and an empty dst do nothing. */
OV_RAST_API void RAST_ScaleSurface(const SurfaceDesc* src, SurfaceDesc* dst, int32_t quality);
/* Copies columns x1 .. x2 - 1 of rows y1 .. y2 - 1 of src to dst at (dx, dy)
 * through rowBuffer (x2 - x1 words), unclipped; 1 when the block holds a
 * transparent pixel (format 5: top byte not 0xFF; others: maskColour at
 * src's precision), else 0. A null buffer or a src format outside 1..5 does
 * nothing and gives 0. Overlapping blocks of one buffer copy correctly. */
OV_RAST_API int32_t RAST_CopyRect_MoveMapBlk(const SurfaceDesc* src, int32_t x1, int32_t y1,
                                             int32_t x2, int32_t y2, SurfaceDesc* dst, int32_t dx,
                                             int32_t dy, uint32_t* rowBuffer, uint32_t maskColour);
/* With flag 0, fills dst's width x height from src's pixel (j, i): a
 * format-5 dst gets top byte 0 on src's mask colour and 0xFF elsewhere (src
 * formats 1..3; 4 and 5 keep their words), another dst gets src & 0xFFFFFF.
 * Pixels src does not hold become 0. */
OV_RAST_API void RAST_PrepareFXSurface(const SurfaceDesc* src, SurfaceDesc* dst, int32_t flag);

/* Circles and ellipses; flags bit 0: outline, else filled; flags & 0xFFF0 is
 * the ink mode. FilledEllipse clips, FilledEllipseNC does not (and lies one
 * row higher); OpenEllipseFX writes the outline point by point in an ink
 * mode, clipped unless noClip is non-zero. */
OV_RAST_API void RAST_Circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t flags);
OV_RAST_API void RAST_Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                              int32_t flags);
OV_RAST_API void RAST_OpenCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t flags);
OV_RAST_API void RAST_OpenEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                                  int32_t flags);
OV_RAST_API void RAST_OpenEllipseFX(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                                    int32_t flags, int32_t noClip);
OV_RAST_API void RAST_FilledEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t value,
                                    int32_t mode);
OV_RAST_API void RAST_FilledEllipseNC(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t value,
                                      int32_t mode);

/* ==== Polygons ============================================================ */

/* Convex polygons of up to eight vertices, flat or with one colour per
 * vertex (Gouraud), from the rasteriser's vertex buffer: five arrays of eight
 * 32-bit entries (X, Y, colour, U, V). drawMode selects the ink by its bits
 * 4 to 15 (drawMode & 0xFFF0), or the solid ink 2 when those are zero.
 * A polygon covers the rows from its top Y to its bottom Y - 1 and, in each
 * row, the columns from its left edge to its right edge - 1, clipped to the
 * viewport. Colours are words 0xAARRGGBB; Gouraud colours use 0x00RRGGBB. */
OV_RAST_API void RAST_Tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint32_t colour, int32_t drawMode);
OV_RAST_API void RAST_Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t x3, int32_t y3, uint32_t colour, int32_t drawMode);
OV_RAST_API void RAST_TriG(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1, uint32_t c1,
                           int32_t x2, int32_t y2, uint32_t c2, int32_t drawMode);
OV_RAST_API void RAST_QuadG(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1,
                            uint32_t c1, int32_t x2, int32_t y2, uint32_t c2, int32_t x3,
                            int32_t y3, uint32_t c3, int32_t drawMode);
/* Sets the colours of vertices 0 to 3 for a following textured polygon;
 * draws nothing. */
OV_RAST_API void RAST_QuadSetGouraud(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
/* Gouraud polygon of the first n vertices of the buffer; n below 2 or
 * above 8 draws nothing. */
OV_RAST_API void RAST_DrawGouraudPoly(int32_t n, int32_t drawMode);
/* The byte size of each attribute array of the vertex buffer: 32. */
OV_RAST_API int32_t RAST_GetVertexBufferModulo(void);

/* ---- Textured polygons and sprite draw modes ----------------------------- */

/* A sprite draw mode tells the textured span pipeline how texels become
 * destination pixels. It is 233 32-bit words and holds no address. Effect
 * entries name their rows by code: TPD_ROW_TEXELS (the fetched texels) or
 * TPD_ROW_GOURAUD (the span's interpolated colours); entries with another
 * code or an id outside 0..15 are skipped, id 0 ends the list. */
#define TPD_ROW_TEXELS 0
#define TPD_ROW_GOURAUD 1
#define TPD_MAX_EFFECTS 32

typedef struct TPD_EffectEntry {
  int32_t id;          /* texel effect: 1..7, 10, 11, 12, 15 */
  int32_t source;      /* row read: TPD_ROW_TEXELS or TPD_ROW_GOURAUD */
  int32_t destination; /* row written */
  int32_t p0, p1, p2, p3;
} TPD_EffectEntry;

typedef struct SpriteDrawMode {
  int32_t transparent;     /* 1: texels of the texture's mask colour are not drawn */
  int32_t filtered;        /* 1: bilinear sampling */
  int32_t maskCompression; /* 1: mask texels are dropped while fetching */
  int32_t effectCount;     /* entries in use, 0..32 (larger values count as 32) */
  TPD_EffectEntry effects[TPD_MAX_EFFECTS];
  int32_t outputEffect; /* 0 nothing, 1 copy, 2 blend, 3 half, 4 add, 5 subtract */
  int32_t outputParameter;
  int32_t outputAlpha; /* blend factor of output effect 2, 1..253 */
  int32_t reserved;
  int32_t gouraud; /* 1: Gouraud colours are interpolated for the effects */
} SpriteDrawMode;

#ifdef __cplusplus
static_assert(offsetof(SpriteDrawMode, transparent) == 0, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, filtered) == 4, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, maskCompression) == 8, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, effectCount) == 12, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, effects) == 16, "SpriteDrawMode layout");
static_assert(sizeof(TPD_EffectEntry) == 28, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, outputEffect) == 912, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, outputParameter) == 916, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, outputAlpha) == 920, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, reserved) == 924, "SpriteDrawMode layout");
static_assert(offsetof(SpriteDrawMode, gouraud) == 928, "SpriteDrawMode layout");
static_assert(sizeof(SpriteDrawMode) == 233 * 4, "SpriteDrawMode layout");
#endif

/* A new draw mode: opaque, unfiltered, mask compression on, no effects,
 * output effect 1, Gouraud off; null when the allocation fails. */
OV_RAST_API SpriteDrawMode* TPD_Alloc(void);
/* Frees a draw mode (null allowed); returns 0. */
OV_RAST_API int32_t TPD_Free(SpriteDrawMode* mode);
/* Appends an effect entry while fewer than 32 are in use; returns 0. */
OV_RAST_API int32_t TPD_AddTexelEffect(SpriteDrawMode* mode, int32_t id, int32_t source,
                                       int32_t destination, int32_t p0, int32_t p1, int32_t p2,
                                       int32_t p3);
/* Mask compression = value & 1; returns the new setting (0 for null). */
OV_RAST_API int32_t TPD_SetMaskCompression(SpriteDrawMode* mode, int32_t value);
OV_RAST_API int32_t TPD_GetMaskCompression(const SpriteDrawMode* mode);
/* The Gouraud switch, 0 for null. */
OV_RAST_API int32_t TPD_GetGouruaudState(const SpriteDrawMode* mode);
/* Output effect 1..5 with its parameter and (effect 2 only) alpha: alpha 0
 * draws nothing, 254 and above make a copy. Returns 1, or 0 for null or an
 * effect outside 1..5 (which then draws nothing). */
OV_RAST_API int32_t TPD_SetOutputEffect(SpriteDrawMode* mode, int32_t effect, int32_t parameter,
                                        int32_t alpha);
/* Rebuilds the flags and effect list from sprite draw-mode flags (bit 0
 * transparent, bit 31 filtered, the others texel effects of colour and
 * level), keeping mask compression and the output effect. A tint other
 * than 0x??FFFFFF multiplies every texel by it. Returns 1, or 0 for null. */
OV_RAST_API int32_t TPD_UpdateSpriteDrawMode(SpriteDrawMode* mode, uint32_t flags, uint32_t tint,
                                             uint32_t colour, int32_t level);
OV_RAST_API SpriteDrawMode* TPD_BuildSpriteDrawMode(uint32_t flags, uint32_t tint, uint32_t colour,
                                                    int32_t level);

/* Textured polygons: (X, Y) in the destination, (U, V) the texel at that
 * vertex, clamped to the texture (the vertex buffer keeps the clamped
 * values). A quad whose two lowest vertices share a row also draws that
 * row; spans under two pixels are not drawn. A null or empty texture, a
 * texture or destination without a format, or a null mode draws nothing. */
OV_RAST_API void RAST_TriT(const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0,
                           int32_t v0, int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t x2,
                           int32_t y2, int32_t u2, int32_t v2, const SpriteDrawMode* mode);
OV_RAST_API void RAST_QuadT(const SurfaceDesc* texture, int32_t x0, int32_t y0, int32_t u0,
                            int32_t v0, int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t x2,
                            int32_t y2, int32_t u2, int32_t v2, int32_t x3, int32_t y3, int32_t u3,
                            int32_t v3, const SpriteDrawMode* mode);
/* Textured polygon of the first n vertices (2..8) of the vertex buffer,
 * Gouraud colours from its colour array when the mode asks for them. */
OV_RAST_API void RAST_DrawTexturedPoly(const SurfaceDesc* texture, int32_t n,
                                       const SpriteDrawMode* mode);
/* The whole texture at 1:1, its top-left pixel at (x, y), clipped. */
OV_RAST_API void RAST_DrawTexture(const SurfaceDesc* texture, int32_t x, int32_t y,
                                  const SpriteDrawMode* mode);

/* ==== Blits =============================================================== */

/* Copies the source rectangle (x1, y1)-(x2, y2), right and bottom exclusive,
 * from the source target to (dx, dy) of the destination target, clipped to
 * the viewport and converted between the pixel formats. mode 0: solid copy;
 * 1: pixels equal to maskColour are left out and a format-5 source is
 * alpha-blended; other values depend on the format pair. */
OV_RAST_API void RAST_Blit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
                           int32_t maskColour, int32_t mode);

/* The blit with an effect: fxMode 0 is RAST_Blit(.., maskColour, blitMode);
 * 1 moves (the source is then filled with fxColour); 0x20 half, 0x40 add,
 * 0x80 subtract, 0x2000 multiply and 0x400 multiply combine each source
 * pixel with the source blend target (fxSource 1) or with fxColour. */
OV_RAST_API void RAST_BlitFX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
                             int32_t blitMode, int32_t maskColour, int32_t fxMode, int32_t fxColour,
                             int32_t fxSource, int32_t reserved);

/* ==== Collision =========================================================== */

/* Filled span buffers (int32_t words): count, top, bottom, then `count`
 * spans {row, left, right exclusive}. Rectangle and polygon buffers hold
 * rows top .. bottom - 1 (count = bottom - top, room for 3 + 3 * count
 * words); ellipse buffers rows cy - ry + 1 .. cy + ry, the first and last
 * empty (count = 2 * ry); line buffers at most |y2 - y1| + 2 spans. n
 * outside 2 .. 8 gives count 0. Vertex arrays: four rows of eight int32_t,
 * X, Y, U, V. */
OV_RAST_API void CreateSpanCollision_Rect(int32_t* buffer, int32_t x1, int32_t y1, int32_t x2,
                                          int32_t y2);
OV_RAST_API void CreateSpanCollision_Polygon(const int32_t* vertices, int32_t n, int32_t* buffer);
OV_RAST_API void CreateSpanCollision_Ellipse(int32_t* buffer, int32_t cx, int32_t cy, int32_t rx,
                                             int32_t ry);
OV_RAST_API void CreateSpanCollision_Line(int32_t* buffer, int32_t x1, int32_t y1, int32_t x2,
                                          int32_t y2);
/* Spans of the shape rows top .. bottom - 1 (node pairs, clamped to
 * left .. right), clearing each row head; returns count. */
OV_RAST_API int32_t CreateSpanCollision_ShapeSpanBuffer(int32_t* buffer, int32_t left, int32_t top,
                                                        int32_t right, int32_t bottom,
                                                        int32_t* rowTable, int32_t reserved);

/* Textured span buffer: this header, then one RAST_TexturedSpan per row from
 * top, then a span of zeros. */
typedef struct RAST_TexturedSpanHeader {
  int32_t top, bottom; /* the polygon's smallest and largest Y */
  void* pixels;        /* the source target's pixels */
  int32_t format, pitch;
  uint32_t maskColour; /* in the source's format (low 24 bits for 3 and 4) */
} RAST_TexturedSpanHeader;
typedef struct RAST_TexturedSpan {
  int32_t row, left, leftU, leftV, right, rightU, rightV; /* u, v in 16.16 */
} RAST_TexturedSpan;
/* Bytes of a textured buffer for a polygon of maxY - minY = rows. */
#define RAST_TEXTURED_SPAN_BUFFER_SIZE(rows) \
  (sizeof(RAST_TexturedSpanHeader) + ((size_t)(rows) + 1) * sizeof(RAST_TexturedSpan))

/* The textured buffer of an image drawn from the source target through the
 * polygon; n outside 2 .. 8 writes only the header and the end record. */
OV_RAST_API void RAST_SpanBufferCollisionPolygon(const int32_t* vertices, int32_t n, void* buffer,
                                                 uint32_t maskColour);
/* 1 when an opaque texel of a and one of b (or a span of f) fall on the same
 * pixel, else 0. Known false negatives: the last span pair of the rows both
 * buffers share (the last span of f) is not examined, nor is an overlap of
 * one pixel; a null source never collides. Format 3 sources are compared on
 * 3-byte pixels, 4 on their low 24 bits. */
OV_RAST_API int32_t RAST_CompareTexturedSpans(const void* a, const void* b);
OV_RAST_API int32_t RAST_CompareFilledToTexturedSpans(const int32_t* f, const void* t);
/* Red dots (RAST_Dot, mode 1) at both ends of the first bottom - top - 1
 * spans. */
OV_RAST_API void RAST_DrawSpansEdges(const void* buffer);

/* Shape row lists: word 0 of the table is the next free node offset (0 is
 * taken as 12: offset 0 stays free, so the node area needs 12 bytes per
 * crossing plus 12), word 1 + y the first node of row y (0: empty). A node
 * is {next, previous, float x}, each row sorted by x. */
OV_RAST_API void Shape_Set_Buffers(int32_t* rowTable, void* nodeBase);
/* Inserts x into row y's list (after equal values); NaN or y < 0: nothing. */
OV_RAST_API void Shape_AddVert(float x, int32_t y);
/* Adds the edge's x for rows ceil(min y) .. ceil(max y) - 1 within
 * top .. bottom - 1; coordinates clamped to +-1e9, NaN skipped. */
OV_RAST_API void Shape_BufferEdge(float x1, float y1, float x2, float y2, int32_t top,
                                  int32_t bottom);
/* Fills the node pairs of the viewport's rows (rowHeads[r] is row r's head)
 * with RAST_DrawStrip in drawMode and clears those heads. */
OV_RAST_API void RAST_Draw_Shape_Span_Buffer(void* rowHeads, int32_t reserved, uint32_t colour,
                                             int32_t drawMode);

/* ==== Fonts =============================================================== */

/* A character's metrics: its advance is underHang + width + overHang; the
 * five further words are kept, saved and loaded unchanged. 32 bytes. */
typedef struct CRF_ChrInfo {
  int32_t underHang;
  int32_t width;
  int32_t overHang;
  int32_t extra[5];
} CRF_ChrInfo;

/* A font: a bank of OV_VM, referred to by its address (the font handle).
 * bitmaps[i] is character i's bitmap block (a bank) or null; characters may
 * share a block. Bitmap blocks and font files hold no address: a block is
 * a little-endian byte layout (size, width, height, depth, top, bottom,
 * run table offset, pixel table offset, then the tables and their data). */
typedef struct CRF_FontRecord {
  int32_t count;    /* characters, 1 to 65536 */
  int32_t drawMode; /* 0, 1 or 2 */
  int32_t maxWidth;
  int32_t maxHeight;
  int32_t depth;           /* 8 or 32 */
  uint32_t backdropColour; /* colour word of draw mode 2 */
  CRF_ChrInfo* info;       /* count records */
  uint8_t** bitmaps;       /* count block addresses */
} CRF_FontRecord;

#if defined(__cplusplus)
static_assert(sizeof(CRF_ChrInfo) == 32, "CRF_ChrInfo layout");
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(CRF_FontRecord, count) == 0, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, drawMode) == 4, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, maxWidth) == 8, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, maxHeight) == 12, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, depth) == 16, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, backdropColour) == 20, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, info) == 24, "CRF_FontRecord layout");
static_assert(offsetof(CRF_FontRecord, bitmaps) == 32, "CRF_FontRecord layout");
static_assert(sizeof(CRF_FontRecord) == 40, "CRF_FontRecord layout");
#endif
#endif

/* The font record and its arrays, zero-filled (backdrop 0xFF000000); count
 * is capped at 65536; null for count < 1 or when memory runs out. */
OV_RAST_API CRF_FontRecord* CRF_Alloc(int32_t count);
/* Frees the arrays, every bitmap once and the record; null does nothing. */
OV_RAST_API void CRF_Free(CRF_FontRecord* font);
/* Reads a font from the named file (an OV_VM string); null on failure. */
OV_RAST_API CRF_FontRecord* CRF_Load(int32_t name);
/* Writes the font to the named file; a null font or name opens nothing. */
OV_RAST_API void CRF_Save(CRF_FontRecord* font, int32_t name);
/* Writes or reads a font at an open file's current position. A failed read
 * returns null and frees what it made; the position goes back to where it
 * stood, except after a header of another version. */
OV_RAST_API void CRF_Write(CRF_FontRecord* font, void* file);
OV_RAST_API CRF_FontRecord* CRF_Read(void* file);

/* Character bitmaps: setting one first drops the old block, freeing it unless
 * another character still holds it. An index outside 0 to count - 1 does
 * nothing or reads null. */
OV_RAST_API void CRF_SetChrBmp(CRF_FontRecord* font, int32_t index, void* bitmap);
OV_RAST_API void* CRF_GetChrBmp(CRF_FontRecord* font, int32_t index);
/* The character's info record, null for a null font or a bad index. */
OV_RAST_API CRF_ChrInfo* CRF_GetChrInfoPtr(CRF_FontRecord* font, int32_t index);
/* Words 0, 1 and 2 of info record index; a null array reads 0. The index
 * must be below the font's count. */
OV_RAST_API int32_t RFCI_GetChrUnderHang(const CRF_ChrInfo* info, int32_t index);
OV_RAST_API int32_t RFCI_GetChrWidth(const CRF_ChrInfo* info, int32_t index);
OV_RAST_API int32_t RFCI_GetChrOverHang(const CRF_ChrInfo* info, int32_t index);
OV_RAST_API void RFCI_SetChrUnderHang(CRF_ChrInfo* info, int32_t index, int32_t value);
OV_RAST_API void RFCI_SetChrWidth(CRF_ChrInfo* info, int32_t index, int32_t value);
OV_RAST_API void RFCI_SetChrOverHang(CRF_ChrInfo* info, int32_t index, int32_t value);

/* Settings; a null font does nothing or reads 0. */
OV_RAST_API void CRF_SetChrDepth(CRF_FontRecord* font, int32_t depth);
OV_RAST_API void CRF_SetMaxChrSize(CRF_FontRecord* font, int32_t width, int32_t height);
/* Max width for which = 0, max height otherwise. */
OV_RAST_API int32_t CRF_GetMaxChrSize(CRF_FontRecord* font, int32_t which);
OV_RAST_API void CRF_DrawMode(CRF_FontRecord* font, int32_t mode);
OV_RAST_API int32_t CRF_GetDrawMode(CRF_FontRecord* font);
OV_RAST_API void CRF_BackdropColour(CRF_FontRecord* font, uint32_t colour);
OV_RAST_API uint32_t CRF_GetBackdropColour(CRF_FontRecord* font);

/* table (count words, zero on entry): entry j = i when character j's bitmap
 * equals that of an earlier character i, the first such. */
OV_RAST_API void CRF_Find_Duplicate_Chr_Buffers(CRF_FontRecord* font, int32_t* table);
/* Compresses a raw character image (width, height, depth 8 or 32, mask
 * value, then the rows) into a new bitmap block; its bank number, or 0. */
OV_RAST_API int32_t CRF_CompressChr(const void* image);

/* Draws the string (length bytes, or up to its zero byte within 32000 when
 * length <= 0) into the destination target with its top-left at (x, y). */
OV_RAST_API void CRF_Draw(CRF_FontRecord* font, const void* string, int32_t length, int32_t x,
                          int32_t y, uint32_t colour);
/* The sum of the characters' advances, saturated to 32 bits. */
OV_RAST_API int32_t CRF_TextWidth(CRF_FontRecord* font, const void* string, int32_t length);
/* which = 1: the largest of max height and the characters' bitmap bottoms;
 * which = 0: the bottom of the last character whose top lies above the
 * running value (from 0); other which: 0. */
OV_RAST_API int32_t CRF_TextHeight(CRF_FontRecord* font, const void* string, int32_t length,
                                   int32_t which);

/* ==== Scene capture ======================================================= */

/* A captured drawing request: fixed-size records that hold no address, so a
 * caller can keep them in one array, sort and cull them, and replay them
 * later relative to a view position. Writers set only the fields they name.
 * Writers store each position in both pairs; replay reads renderX, renderY. */
typedef struct SceneVertex {
  int32_t x, y;
  int32_t spare0;
  int32_t renderX, renderY;
  int32_t spare1;
  uint32_t colour; /* colour word 0xAARRGGBB */
  int32_t spare2;
  int32_t u, v; /* texture column and row */
} SceneVertex;

typedef struct SceneItem {
  int16_t active;   /* 1, set by every writer */
  int16_t itemType; /* item code */
  int32_t depth;
  int32_t refA, refB; /* caller values stored unchanged */
  int32_t drawMode;
  int32_t spare;
  int32_t shapeArgs[3];
  int32_t bbLeft, bbTop, bbRight, bbBottom; /* bounding box of the visibility test */
  int32_t vertexCount;                      /* vertices in use, 1 to 4 */
  int32_t alpha;
  SceneVertex vertices[4];
} SceneItem;

#ifdef __cplusplus
static_assert(offsetof(SceneVertex, x) == 0, "SceneVertex layout");
static_assert(offsetof(SceneVertex, y) == 4, "SceneVertex layout");
static_assert(offsetof(SceneVertex, spare0) == 8, "SceneVertex layout");
static_assert(offsetof(SceneVertex, renderX) == 12, "SceneVertex layout");
static_assert(offsetof(SceneVertex, renderY) == 16, "SceneVertex layout");
static_assert(offsetof(SceneVertex, spare1) == 20, "SceneVertex layout");
static_assert(offsetof(SceneVertex, colour) == 24, "SceneVertex layout");
static_assert(offsetof(SceneVertex, spare2) == 28, "SceneVertex layout");
static_assert(offsetof(SceneVertex, u) == 32, "SceneVertex layout");
static_assert(offsetof(SceneVertex, v) == 36, "SceneVertex layout");
static_assert(sizeof(SceneVertex) == 40, "SceneVertex layout");
static_assert(offsetof(SceneItem, active) == 0, "SceneItem layout");
static_assert(offsetof(SceneItem, itemType) == 2, "SceneItem layout");
static_assert(offsetof(SceneItem, depth) == 4, "SceneItem layout");
static_assert(offsetof(SceneItem, refA) == 8, "SceneItem layout");
static_assert(offsetof(SceneItem, refB) == 12, "SceneItem layout");
static_assert(offsetof(SceneItem, drawMode) == 16, "SceneItem layout");
static_assert(offsetof(SceneItem, spare) == 20, "SceneItem layout");
static_assert(offsetof(SceneItem, shapeArgs) == 24, "SceneItem layout");
static_assert(offsetof(SceneItem, bbLeft) == 36, "SceneItem layout");
static_assert(offsetof(SceneItem, bbTop) == 40, "SceneItem layout");
static_assert(offsetof(SceneItem, bbRight) == 44, "SceneItem layout");
static_assert(offsetof(SceneItem, bbBottom) == 48, "SceneItem layout");
static_assert(offsetof(SceneItem, vertexCount) == 52, "SceneItem layout");
static_assert(offsetof(SceneItem, alpha) == 56, "SceneItem layout");
static_assert(offsetof(SceneItem, vertices) == 60, "SceneItem layout");
static_assert(sizeof(SceneItem) == 220, "SceneItem layout");
#endif

/* Writers: fill one record from a drawing request (a null record is left
 * alone). "spare" arguments are accepted and not stored. Sums such as
 * x + w are saturated to 32 bits. Triangle and quad writers store the
 * corners' bounding box only when boxFlag is 2. */
OV_RAST_API void Scene_Write_Capture_SpriteNC(SceneItem* item, int32_t ref, int32_t x, int32_t y,
                                              int32_t depth);
OV_RAST_API void Scene_Write_Capture_Image(SceneItem* item, int32_t drawMode, int32_t ref,
                                           int32_t x, int32_t y, int32_t depth, int32_t w,
                                           int32_t h);
OV_RAST_API void Scene_Write_Capture_ImageBB(SceneItem* item, int32_t drawMode, int32_t refA,
                                             int32_t refB, int32_t x, int32_t y, int32_t depth,
                                             int32_t w, int32_t h);
OV_RAST_API void Scene_Write_Capture_Image_AlphaBlend(SceneItem* item, int32_t drawMode,
                                                      int32_t ref, int32_t x, int32_t y,
                                                      int32_t depth, int32_t alpha, int32_t w,
                                                      int32_t h);
OV_RAST_API void Scene_Write_Capture_Map(SceneItem* item, int32_t drawMode, int32_t refA,
                                         int32_t refB, int32_t x, int32_t y, int32_t depth,
                                         int32_t w, int32_t h);
OV_RAST_API void Scene_Write_Capture_Shape(SceneItem* item, int32_t drawMode, int32_t ref,
                                           int32_t x, int32_t y, int32_t depth, int32_t s1,
                                           int32_t s2, int32_t s3, uint32_t colour);
OV_RAST_API void Scene_Write_Capture_Text(SceneItem* item, int32_t drawMode, int32_t ref,
                                          int32_t spare1, int32_t spare2, int32_t x, int32_t y,
                                          int32_t depth, int32_t w, int32_t h, uint32_t colour);
/* The point's floor as integers (NaN as 0, saturated to 32 bits); z is not
 * stored. */
OV_RAST_API void Scene_Write_Capture_Dot(SceneItem* item, int32_t drawMode, float x, float y,
                                         float z, uint32_t colour);
OV_RAST_API void Scene_Write_Capture_Box(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2, int32_t spare, uint32_t colour);
OV_RAST_API void Scene_Write_Capture_ShadeBox(SceneItem* item, int32_t drawMode, int32_t x1,
                                              int32_t y1, int32_t x2, int32_t y2, int32_t spare,
                                              uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
OV_RAST_API void Scene_Write_Capture_Line(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t x2, int32_t y2, int32_t depth, uint32_t colour);
OV_RAST_API void Scene_Write_Capture_Circle(SceneItem* item, int32_t drawMode, int32_t x, int32_t y,
                                            int32_t depth, int32_t r, uint32_t colour);
OV_RAST_API void Scene_Write_Capture_Ellipse(SceneItem* item, int32_t drawMode, int32_t x,
                                             int32_t y, int32_t depth, int32_t rx, int32_t ry,
                                             uint32_t colour);
OV_RAST_API void Scene_Write_Capture_Tri(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                         int32_t spare, uint32_t colour, int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_TriG(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          uint32_t c1, int32_t x2, int32_t y2, uint32_t c2,
                                          int32_t x3, int32_t y3, uint32_t c3, int32_t spare,
                                          int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_TriT(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t tx1, int32_t ty1, int32_t x2, int32_t y2,
                                          int32_t tx2, int32_t ty2, int32_t x3, int32_t y3,
                                          int32_t tx3, int32_t ty3, int32_t spare, int32_t ref,
                                          int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_Quad(SceneItem* item, int32_t drawMode, int32_t x1, int32_t y1,
                                          int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                          int32_t x4, int32_t y4, int32_t spare, uint32_t colour,
                                          int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_QuadG(SceneItem* item, int32_t drawMode, int32_t x1,
                                           int32_t y1, uint32_t c1, int32_t x2, int32_t y2,
                                           uint32_t c2, int32_t x3, int32_t y3, uint32_t c3,
                                           int32_t x4, int32_t y4, uint32_t c4, int32_t spare,
                                           int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_QuadT(SceneItem* item, int32_t drawMode, int32_t x1,
                                           int32_t y1, int32_t tx1, int32_t ty1, int32_t x2,
                                           int32_t y2, int32_t tx2, int32_t ty2, int32_t x3,
                                           int32_t y3, int32_t tx3, int32_t ty3, int32_t x4,
                                           int32_t y4, int32_t tx4, int32_t ty4, int32_t spare,
                                           int32_t ref, int32_t boxFlag);
OV_RAST_API void Scene_Write_Capture_GouraudStripH(SceneItem* item, int32_t drawMode, int32_t x1,
                                                   uint32_t c1, int32_t x2, uint32_t c2, int32_t y,
                                                   int32_t spare);
OV_RAST_API void Scene_Write_Capture_GouraudStripV(SceneItem* item, int32_t drawMode, int32_t y1,
                                                   uint32_t c1, int32_t y2, uint32_t c2, int32_t x,
                                                   int32_t spare);
OV_RAST_API void Scene_Write_Capture_TextureStripH(SceneItem* item, int32_t drawMode, int32_t x1,
                                                   int32_t tx1, int32_t ty1, int32_t x2,
                                                   int32_t tx2, int32_t ty2, int32_t y,
                                                   int32_t spare, int32_t ref);
OV_RAST_API void Scene_Write_Capture_TextureStripV(SceneItem* item, int32_t drawMode, int32_t y1,
                                                   int32_t tx1, int32_t ty1, int32_t y2,
                                                   int32_t tx2, int32_t ty2, int32_t x,
                                                   int32_t spare, int32_t ref);

/* The ordered bounding box; returns the record (null for null). */
OV_RAST_API SceneItem* Scene_Poke_Bounding_Box(SceneItem* item, int32_t x1, int32_t y1, int32_t x2,
                                               int32_t y2);
/* Six floats: dx, dy and the edge's two unit normals (0 for a zero edge). */
OV_RAST_API void Scene_Poke_Edge_Vectors(float* out, float x1, float y1, float x2, float y2);
/* Sets both position pairs of one vertex; the other two do nothing. */
OV_RAST_API void SceneVert_iXYcombined(SceneVertex* vertex, int32_t x, int32_t y);
OV_RAST_API void SceneVert_iXYZ(SceneVertex* vertex, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9,
                                int32_t a10, int32_t a11, int32_t a12);
OV_RAST_API void SceneVert_iXYZUV(SceneVertex* vertex, int32_t a1, int32_t a2, int32_t a3,
                                  int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                                  int32_t a9, int32_t a10, int32_t a11, int32_t a12, int32_t a13,
                                  int32_t a14);

/* Replay: a scene point (px, py) lands on (left + px - cx, top + py - cy) of
 * the global viewport. Visible is 1 when the mapped bounding box overlaps
 * the viewport (far edges exclusive), 0 otherwise or for a null record.
 * Replays cull what cannot touch the viewport and otherwise call the
 * primitive they name; a null record draws nothing, and polygon replays
 * draw nothing for a vertex count outside 1 to 4. */
OV_RAST_API int32_t Scene_Render_Check_Object_Visible(const SceneItem* item, int32_t cx,
                                                      int32_t cy);
OV_RAST_API void Scene_Render_Captured_Box(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_ShadeBox(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_Polygon(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_PolygonG(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_PolygonT(const SceneItem* item, int32_t cx, int32_t cy,
                                                const SurfaceDesc* texture,
                                                const SpriteDrawMode* mode);
OV_RAST_API void Scene_Render_Captured_Circle(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_Ellipse(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_GouraudStripH(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_GouraudStripV(const SceneItem* item, int32_t cx, int32_t cy);
OV_RAST_API void Scene_Render_Captured_TextureStripH(const SceneItem* item, int32_t cx, int32_t cy,
                                                     const SurfaceDesc* texture);
OV_RAST_API void Scene_Render_Captured_TextureStripV(const SceneItem* item, int32_t cx, int32_t cy,
                                                     const SurfaceDesc* texture);

/* ==== Core service table (receiving side) ================================= */

/* Copies every filled slot of OV_VM's core service table (the address that
 * GCF_INIT returns) into the rasteriser's own service slots, by value: a
 * later change to the table reaches the rasteriser only through another
 * call. A null table empties the rasteriser's slots. */
OV_RAST_API void GCF_Retrieve(const void* table);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_RAST_H */
