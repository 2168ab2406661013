// A device and its surfaces for the memory display tests, pixel access by
// coordinates, and whole-surface snapshots to compare before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "orvane/ov_memdisplay.h"
#include "pixel_word.h"

namespace memdisplay_test {

constexpr int32_t kFormats[] = {1, 2, 3, 4, 5};

inline int BytesPerPixel(int32_t format) { return format == 3 ? 3 : (format >= 4 ? 4 : 2); }

// The pixels of a surface as words, row by row.
struct Snapshot {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y * width + x)]; }
  bool operator==(const Snapshot&) const = default;
};

class MemDisplay : public ::testing::Test {
 protected:
  void SetUp() override { device_ = OVMD_CreateDevice(1); }
  // Every surface still held keeps its red zones through every test.
  void TearDown() override {
    for (OV_DisplaySurface* s : held_) {
      EXPECT_EQ(OVMD_RedZonesIntact(s), 1);
      s->ops->Release(s);
    }
    OVMD_DestroyDevice(device_);
  }

  OV_DisplaySurface* Make(int32_t width, int32_t height, int32_t format) {
    OV_DisplaySurface* s = OVMD_CreateSurface(device_, width, height, format);
    EXPECT_NE(s, nullptr);
    if (s) held_.push_back(s);
    return s;
  }
  // Drops a surface from those TearDown releases (the test releases it).
  void Forget(OV_DisplaySurface* s) { std::erase(held_, s); }

  static uint8_t* At(OV_DisplaySurface* s, int32_t x, int32_t y) {
    int32_t pitch = 0;
    auto* p = static_cast<uint8_t*>(OVMD_Pixels(s, &pitch));
    return p + static_cast<ptrdiff_t>(y) * pitch + x * BytesPerPixel(OVMD_Format(s));
  }
  static uint32_t Get(OV_DisplaySurface* s, int32_t x, int32_t y) {
    return ov_test::ReadPixelWord(At(s, x, y), BytesPerPixel(OVMD_Format(s)));
  }
  static void Put(OV_DisplaySurface* s, int32_t x, int32_t y, uint32_t v) {
    ov_test::WritePixelWord(At(s, x, y), BytesPerPixel(OVMD_Format(s)), v);
  }
  static Snapshot Take(OV_DisplaySurface* s) {
    Snapshot shot{OVMD_Width(s), OVMD_Height(s), {}};
    for (int32_t y = 0; y < shot.height; ++y)
      for (int32_t x = 0; x < shot.width; ++x) shot.px.push_back(Get(s, x, y));
    return shot;
  }
  // Seeded random pixels; values within the pixel size.
  static void Scramble(OV_DisplaySurface* s, uint32_t seed) {
    std::mt19937 rng(seed);
    const int bpp = BytesPerPixel(OVMD_Format(s));
    const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
    for (int32_t y = 0; y < OVMD_Height(s); ++y)
      for (int32_t x = 0; x < OVMD_Width(s); ++x) Put(s, x, y, static_cast<uint32_t>(rng()) & mask);
  }

  OV_DisplayDevice* device_ = nullptr;
  std::vector<OV_DisplaySurface*> held_;
};

}  // namespace memdisplay_test
