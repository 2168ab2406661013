// A destination buffer for the primitive tests: pixels with a guard band
// around every row and above and below the image, raw pixel access per
// format, and a check that nothing outside a rectangle changed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "cpu_level.h"
#include "orvane/ov_rast.h"
#include "pixel_word.h"
#include "rast/core/cpu.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

namespace prims_test {

inline int Bytes(int format) { return format == 3 ? 3 : (format >= 4 ? 4 : 2); }

// The pixel value a colour word becomes in a format (independent of the library).
inline uint32_t ValueOf(uint32_t c, int format) {
  const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  if (format == 1) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  if (format == 2) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  if (format == 3) return c & 0xFFFFFF;
  return c;
}

// The quarter-circle table, computed here in double precision.
inline int64_t TableEntry(int64_t k) {
  const double r = 16384.0;
  return static_cast<int64_t>(
      std::floor(std::sqrt(r * r - static_cast<double>((k + 1) * (k + 1)))));
}
// The half-width at step i of n of a quarter ellipse of half-axis a.
inline int64_t RefHalfWidth(int64_t i, int64_t n, int64_t a) {
  const int64_t k = i * 16384 / n;
  return k >= 16384 ? 0 : (a * TableEntry(k)) >> 14;
}

class Canvas {
 public:
  static constexpr int kGuard = 16;  // bytes after each row, rows above and below

  Canvas(int format, int width, int height)
      : format_(format),
        width_(width),
        height_(height),
        pitch_(width * Bytes(format) + kGuard),
        mem_(static_cast<size_t>(pitch_ * (height + 2 * kGuard)), 0xA5) {
    Clear();
    Bind();
  }

  int format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  uint8_t* pixels() { return mem_.data() + static_cast<size_t>(pitch_) * kGuard; }

  // Makes this the destination with the whole image as viewport.
  void Bind() {
    RAST_SetBuffer(pixels(), pitch_, format_);
    RAST_SetBufferViewPort(0, 0, width_, height_);
  }

  uint8_t* At(int x, int y) {
    return pixels() + static_cast<ptrdiff_t>(y) * pitch_ + x * Bytes(format_);
  }

  // The raw pixel: a 16-bit word, 0xRRGGBB for format 3, or the 32-bit word.
  uint32_t Raw(int x, int y) { return ov_test::ReadPixelWord(At(x, y), Bytes(format_)); }
  void SetRaw(int x, int y, uint32_t v) { ov_test::WritePixelWord(At(x, y), Bytes(format_), v); }
  void Clear(uint32_t raw = 0) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) SetRaw(x, y, raw);
  }
  void FillRandom(std::mt19937& rng) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) SetRaw(x, y, static_cast<uint32_t>(rng()));
  }

  const std::vector<uint8_t>& Memory() const { return mem_; }

  // The pixels (x, y) -> raw value that differ from `raw`.
  std::map<std::pair<int, int>, uint32_t> Changed(uint32_t raw = 0) {
    std::map<std::pair<int, int>, uint32_t> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Raw(x, y) != raw) out[{x, y}] = Raw(x, y);
    return out;
  }

  // Every guard byte still holds its fill.
  bool GuardsIntact() const {
    const size_t row0 = static_cast<size_t>(pitch_) * kGuard;
    const size_t rowEnd = row0 + static_cast<size_t>(pitch_ * height_);
    for (size_t i = 0; i < mem_.size(); ++i) {
      const bool inImage =
          i >= row0 && i < rowEnd &&
          static_cast<int>((i - row0) % static_cast<size_t>(pitch_)) < width_ * Bytes(format_);
      if (!inImage && mem_[i] != 0xA5) return false;
    }
    return true;
  }

 private:
  int format_, width_, height_, pitch_;
  std::vector<uint8_t> mem_;
};

// Every test starts from the library's tables and a known switch state:
// ink alpha 255, MMX rule off, the fillers of the run's feature level
// (ORVANE_CPU), which a test that changes it gets back afterwards.
class PrimsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RAST_Init_Lib();
    RAST_SetInkAlpha(255);
    ovr::gState.mmx = 0;
  }
  void TearDown() override {
    RAST_SetBuffer(nullptr, 0, 0);
    RAST_SetBufferViewPort(0, 0, 0, 0);
  }

 private:
  // The level as the test starts, put back when it ends.
  const ov_test::CpuScope level_{ovr::Cpu(), ovr::Cpu().disabled};
};

constexpr int kFormats[] = {1, 2, 3, 4, 5};

}  // namespace prims_test
