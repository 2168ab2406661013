// Test images, targets and an independent per-channel model of the pixel
// formats, used as the oracle of the blit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "cpu_level.h"
#include "orvane/ov_rast.h"
#include "rast/blit/blit_kernels.h"
#include "rast/core/cpu.h"
#include "rast/core/render_state.h"

namespace blit_test {

inline int Bpp(int format) { return ovr::BytesPerPixel(format); }

// A w x h image with `pad` spare bytes at the end of every row, so pitches
// need not be multiples of the pixel size.
struct Image {
  int format = 0, w = 0, h = 0, pitch = 0;
  std::vector<uint8_t> bytes;

  Image() = default;
  Image(int f, int width, int height, int pad = 0)
      : format(f),
        w(width),
        h(height),
        pitch(width * Bpp(f) + pad),
        bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height)) {}

  uint8_t* At(int x, int y) { return bytes.data() + y * pitch + x * Bpp(format); }
  uint32_t Get(int x, int y) const {
    const uint8_t* p = bytes.data() + y * pitch + x * Bpp(format);
    switch (Bpp(format)) {
      case 2:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
      case 3:
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
      default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
    }
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* p = At(x, y);
    switch (Bpp(format)) {
      case 2:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
      case 3:
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        break;
      default:
        std::memcpy(p, &v, 4);
    }
  }
  void Randomise(std::mt19937& rng) {
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  }
};

// Points the render state at images; the viewport defaults to all of dst.
inline void UseDest(Image& img) { RAST_SetBuffer(img.bytes.data(), img.pitch, img.format); }
inline void UseSource(Image& img) { RAST_SetSrcBuffer(img.bytes.data(), img.pitch, img.format); }
inline void UseBlend(Image& img) {
  RAST_SetSrcBlendBuffer(img.bytes.data(), img.pitch, img.format);
}

// A pixel as 8-bit channels with the low bits of narrower fields zero, and
// the top byte of a 32-bit word.
struct Rgba {
  uint32_t r, g, b, top;
};

inline Rgba Decode(int format, uint32_t v) {
  switch (format) {
    case 1:
      return {(v >> 11 & 31) << 3, (v >> 5 & 63) << 2, (v & 31) << 3, 0};
    case 2:
      return {(v >> 10 & 31) << 3, (v >> 5 & 31) << 3, (v & 31) << 3, 0};
    case 3:
      return {v >> 16 & 255, v >> 8 & 255, v & 255, 0};
    default:
      return {v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24};
  }
}

inline uint32_t Encode(int format, Rgba c) {
  switch (format) {
    case 1:
      return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
    case 2:
      return (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
    case 3:
      return c.r << 16 | c.g << 8 | c.b;
    default:
      return c.top << 24 | c.r << 16 | c.g << 8 | c.b;
  }
}

// The conversion of a pixel between formats: unchanged within one format
// (and between the two 32-bit formats), otherwise through the channels with
// a top byte of 0.
inline uint32_t Convert(int from, int to, uint32_t v) {
  if (from == to || (Bpp(from) == 4 && Bpp(to) == 4)) return v;
  Rgba c = Decode(from, v);
  c.top = 0;
  return Encode(to, c);
}

// The source pixel that a mask colour turns into in a format.
inline uint32_t MaskPixel(int format, uint32_t mask) {
  switch (format) {
    case 1:
      return static_cast<uint32_t>(RGBto565(mask));
    case 2:
      return static_cast<uint32_t>(RGBto555(mask));
    case 3:
      return mask & 0xFFFFFF;
    default:
      return mask;
  }
}

// A test that may change the render state: it is restored afterwards.
class RenderStateTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ovr::gState; }
  void TearDown() override { ovr::gState = saved_; }
  ovr::RenderState saved_;
};

// Disable masks of the rasteriser's feature word that choose the kernels:
// the plain ones, the widest the processor has, the SSE2 ones alone.
constexpr uint32_t kPlainForms = ov_test::LevelMask(false);
constexpr uint32_t kWideForms = ov_test::LevelMask(true);
constexpr uint32_t kSse2Forms = ov_cpu::kAvx2;

// Runs fn with the blits' kernels forced to those of `forms`, then
// restores the mask before.
template <class Fn>
void WithForms(uint32_t forms, Fn fn) {
  const ov_test::CpuScope level(ovr::Cpu(), forms);
  fn();
}

}  // namespace blit_test
