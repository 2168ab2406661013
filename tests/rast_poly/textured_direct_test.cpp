// The direct copies of 32-bit textures onto 32-bit targets (output 1, no
// filter, no effects) at every processor level, and the general fetch and
// write path, on seeded quads that shrink, keep or magnify the texture,
// turned by small and large angles so that a vector's samples fall on one
// texture row or on several: every path writes the same bytes. The textures
// sit in a sentinel border, so a read past their edge changes the result.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "common/cpu_features.h"
#include "rast/core/cpu.h"
#include "rast/poly/textured.h"
#include "tests/rast_poly/textured_model.h"

namespace {

using poly_test::Canvas;
using tex_test::Rand;
using tex_test::TexPoly;
using tex_test::Texture;
using tex_test::Word;

// A quad showing the whole texture, scaled by `scale` and turned by `turn`
// radians about its centre (cx, cy).
TexPoly TurnedQuad(const Texture& t, double cx, double cy, double scale, double turn) {
  const double c = std::cos(turn) * scale, s = std::sin(turn) * scale;
  const double hw = t.w / 2.0, hh = t.h / 2.0;
  const double du[4] = {-hw, hw, hw, -hw}, dv[4] = {-hh, -hh, hh, hh};
  TexPoly p;
  for (int k = 0; k < 4; ++k) {
    p.x.push_back(static_cast<int32_t>(std::lround(cx + du[k] * c - dv[k] * s)));
    p.y.push_back(static_cast<int32_t>(std::lround(cy + du[k] * s + dv[k] * c)));
    p.u.push_back(du[k] < 0 ? 0 : t.w - 1);
    p.v.push_back(dv[k] < 0 ? 0 : t.h - 1);
    p.colour.push_back(0);
  }
  return p;
}

TEST(TexturedDirect, EveryPathWritesTheSameBytes) {
  RAST_Init_Lib();
  constexpr int32_t kW = 160, kH = 120;
  // texture widths from below one vector of texels to wider than the canvas
  const int32_t widths[] = {3, 15, 16, 17, 40, 64, 150};
  const double scales[] = {0.3, 0.6, 1.0, 1.7, 4.0};
  const double turns[] = {0.0, 0.01, -0.05, 0.3, 2.0};
  int drawn = 0, cases = 0;
  for (uint32_t seed = 1; seed <= 140; ++seed) {
    std::mt19937 rng(seed);
    const int32_t tf = Rand(rng, 4, 5), df = Rand(rng, 4, 5);
    Texture tex(tf, widths[seed % 7], Rand(rng, 1, 48), 2, 0xA5A5A5A5u);
    tex.desc.maskColour = Word(rng);
    for (int32_t y = 0; y < tex.h; ++y)
      for (int32_t x = 0; x < tex.w; ++x)
        tex.Set(x, y, Rand(rng, 0, 4) == 0 ? tex.desc.maskColour : Word(rng));
    SpriteDrawMode* m = TPD_Alloc();
    m->maskCompression = Rand(rng, 0, 1);
    m->transparent = Rand(rng, 0, 1);
    const TexPoly p = TurnedQuad(tex, Rand(rng, 0, kW), Rand(rng, 0, kH), scales[seed / 7 % 5],
                                 turns[seed / 35 % 5] * (Rand(rng, 0, 1) ? 1 : -1));
    std::vector<uint8_t> start;
    std::string first;
    // plain copy, SSE2 level, AVX2 level, then the general path
    const uint32_t levels[] = {ov_cpu::kAll, ov_cpu::kAvx2, 0, ov_cpu::kAll};
    for (int k = 0; k < 4; ++k) {
      ovr::Cpu().disabled = levels[k];
      ovr::SetTexturedDirectPath(k < 3);
      Canvas c(kW, kH, df);
      if (start.empty()) {
        start.resize(c.bytes.size());
        for (auto& b : start) b = static_cast<uint8_t>(Word(rng));
      }
      c.bytes = start;
      c.Bind(0, 0, kW, kH);
      tex_test::LoadTexPoly(p);
      RAST_DrawTexturedPoly(&tex.desc, 4, m);
      const std::string bytes(c.bytes.begin(), c.bytes.end());
      if (k == 0) first = bytes;
      ASSERT_TRUE(bytes == first) << "seed " << seed << " path " << k << " width " << tex.w;
      if (k == 0 && c.bytes != start) ++drawn;
    }
    ovr::Cpu().disabled = 0;
    ovr::SetTexturedDirectPath(true);
    TPD_Free(m);
    ++cases;
  }
  // most quads land at least partly on the canvas
  EXPECT_GT(drawn, cases / 2);
}

}  // namespace
