// Colour-word arithmetic: building, splitting, converting and mixing
// 0xAARRGGBB words, and the ink alpha.
#include "rast/core/colour.h"

#include <cmath>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"

namespace ovr {
namespace {

constexpr uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
constexpr uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t B(uint32_t c) { return c & 0xFF; }
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Applies f to each of red, green and blue of one or two words; alpha 0.
template <class F>
uint32_t EachChannel(uint32_t c, F f) {
  return Pack(f(R(c)), f(G(c)), f(B(c)));
}
template <class F>
uint32_t EachChannel(uint32_t c1, uint32_t c2, F f) {
  return Pack(f(R(c1), R(c2)), f(G(c1), G(c2)), f(B(c1), B(c2)));
}

constexpr int32_t Clamp255(int64_t v) {
  return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
}

// A blend level from a float computation: NaN and below 1 give 0, 255 and
// above give 255, so no out-of-range float reaches an integer conversion.
int32_t LevelFrom(double x) {
  if (!(x >= 1.0)) return 0;
  if (x >= 255.0) return 255;
  return static_cast<int32_t>(x);
}

}  // namespace

uint32_t RGBTruncateForFormat(uint32_t colour, int32_t format) {
  switch (format) {
    case kFormat565:
      return colour & 0xF8FCF8;
    case kFormat555:
      return colour & 0xF8F8F8;
    case kFormat888:
      return colour & 0xFFFFFF;
    default:
      return colour;
  }
}

// Like RGBForFormat, except that format 4 keeps the alpha byte.
uint32_t RGBForDest(uint32_t colour) {
  return ov_colour::PixelForFormat(colour, gState.dest.format);
}

}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API uint32_t OV_RGB(int32_t r, int32_t g, int32_t b) {
  return Pack(static_cast<uint32_t>(r) & 0xFF, static_cast<uint32_t>(g) & 0xFF,
              static_cast<uint32_t>(b) & 0xFF);
}

OV_RAST_API uint32_t OV_ARGB(int32_t a, int32_t r, int32_t g, int32_t b) {
  return ((static_cast<uint32_t>(a) & 0xFF) << 24) | OV_RGB(r, g, b);
}

// alpha = min(255, (225 r + 723 g + 76 b) >> 10)
OV_RAST_API uint32_t OV_RGB_With_AlphaIntensity(int32_t r, int32_t g, int32_t b) {
  const uint32_t rgb = OV_RGB(r, g, b);
  const uint32_t a = (225 * R(rgb) + 723 * G(rgb) + 76 * B(rgb)) >> 10;
  return ((a > 255 ? 255 : a) << 24) | rgb;
}

OV_RAST_API int32_t OV_RGBA(uint32_t colour) { return static_cast<int32_t>(colour >> 24); }
OV_RAST_API int32_t OV_RGBR(uint32_t colour) { return static_cast<int32_t>(R(colour)); }
OV_RAST_API int32_t OV_RGBG(uint32_t colour) { return static_cast<int32_t>(G(colour)); }
OV_RAST_API int32_t OV_RGBB(uint32_t colour) { return static_cast<int32_t>(B(colour)); }

OV_RAST_API int32_t RGBto565(uint32_t colour) { return static_cast<int32_t>(To565(colour)); }
OV_RAST_API int32_t OV_RGB_888to565(uint32_t colour) { return RGBto565(colour); }
OV_RAST_API int32_t RGBto555(uint32_t colour) { return static_cast<int32_t>(To555(colour)); }
OV_RAST_API int32_t OV_RGB_888to555(uint32_t colour) { return RGBto555(colour); }

// red = R5 << 3, green = G6 << 2, blue = B5 << 3
OV_RAST_API uint32_t OV_RGB_565to888(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return Pack(((v >> 11) & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
}

// red = R5 << 3, green = G5 << 3, blue = B5 << 3
OV_RAST_API uint32_t OV_RGB_555to888(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return Pack(((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
}

OV_RAST_API uint32_t RGBForBuffer(uint32_t colour, int32_t) { return RGBForDest(colour); }

// Three draws of OV_Rnd(255), red first, each truncated.
OV_RAST_API uint32_t OV_RNDRGB(void) {
  const auto draw = [] { return static_cast<uint32_t>(OV_Rnd(255.0f)); };
  const uint32_t r = draw();
  const uint32_t g = draw();
  const uint32_t b = draw();
  return Pack(r, g, b);
}

// grey = (28 r + 63 g + 9 b) / 100, in all three channels
OV_RAST_API uint32_t OV_RGB_GREY(uint32_t colour) {
  const uint32_t grey = (28 * R(colour) + 63 * G(colour) + 9 * B(colour)) / 100;
  return grey * 0x010101u;
}

// channel = min(255, channel * f >> 8), f = trunc(p * 0.01f * 256), p = floor(percent) in 1..500
OV_RAST_API uint32_t OV_RGB_FADE(uint32_t colour, float percent) {
  double p = std::floor(static_cast<double>(percent));
  if (!(p > 0.0)) return 0;  // NaN fades to black too
  if (p > 500.0) p = 500.0;
  const uint32_t f = static_cast<uint32_t>(FadeScale(p));
  return EachChannel(colour,
                     [f](uint32_t c) { return static_cast<uint32_t>(Clamp255((c * f) >> 8)); });
}

// channel = clamp(channel * scale >> 8, 0, 255), arithmetic shift
OV_RAST_API uint32_t OV_RGB_SCALE(uint32_t colour, int32_t scale) {
  return EachChannel(colour, [scale](uint32_t c) {
    return static_cast<uint32_t>(Clamp255((static_cast<int64_t>(c) * scale) >> 8));
  });
}

// channel = c1 + ((c2 - c1) * level >> 8), arithmetic shift; ends return the words whole
OV_RAST_API uint32_t OV_RGB_ALPHA_BLEND_Variable(uint32_t colour1, uint32_t colour2,
                                                 int32_t level) {
  if (level <= 0) return colour1;
  if (level >= 255) return colour2;
  return EachChannel(colour1, colour2, [level](uint32_t c1, uint32_t c2) {
    const int32_t a = static_cast<int32_t>(c1), b = static_cast<int32_t>(c2);
    return static_cast<uint32_t>(a + (((b - a) * level) >> 8));
  });
}

// level = trunc(percent * 0.01 * 255) in double
OV_RAST_API uint32_t OV_RGB_ALPHA_BLEND(uint32_t colour1, uint32_t colour2, float percent) {
  return OV_RGB_ALPHA_BLEND_Variable(colour1, colour2,
                                     LevelFrom(static_cast<double>(percent) * 0.01 * 255.0));
}

// level = trunc((depth - lo) * (256 / (hi - lo))), lo and hi the ordered range
OV_RAST_API uint32_t OV_RGB_DEPTH_CUE(uint32_t colour1, uint32_t colour2, float depth,
                                      float nearDepth, float farDepth) {
  const double lo = static_cast<double>(nearDepth < farDepth ? nearDepth : farDepth);
  const double hi = static_cast<double>(nearDepth < farDepth ? farDepth : nearDepth);
  const double d = static_cast<double>(depth);
  if (d < lo) return colour1;
  if (d > hi) return colour2;
  // An empty range would divide by zero: a depth on it stays at colour1.
  if (!(hi > lo)) return colour1;
  return OV_RGB_ALPHA_BLEND_Variable(colour1, colour2, LevelFrom((d - lo) * (256.0 / (hi - lo))));
}

// channel = min(255, c1 + c2)
OV_RAST_API uint32_t OV_RGB_ALPHA_ADD(uint32_t colour1, uint32_t colour2) {
  return EachChannel(colour1, colour2,
                     [](uint32_t a, uint32_t b) { return a + b > 255 ? 255u : a + b; });
}

// channel = max(0, c1 - c2)
OV_RAST_API uint32_t OV_RGB_ALPHA_SUB(uint32_t colour1, uint32_t colour2) {
  return EachChannel(colour1, colour2, [](uint32_t a, uint32_t b) { return a > b ? a - b : 0u; });
}

// channel = c1 * (c2 + 1) >> 8
OV_RAST_API uint32_t OV_RGB_ALPHA_MULT(uint32_t colour1, uint32_t colour2) {
  return EachChannel(colour1, colour2, [](uint32_t a, uint32_t b) { return (a * (b + 1)) >> 8; });
}

// ((c1 & 0xFEFEFE) + (c2 & 0xFEFEFE)) >> 1
OV_RAST_API uint32_t OV_RGB_ALPHA_50(uint32_t colour1, uint32_t colour2) {
  return ((colour1 & 0xFEFEFE) + (colour2 & 0xFEFEFE)) >> 1;
}

OV_RAST_API uint32_t OV_RGB_ALPHA_AND(uint32_t colour1, uint32_t colour2) {
  return colour1 & colour2;
}
OV_RAST_API uint32_t OV_RGB_ALPHA_OR(uint32_t colour1, uint32_t colour2) {
  return colour1 | colour2;
}
OV_RAST_API uint32_t OV_RGB_ALPHA_XOR(uint32_t colour1, uint32_t colour2) {
  return colour1 ^ colour2;
}

OV_RAST_API int32_t RAST_SetInkAlpha(int32_t alpha) {
  gState.inkAlpha = alpha <= 0 ? 0 : (alpha >= 255 ? 255 : alpha);
  return gState.inkAlpha;
}

OV_RAST_API int32_t RAST_GetInkAlpha(void) { return gState.inkAlpha; }

}  // extern "C"
