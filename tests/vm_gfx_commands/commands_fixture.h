// What the command tests add to the gfx fixture: twin buffers that the
// rasteriser draws into directly, byte comparison of a surface's storage
// with its twin, and seeded random arguments with the extremes mixed in.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx_support/gfx_fixture.h"

namespace gfx_test {

// A plain copy of a storage's pixels with the same pitch and format, for the
// rasteriser to draw into as the oracle.
class Twin {
 public:
  Twin() = default;
  explicit Twin(const Storage& st)
      : bytes_(st.pixels,
               st.pixels + static_cast<size_t>(st.pitch) * static_cast<size_t>(st.height)),
        pitch_(st.pitch),
        format_(st.format),
        width_(st.width),
        height_(st.height) {}

  uint8_t* pixels() { return bytes_.data(); }
  int32_t pitch() const { return pitch_; }
  int32_t format() const { return format_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // The rasteriser's destination, with a viewport.
  void BindDest(const OV_Viewport& v) {
    RAST_SetBuffer(pixels(), pitch_, format_);
    RAST_SetBufferViewPort(v.left, v.top, v.right, v.bottom);
  }
  void BindSrc() { RAST_SetSrcBuffer(pixels(), pitch_, format_); }
  void BindBlend() { RAST_SetSrcBlendBuffer(pixels(), pitch_, format_); }

  // Whether every pixel byte (row padding aside) equals the storage's; the
  // first difference is described in *where.
  bool Matches(const Storage& st, std::string* where) const {
    const size_t used = static_cast<size_t>(width_) * static_cast<size_t>(BytesPerPixel(format_));
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* a = st.pixels + static_cast<ptrdiff_t>(y) * st.pitch;
      const uint8_t* b = bytes_.data() + static_cast<ptrdiff_t>(y) * pitch_;
      if (std::memcmp(a, b, used) == 0) continue;
      size_t i = 0;
      while (a[i] == b[i]) ++i;
      std::ostringstream os;
      os << "row " << y << " pixel " << i / static_cast<size_t>(BytesPerPixel(format_));
      *where = os.str();
      return false;
    }
    return true;
  }

  void CopyFrom(const Storage& st) {
    for (int32_t y = 0; y < height_; ++y) {
      std::memcpy(bytes_.data() + static_cast<ptrdiff_t>(y) * pitch_,
                  st.pixels + static_cast<ptrdiff_t>(y) * st.pitch,
                  static_cast<size_t>(width_) * static_cast<size_t>(BytesPerPixel(format_)));
    }
  }

 private:
  std::vector<uint8_t> bytes_;
  int32_t pitch_ = 0, format_ = 0, width_ = 0, height_ = 0;
};

// The base seed of the random tests: ORVANE_SEED when set, else fixed.
inline uint32_t BaseSeed() {
  const char* s = std::getenv("ORVANE_SEED");
  return s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 0)) : 20261225u;
}

// Random arguments around a surface of a given extent: mostly near and
// across it, sometimes an extreme.
class Args {
 public:
  explicit Args(uint32_t seed) : rng_(seed) {}
  std::mt19937& rng() { return rng_; }

  int32_t Int(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }
  bool OneIn(int32_t n) { return Int(0, n - 1) == 0; }
  uint32_t Word() { return static_cast<uint32_t>(rng_()); }

  // A coordinate for an extent of `span` pixels.
  int32_t Coord(int32_t span) {
    if (OneIn(12)) {
      static constexpr int32_t kExtremes[] = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
      return kExtremes[Int(0, 5)];
    }
    return Int(-span / 2, span + span / 2);
  }
  // A size or radius: mostly small, sometimes 0, negative or extreme.
  int32_t Size(int32_t span) {
    if (OneIn(12)) {
      static constexpr int32_t kExtremes[] = {INT_MIN, -1, 0, 1, INT_MAX / 2, INT_MAX};
      return kExtremes[Int(0, 5)];
    }
    return Int(-2, span);
  }
  // A colour word with a random top byte.
  uint32_t Colour() { return Word(); }
  // A drawing mode: the plain ones, the inks, and sometimes anything.
  int32_t Mode() {
    static constexpr int32_t kModes[] = {0,  1,   2,   3,   7,    15,   16,   17,   32,   64,
                                         66, 128, 256, 512, 1024, 1025, 2048, 2050, 4096, 4097};
    if (OneIn(16)) return static_cast<int32_t>(Word());
    return kModes[Int(0, static_cast<int32_t>(std::size(kModes)) - 1)];
  }

 private:
  std::mt19937 rng_;
};

// "(a, b, c)" for a failure message.
template <class... T>
std::string Call(const char* name, const T&... args) {
  std::ostringstream os;
  os << name << "(";
  const char* sep = "";
  ((os << sep << args, sep = ", "), ...);
  os << ")";
  return os.str();
}

}  // namespace gfx_test
