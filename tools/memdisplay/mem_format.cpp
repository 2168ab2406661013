// The five pixel layouts as pixel-format descriptions, and back. Masks are
// those of a pixel read as a little-endian integer, so the 24-bit layout
// (bytes red, green, blue) has red in the low byte.
#include <iterator>

#include "mem_display.h"

namespace ovmd {
namespace {

constexpr uint32_t kRGB = OV_PF_RGB;

// Indexed by PixelFormat code; entry 0 is no format.
constexpr FormatInfo kFormats[] = {
    {0, {}},
    {2, {kRGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}},
    {2, {kRGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}},
    {3, {kRGB, 0, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0}},
    {4, {kRGB, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {4, {kRGB | OV_PF_ALPHAPIXELS, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}},
};
constexpr int32_t kLastFormat = static_cast<int32_t>(std::size(kFormats)) - 1;

constexpr bool SameDesc(const OV_PixelFormatDesc& a, const OV_PixelFormatDesc& b) {
  return a.flags == b.flags && a.fourCC == b.fourCC && a.rgbBitCount == b.rgbBitCount &&
         a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
         a.alphaMask == b.alphaMask;
}

}  // namespace

const FormatInfo* FindFormat(int32_t format) {
  return format >= 1 && format <= kLastFormat ? &kFormats[format] : nullptr;
}

}  // namespace ovmd

using namespace ovmd;

extern "C" {

OVMD_API int32_t OVMD_DescribeFormat(int32_t format, OV_PixelFormatDesc* out) {
  const FormatInfo* f = FindFormat(format);
  if (!f || !out) return 0;
  *out = f->desc;
  return format;
}

// Only an exact description of one of the five layouts has a code.
OVMD_API int32_t OVMD_FormatCode(const OV_PixelFormatDesc* format) {
  if (!format) return 0;
  for (int32_t code = 1; code <= kLastFormat; ++code) {
    if (SameDesc(*format, kFormats[code].desc)) return code;
  }
  return 0;
}

}  // extern "C"
