// Lines: the solid fixed-point line, the ink-mode line and the 32-bit line.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/core/cpu.h"
#include "rast/core/span_fill_pixel.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

// Walks a line that is not horizontal, both end points included, calling
// plot(p) once per pixel with the address of pixel (x, y) in target d, for
// pixels of Fmt. The points are ordered left to right (equal x keeps them as
// given); the walk runs along the major axis with `frac` fraction bits and
// starts half a pixel in. Steps and accumulators are 64-bit, which gives the
// 32-bit results wherever those do not overflow. The address moves along the
// major axis by one pixel or one row per step; only the minor coordinate,
// the integer part of the accumulator, is scaled each step.
template <int Fmt, class Plot>
void WalkLine(const RenderTarget& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int frac,
              Plot&& plot) {
  constexpr intptr_t kPixel = kBpp<Fmt>;
  const intptr_t pitch = d.pitch;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t one = int64_t{1} << frac, half = one >> 1;
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t ady = dy < 0 ? -dy : dy;
  if (ady < dx) {
    // x-major: step = dy * 2^frac / dx; y = (y1 * 2^frac + half + i * step) >> frac
    const int64_t step = dy * one / dx;
    int64_t acc = int64_t{y1} * one + half;
    uint8_t* column = PixelAddress(d.pixels, d.pitch, kBpp<Fmt>, x1, 0);
    for (int64_t i = 0; i <= dx; ++i, acc += step, column += kPixel)
      plot(column + static_cast<intptr_t>(static_cast<int32_t>(acc >> frac)) * pitch);
  } else {
    // y-major: step = dx * 2^frac / |dy|; x = (x1 * 2^frac + half + i * step) >> frac
    const int64_t step = ady == 0 ? 0 : dx * one / ady;
    const intptr_t rowStep = dy < 0 ? -pitch : pitch;
    int64_t acc = int64_t{x1} * one + half;
    uint8_t* row = PixelAddress(d.pixels, d.pitch, kBpp<Fmt>, 0, y1);
    for (int64_t i = 0; i <= ady; ++i, acc += step, row += rowStep)
      plot(row + static_cast<intptr_t>(static_cast<int32_t>(acc >> frac)) * kPixel);
  }
}

// The solid line of format Fmt: the pixel value stored, no ink mode.
template <int Fmt>
void SolidLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
  const RenderTarget d = gState.dest;  // by value: the stores below cannot alias it
  WalkLine<Fmt>(d, x1, y1, x2, y2, 16, [&](uint8_t* p) { StorePixel<Fmt>(p, value); });
}

using SolidLineFn = void (*)(int32_t, int32_t, int32_t, int32_t, uint32_t);
constexpr SolidLineFn kSolidLines[6] = {
    nullptr,
    &SolidLine<kFormat565>,
    &SolidLine<kFormat555>,
    &SolidLine<kFormat888>,
    &SolidLine<kFormatX888>,
    &SolidLine<kFormatA888>,
};

// The alpha blend of a whole pixel word at once, the word form of the ink
// line's mode 16: per field d + floor((c - d) * a / 256), which is
// (d * (256 - a) + c * a) >> 8. Blue and red share one 32-bit word, blue in
// bits 0 .. 15 and red moved up to bit 16, green has a word of its own; no
// field's sum (below 256 * 256) reaches the next, so two multiply-adds blend
// the three fields.
template <int Fmt>
class AlphaWord {
 public:
  AlphaWord(uint32_t value, uint32_t alpha)
      : inv_(256 - alpha),
        inkBlueRed_(BlueRed(value) * alpha),
        inkGreen_((value & kGreen) * alpha) {}
  uint32_t operator()(uint32_t d) const {
    const uint32_t blueRed = ((BlueRed(d) * inv_ + inkBlueRed_) >> 8) & (kBlue | (kRed << kMove));
    const uint32_t green = (((d & kGreen) * inv_ + inkGreen_) >> 8) & kGreen;
    return (blueRed & kBlue) | ((blueRed >> kMove) & kRed) | green;
  }

 private:
  // The fields' masks in the pixel word; red moves by kMove to bit 16.
  static constexpr uint32_t kBlue = kBpp<Fmt> == 2 ? 0x001Fu : 0x0000FFu;
  static constexpr uint32_t kGreen =
      Fmt == kFormat565 ? 0x07E0u : (Fmt == kFormat555 ? 0x03E0u : 0x00FF00u);
  static constexpr uint32_t kRed =
      Fmt == kFormat565 ? 0xF800u : (Fmt == kFormat555 ? 0x7C00u : 0xFF0000u);
  static constexpr int kMove = Fmt == kFormat565 ? 5 : (Fmt == kFormat555 ? 6 : 0);
  static uint32_t BlueRed(uint32_t p) { return (p & kBlue) | ((p & kRed) << kMove); }
  uint32_t inv_, inkBlueRed_, inkGreen_;
};

// The ink line of format Fmt and pixel operation Op: each point combined
// with the value straight away, as the one-pixel filler would (mode 16
// blends at the clamped ink alpha, the top byte keeps the plain rule). The
// word form (Word) blends mode 16 through AlphaWord; the plain form, and
// every other operation, through the fillers' Combine.
template <int Fmt, int Op, bool Word>
void InkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, uint32_t alpha) {
  const RenderTarget d = gState.dest;  // by value: the stores below cannot alias it
  if constexpr (Word && Op == kOpAlpha) {
    const AlphaWord<Fmt> blend(value, alpha);
    WalkLine<Fmt>(d, x1, y1, x2, y2, 14,
                  [&](uint8_t* p) { StorePixel<Fmt>(p, blend(LoadPixel<Fmt>(p))); });
  } else {
    WalkLine<Fmt>(d, x1, y1, x2, y2, 14, [&](uint8_t* p) {
      StorePixel<Fmt>(p, Combine<Fmt, Op, false>(LoadPixel<Fmt>(p), value, alpha));
    });
  }
}

using InkLineFn = void (*)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t);
using InkLineRow = std::array<InkLineFn, kOpCount>;

template <int Fmt, bool Word>
constexpr InkLineRow InkLinesOf() {
  return {
#define OVR_X(name) &InkLine<Fmt, kOp##name, Word>,
      OVR_INK_OPS(OVR_X)
#undef OVR_X
  };
}

// Ink lines by form (0 plain, 1 word), format code 0..5 and pixel
// operation; code 0 draws nothing.
template <bool Word>
constexpr std::array<InkLineRow, 6> InkLineTable() {
  return {InkLineRow{},
          InkLinesOf<kFormat565, Word>(),
          InkLinesOf<kFormat555, Word>(),
          InkLinesOf<kFormat888, Word>(),
          InkLinesOf<kFormatX888, Word>(),
          InkLinesOf<kFormatA888, Word>()};
}
constexpr std::array<InkLineRow, 6> kInkLines[2] = {InkLineTable<false>(), InkLineTable<true>()};

// The left end of a horizontal line and the exclusive end after the right one.
std::pair<int32_t, int32_t> HorizontalExtent(int32_t x1, int32_t x2) {
  return x1 <= x2 ? std::pair{x1, EndAfter(x2)} : std::pair{x2, EndAfter(x1)};
}

}  // namespace

void WriteDrawModeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value,
                       int32_t mode) {
  if ((y1 == y2 || x1 == x2) && mode == kInkCopy) mode = kInkCopy2;
  if (y1 == y2) {
    const auto [left, end] = HorizontalExtent(x1, x2);
    DrawStrip(y1, left, end, value, mode);
    return;
  }
  // The rule of single pixels.
  uint32_t alpha = 0;
  const int32_t op = SinglePixelOp(mode, &alpha);
  if (op < 0) return;
  const size_t form = Cpu().Has(ov_cpu::kWord) ? 1 : 0;
  kInkLines[form][static_cast<size_t>(gState.dest.format)][static_cast<size_t>(op)](x1, y1, x2, y2,
                                                                                    value, alpha);
}

void WriteLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode) {
  const uint32_t value = RGBForDest(colour);
  if ((mode & 0xFFF0) != 0) {
    WriteDrawModeLine(x1, y1, x2, y2, value, mode & 0xFFF0);
    return;
  }
  if (y1 == y2) {
    // Of the modes below 16 only 1 and 2 draw a horizontal line.
    const auto [left, end] = HorizontalExtent(x1, x2);
    DrawStrip(y1, left, end, value, mode == kInkCopy ? kInkCopy2 : mode);
    return;
  }
  const int32_t format = gState.dest.format;
  if (!ValidFormat(format) || !gState.dest.pixels) return;
  kSolidLines[format](x1, y1, x2, y2, value);
}

}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API void RAST_WriteLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                int32_t mode) {
  WriteLine(x1, y1, x2, y2, colour, mode);
}

OV_RAST_API void RAST_WriteDrawModeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t value, int32_t mode) {
  WriteDrawModeLine(x1, y1, x2, y2, static_cast<uint32_t>(value), mode);
}

// Colour words written straight into 32-bit pixels. Only 32-bit targets are
// written: on narrower pixels the 4-byte stores would land outside the rows.
OV_RAST_API void RAST_WriteLine_32Bit(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      uint32_t colour, int32_t /*ignored*/) {
  if (x1 == x2 && y1 == y2) {
    RAST_Dot(x1, y1, colour, 1);
    return;
  }
  const RenderTarget d = gState.dest;  // by value: the stores below cannot alias it
  if (BytesPerPixel(d.format) != 4 || !d.pixels) return;
  auto put = [&](int64_t x, int64_t y) {
    StorePixel<kFormatX888>(
        PixelAddress(d.pixels, d.pitch, 4, static_cast<int32_t>(x), static_cast<int32_t>(y)),
        colour);
  };
  if (y1 == y2) {
    for (int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) put(x, y1);
    return;
  }
  if (x1 == x2) {
    if (x1 < gState.view.left || x1 >= gState.view.right) return;
    for (int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) put(x1, y);
    return;
  }
  put(x1, y1);
  put(x2, y2);
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  if (std::llabs(dx) > std::llabs(dy)) {
    // From the left end: y = (m * 65536 + i * step) >> 16, step = dy * 65536 / dx, no half pixel
    const int32_t xs = std::min(x1, x2);
    const int64_t m = x1 < x2 ? y1 : y2;
    const int64_t step = (x1 < x2 ? dy : -dy) * 65536 / std::llabs(dx);
    for (int64_t i = 1; i < std::llabs(dx); ++i) put(xs + i, (m * 65536 + i * step) >> 16);
  } else {
    // From the upper end: x = (m * 65536 + i * step) >> 16, step = dx * 65536 / dy
    const int32_t ys = std::min(y1, y2);
    const int64_t m = y1 < y2 ? x1 : x2;
    const int64_t step = (y1 < y2 ? dx : -dx) * 65536 / std::llabs(dy);
    for (int64_t i = 1; i < std::llabs(dy); ++i) put((m * 65536 + i * step) >> 16, ys + i);
  }
}

}  // extern "C"
