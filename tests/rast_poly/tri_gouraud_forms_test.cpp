// The triangle walker of Gouraud polygons against the shared walk it
// stands in for: seeded random triangles drawn once by each form over the
// same random background, in every format, ink and top-byte rule, must
// leave the same bytes, guard border included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "rast/poly/poly.h"
#include "tests/cpu_level.h"
#include "tests/rast_poly/poly_model.h"

namespace {

using poly_test::Canvas;

constexpr uint32_t kSeeds[] = {7, 0x7A1, 20261225};
// Every Gouraud ink, two that draw nothing, and drawModes whose low bits
// are ignored or whose high bits are all zero (the copy ink).
constexpr int32_t kModes[] = {0, 1, 0x10, 0x20, 0x40, 0x80, 0x100, 0x800, 0x1000, 0x2047};

// A coordinate of one of the shapes the walk treats differently: inside the
// viewport's lo .. hi - 1 (no horizontal clipping), a little beyond the
// frame's edges, on a coarse grid (shared rows and columns, flat tops and
// bottoms), near the 16-bit limits, beyond them, or near the middle (tiny
// triangles of a pixel or two).
constexpr int32_t kKinds = 6;
int32_t Coordinate(std::mt19937& rng, int32_t lo, int32_t hi, int32_t size, int32_t kind) {
  auto in = [&](int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(rng); };
  switch (kind) {
    case 0:
      return in(lo, hi - 1);
    case 1:
      return in(-8, size + 8);
    case 2:
      return in(0, size / 8) * 8;
    case 3:
      return rng() % 2 ? in(32700, 32767) : in(-32768, -32700);
    case 4:
      return in(-200000, 200000);
    default:
      return in(size / 2 - 3, size / 2 + 3);
  }
}

// Draws the triangle in the given form on a copy of `background`.
std::vector<uint8_t> DrawWith(bool walker, const std::vector<uint8_t>& background, int32_t format,
                              const ovr::Viewport& view, const int32_t* x, const int32_t* y,
                              const uint32_t* c, int32_t mode, int32_t size) {
  Canvas canvas(size, size, format, 4);
  canvas.bytes = background;
  canvas.Bind(view.left, view.top, view.right, view.bottom);
  const uint32_t disabled = ovr::Cpu().disabled;
  const ov_test::CpuScope level(ovr::Cpu(),
                                walker ? disabled & ~ov_cpu::kWord : disabled | ov_cpu::kWord);
  RAST_TriG(x[0], y[0], c[0], x[1], y[1], c[1], x[2], y[2], c[2], mode);
  return canvas.bytes;
}

TEST(TriGouraudForms, WalkerMatchesTheSharedWalk) {
  constexpr int32_t kSize = 72;
  RAST_Init_Lib();
  int32_t drawnCases = 0;
  for (uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < 1500; ++i) {
      const int32_t format = 1 + static_cast<int32_t>(rng() % 5);
      const int32_t mode = kModes[rng() % std::size(kModes)];
      RAST_SetMMXState(static_cast<int32_t>(rng() % 2));
      RAST_SetInkAlpha(static_cast<int32_t>(rng() % 256));
      const ovr::Viewport view{static_cast<int32_t>(rng() % 12), static_cast<int32_t>(rng() % 12),
                               kSize - static_cast<int32_t>(rng() % 12),
                               kSize - static_cast<int32_t>(rng() % 12)};
      int32_t x[3], y[3];
      uint32_t c[3];
      // Columns mostly within a few pixels of the first vertex's, so that
      // most triangles are narrow enough for the walker; rows of any kind.
      const int32_t kind = rng() % 2 ? 0 : static_cast<int32_t>(rng() % kKinds);
      auto pick = [&] { return rng() % 6 == 0 ? static_cast<int32_t>(rng() % kKinds) : kind; };
      const int32_t spread = rng() % 8 == 0 ? kSize : 1 + static_cast<int32_t>(rng() % 12);
      for (int32_t k = 0; k < 3; ++k) {
        x[k] = k == 0 || rng() % 10 == 0
                   ? Coordinate(rng, view.left, view.right, kSize, pick())
                   : x[0] + std::uniform_int_distribution<int32_t>(-spread, spread)(rng);
        y[k] = Coordinate(rng, view.top, view.bottom, kSize, pick());
        // Now and then equal or near-equal colours, where fillers take a flat colour.
        c[k] = rng() % 4 == 0 && k > 0 ? c[k - 1] ^ (rng() % 8) : static_cast<uint32_t>(rng());
        if (k > 0 && rng() % 12 == 0) x[k] = x[k - 1], y[k] = y[k - 1];
      }
      const Canvas shape(kSize, kSize, format, 4);
      std::vector<uint8_t> background(shape.bytes.size());
      for (uint8_t& b : background) b = static_cast<uint8_t>(rng());

      const std::vector<uint8_t> want =
          DrawWith(false, background, format, view, x, y, c, mode, kSize);
      const std::vector<uint8_t> got =
          DrawWith(true, background, format, view, x, y, c, mode, kSize);
      const int32_t width = std::max({x[0], x[1], x[2]}) - std::min({x[0], x[1], x[2]});
      if (want != background && width <= 16) ++drawnCases;
      if (got != want) {
        size_t at = 0;
        while (got[at] == want[at]) ++at;
        FAIL() << "seed " << seed << " case " << i << " format " << format << " mode " << mode
               << " MMX " << RAST_GetMMXState() << " view " << view.left << "," << view.top << ","
               << view.right << "," << view.bottom << " triangle (" << x[0] << ", " << y[0] << ") ("
               << x[1] << ", " << y[1] << ") (" << x[2] << ", " << y[2]
               << "): first differing byte " << at;
      }
    }
  }
  RAST_SetMMXState(0);
  // Many cases must draw something through the walker (16 columns wide at
  // most), or the comparison proves little.
  EXPECT_GT(drawnCases, 1000);
}

}  // namespace
