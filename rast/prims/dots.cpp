// Dots, point reads, descriptor peeks and pokes, and run lengths.
#include <algorithm>

#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/core/span_fill.h"
#include "rast/prims/pixel_access.h"

namespace ovr {
namespace {

uint32_t PointNothing(int32_t, int32_t) { return 0; }

template <int Fmt>
uint32_t PointAs(int32_t x, int32_t y) {
  const RenderTarget& d = gState.dest;
  return LoadColour<Fmt>(PixelAddress(d.pixels, d.pitch, kBpp<Fmt>, x, y));
}

// The point-reader table by destination format code 0..6: 1 reads 5-6-5,
// 2 reads 5-5-5, 3 reads three bytes, 4 to 6 read 32-bit words. Code 0 is
// the state at load, with no buffer behind it, and reads nothing.
using PointReader = uint32_t (*)(int32_t x, int32_t y);
constexpr PointReader kPointReaders[7] = {
    &PointNothing,         &PointAs<kFormat565>,  &PointAs<kFormat555>,  &PointAs<kFormat888>,
    &PointAs<kFormatX888>, &PointAs<kFormatA888>, &PointAs<kFormatA888>,
};

uint32_t FastPoint(int32_t x, int32_t y) {
  const RenderTarget& d = gState.dest;
  if (!ValidFormat(d.format) || !d.pixels) return 0;
  return ReadColour(d.At(x, y), d.format);
}

bool InsideDesc(const SurfaceDesc* desc, int32_t x, int32_t y) {
  return x >= desc->viewLeft && x < desc->viewRight && y >= desc->viewTop && y < desc->viewBottom;
}

uint8_t* DescPixel(const SurfaceDesc* desc, int32_t x, int32_t y) {
  return PixelAddress(desc->pixels, desc->pitch, BytesPerPixel(desc->format), x, y);
}

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API void RAST_Dot(int32_t x, int32_t y, uint32_t colour, int32_t mode) {
  if (!PointInViewPort(x, y)) return;
  DrawPixel(x, y, RGBForDest(colour), mode);
}

OV_RAST_API void RAST_FastDot(int32_t x, int32_t y, uint32_t colour, int32_t mode) {
  DrawPixel(x, y, RGBForDest(colour), mode);
}

OV_RAST_API uint32_t RAST_Point(int32_t x, int32_t y) {
  return PointInViewPort(x, y) ? FastPoint(x, y) : 0;
}

OV_RAST_API uint32_t RAST_FastPoint(int32_t x, int32_t y) { return FastPoint(x, y); }

OV_RAST_API uint32_t RAST_FastPoint_JT(int32_t x, int32_t y) {
  const int32_t format = gState.dest.format;
  if (format < 0 || format > 6 || !gState.dest.pixels) return 0;
  return kPointReaders[format](x, y);
}

OV_RAST_API uint32_t RAST_PeekSurface(const SurfaceDesc* desc, int32_t x, int32_t y) {
  if (!InsideDesc(desc, x, y)) return 0;
  return ReadColour(DescPixel(desc, x, y), desc->format);
}

OV_RAST_API void RAST_PokeSurface(SurfaceDesc* desc, int32_t x, int32_t y, uint32_t colour) {
  if (InsideDesc(desc, x, y)) WriteColour(DescPixel(desc, x, y), desc->format, colour);
}

OV_RAST_API void RAST_PokeSurfaceNC(SurfaceDesc* desc, int32_t x, int32_t y, uint32_t colour) {
  WriteColour(DescPixel(desc, x, y), desc->format, colour);
}

OV_RAST_API void RAST_PeekPixelStrip(const SurfaceDesc* desc, int32_t x1, int32_t x2, int32_t y,
                                     uint32_t* out) {
  if (!desc || !out || !ValidFormat(desc->format) || x2 <= x1) return;
  ColourRowReaderFor(desc->format)(DescPixel(desc, x1, y), static_cast<int64_t>(x2) - x1, out);
}

OV_RAST_API int32_t RAST_PixelRunLength(int32_t x, int32_t y, int32_t dx, int32_t dy,
                                        uint32_t colour) {
  if (dx == 0 && dy == 0) return 0;
  const int32_t format = gState.dest.format;
  // Colours compare at the target's precision; only format 5 compares the top byte.
  const uint32_t mask = format == kFormatA888 ? 0xFFFFFFFFu : 0xFFFFFFu;
  const uint32_t want = RGBTruncateForFormat(colour, format) & mask;
  // The walk runs in 64 bits: a large step must leave the viewport, not wrap into it.
  const Viewport& v = gState.view;
  int64_t px = x, py = y;
  int32_t count = 0;
  while (px >= v.left && px < v.right && py >= v.top && py < v.bottom) {
    if ((FastPoint(static_cast<int32_t>(px), static_cast<int32_t>(py)) & mask) != want) break;
    if (count == INT32_MAX) break;
    ++count;
    px += dx;
    py += dy;
  }
  return count;
}

}  // extern "C"
