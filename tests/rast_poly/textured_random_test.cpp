// Textured polygons against the model over whole canvases with guard
// borders: seeded outlines of both windings partly outside every edge, random
// draw modes (every flag, random effect chains, outputs 0 to 5 with random
// alpha, compression, transparency, filtering), every texture format and
// every destination format. A failure names its seed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/cpu_features.h"
#include "rast/core/cpu.h"
#include "rast/poly/textured.h"
#include "rast/poly/vertex_buffer.h"
#include "tests/rast_poly/textured_model.h"

namespace {

using poly_test::Canvas;
using poly_test::FirstDifference;
using tex_test::TexPoly;
using tex_test::Texture;

using tex_test::Rand;
using tex_test::Word;

// A texture of random texels, about one in five the mask colour.
void FillTexture(Texture& t, std::mt19937& rng, bool withMask) {
  const uint32_t mask = Word(rng);
  t.desc.maskColour = mask;
  const uint32_t maskPixel = t.format == 1   ? static_cast<uint32_t>(RGBto565(mask))
                             : t.format == 2 ? static_cast<uint32_t>(RGBto555(mask))
                             : t.format == 3 ? mask & 0xFFFFFF
                                             : mask;
  for (int32_t y = 0; y < t.h; ++y)
    for (int32_t x = 0; x < t.w; ++x) {
      uint32_t v = Word(rng);
      if (t.format == 5 && Rand(rng, 0, 3) == 0)
        v = (v & 0xFFFFFF) | (Rand(rng, 0, 1) ? 0xFF000000u : 0);
      t.Set(x, y, withMask && Rand(rng, 0, 4) == 0 ? maskPixel : v);
    }
}

void RandomMode(SpriteDrawMode* m, std::mt19937& rng) {
  static const int32_t kIds[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 15};
  m->transparent = Rand(rng, 0, 1);
  m->filtered = Rand(rng, 0, 3) == 0;
  m->maskCompression = Rand(rng, 0, 1);
  m->gouraud = Rand(rng, 0, 1);
  m->effectCount = 0;
  const int32_t effects = Rand(rng, 0, 4);
  for (int32_t i = 0; i < effects; ++i) {
    const int32_t id = kIds[Rand(rng, 0, 10)];
    TPD_AddTexelEffect(m, id, Rand(rng, 0, 1), Rand(rng, 0, 3) == 0 ? 1 : 0,
                       static_cast<int32_t>(Word(rng)), Rand(rng, 0, 255),
                       static_cast<int32_t>(Word(rng)), 0);
  }
  TPD_SetOutputEffect(m, Rand(rng, 0, 5), 0, Rand(rng, 0, 255));
}

TexPoly RandomPoly(std::mt19937& rng, int32_t n, const Texture& t, int32_t w, int32_t h) {
  TexPoly p;
  for (int32_t i = 0; i < n; ++i) {
    p.x.push_back(Rand(rng, -24, w + 24));
    p.y.push_back(Rand(rng, -24, h + 24));
    p.u.push_back(Rand(rng, -4, t.w + 4));
    p.v.push_back(Rand(rng, -4, t.h + 4));
    p.colour.push_back(static_cast<int32_t>(Word(rng)));
  }
  return p;
}

// An axis-aligned or rotated rectangle, the common sprite quad.
TexPoly RandomQuad(std::mt19937& rng, const Texture& t, int32_t w, int32_t h) {
  const int32_t x0 = Rand(rng, -20, w), y0 = Rand(rng, -20, h);
  const int32_t dx = Rand(rng, 2, 40), dy = Rand(rng, 2, 40), sx = Rand(rng, -10, 10);
  TexPoly p;
  p.x = {x0 + sx, x0 + dx + sx, x0 + dx, x0};
  p.y = {y0, y0 + sx / 2, y0 + dy + sx / 2, y0 + dy};
  p.u = {0, t.w - 1, t.w - 1, 0};
  p.v = {0, 0, t.h - 1, t.h - 1};
  if (Rand(rng, 0, 1)) std::reverse(p.x.begin(), p.x.end()), std::reverse(p.y.begin(), p.y.end());
  for (int32_t i = 0; i < 4; ++i) p.colour.push_back(static_cast<int32_t>(Word(rng)));
  return p;
}

// A seeded texture of random format and size with a random draw mode, and
// a random destination format.
struct RandomSetup {
  int32_t tf, df;
  Texture tex;
  SpriteDrawMode* m;
  RandomSetup(std::mt19937& rng, int32_t maxW, int32_t maxH)
      : tf(Rand(rng, 1, 5)),
        df(Rand(rng, 1, 5)),
        tex(tf, Rand(rng, 1, maxW), Rand(rng, 1, maxH)),
        m(TPD_Alloc()) {
    FillTexture(tex, rng, true);
    RandomMode(m, rng);
  }
  ~RandomSetup() { TPD_Free(m); }
  RandomSetup(const RandomSetup&) = delete;
  RandomSetup& operator=(const RandomSetup&) = delete;
};

// The plain, SSE2 or AVX2 writers (as the processor has them), with or
// without the direct path.
void RandomPaths(std::mt19937& rng) {
  static const uint32_t kMasks[] = {ov_cpu::kAll, ov_cpu::kAvx2, 0};
  ovr::SetTexturedDirectPath(Rand(rng, 0, 1) == 1);
  ovr::Cpu().disabled = kMasks[Rand(rng, 0, 2)];
}

// Both canvases filled with the same random bytes.
void RandomBackground(std::mt19937& rng, Canvas& a, Canvas& b) {
  for (size_t i = 0; i < a.bytes.size(); ++i)
    a.bytes[i] = b.bytes[i] = static_cast<uint8_t>(Word(rng));
}

class TexturedRandom : public ::testing::Test {
 protected:
  void SetUp() override { RAST_Init_Lib(); }
  void TearDown() override {
    ovr::SetTexturedDirectPath(true);
    ovr::Cpu().disabled = 0;
  }
};

TEST_F(TexturedRandom, MatchesModel) {
  constexpr int32_t kW = 48, kH = 40;
  int32_t drawn = 0;  // cases that changed the canvas: the comparison is not vacuous
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::mt19937 rng(seed);
    RandomSetup r(rng, 24, 24);
    const Texture& tex = r.tex;
    RandomPaths(rng);
    Canvas got(kW, kH, r.df), want(kW, kH, r.df);
    RandomBackground(rng, got, want);
    ovr::Viewport view{Rand(rng, 0, 10), Rand(rng, 0, 10), Rand(rng, kW - 10, kW),
                       Rand(rng, kH - 10, kH)};
    got.Bind(view.left, view.top, view.right, view.bottom);
    const int32_t kind = Rand(rng, 0, 2);
    const TexPoly p =
        kind == 0 ? RandomQuad(rng, tex, kW, kH) : RandomPoly(rng, kind + 2, tex, kW, kH);
    tex_test::LoadTexPoly(p);
    RAST_DrawTexturedPoly(&tex.desc, static_cast<int32_t>(p.x.size()), r.m);
    drawn += got.bytes != want.bytes;
    tex_test::RenderTexSpans(want, tex, *r.m,
                             tex_test::ModelTexSpans(tex_test::Clamped(p, tex), view));
    ASSERT_EQ(FirstDifference(got, want), "")
        << "seed " << seed << " texture " << r.tf << " dest " << r.df;
  }
  EXPECT_GT(drawn, 600);
}

// The 1:1 texture draw against the model's spans: rows y .. y + h - 1 and
// columns x .. x + w - 1 cut by the viewport, u and v the texel offsets.
TEST_F(TexturedRandom, DrawTextureMatchesModel) {
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    std::mt19937 rng(seed);
    RandomSetup r(rng, 70, 20);
    const Texture& tex = r.tex;
    RandomPaths(rng);
    Canvas got(96, 32, r.df), want(96, 32, r.df);
    RandomBackground(rng, got, want);
    const ovr::Viewport view{Rand(rng, 0, 10), Rand(rng, 0, 6), Rand(rng, 80, 96),
                             Rand(rng, 24, 32)};
    got.Bind(view.left, view.top, view.right, view.bottom);
    const int32_t x = Rand(rng, -40, 90), y = Rand(rng, -15, 30);
    RAST_DrawTexture(&tex.desc, x, y, r.m);
    std::vector<tex_test::TexSpan> spans;
    const int32_t left = std::max(x, view.left), right = std::min(x + tex.w, view.right);
    for (int32_t row = std::max(y, view.top);
         row < std::min(y + tex.h, view.bottom) && left < right; ++row)
      spans.push_back(
          {row, left, right, int64_t{left - x} * 65536, int64_t{row - y} * 65536, 65536, 0, 0, 0});
    tex_test::RenderTexSpans(want, tex, *r.m, spans);
    ASSERT_EQ(FirstDifference(got, want), "")
        << "seed " << seed << " texture " << r.tf << " dest " << r.df;
  }
}

// Spans longer than the pipeline's scratch chunks, and textures wider than
// 32768 texels, whose 16.16 coordinates need more than 32 bits.
TEST_F(TexturedRandom, LongSpansAndWideTextures) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    const int32_t tf = Rand(rng, 1, 5), df = Rand(rng, 1, 5);
    Texture tex(tf, seed % 2 ? 40000 : 700, 3);
    FillTexture(tex, rng, true);
    SpriteDrawMode* m = TPD_Alloc();
    RandomMode(m, rng);
    Canvas got(1500, 12, df), want(1500, 12, df);
    got.Bind();
    TexPoly p;
    p.x = {-5, 1490, 1500, 2};
    p.y = {0, 1, 11, 10};
    p.u = {0, tex.w - 1, tex.w - 1, 0};
    p.v = {0, 0, 2, 2};
    p.colour = {0x102030, 0xFFEEDD, 0x00FF00, 0xFF00FF};
    tex_test::LoadTexPoly(p);
    RAST_DrawTexturedPoly(&tex.desc, 4, m);
    tex_test::RenderTexSpans(want, tex, *m,
                             tex_test::ModelTexSpans(p, ovr::Viewport{0, 0, 1500, 12}));
    const std::string diff = FirstDifference(got, want);
    TPD_Free(m);
    ASSERT_EQ(diff, "") << "seed " << seed;
  }
}

// The wide writers write the same bytes as the plain ones, at every
// feature level, on spans long enough for their vector bodies.
TEST_F(TexturedRandom, WideWritersEqualPlain) {
  static const uint32_t kMasks[] = {ov_cpu::kAll, ov_cpu::kAvx2, 0};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    RandomSetup r(rng, 64, 32);
    const Texture& tex = r.tex;
    const TexPoly p =
        Rand(rng, 0, 1) ? RandomQuad(rng, tex, 200, 40) : RandomPoly(rng, 4, tex, 200, 40);
    std::vector<uint8_t> start;
    std::string first;
    for (uint32_t mask : kMasks) {
      ovr::Cpu().disabled = mask;
      Canvas c(200, 40, r.df);
      if (start.empty()) {
        start.resize(c.bytes.size());
        for (auto& b : start) b = static_cast<uint8_t>(Word(rng));
      }
      c.bytes = start;
      c.Bind();
      tex_test::LoadTexPoly(p);
      RAST_DrawTexturedPoly(&tex.desc, static_cast<int32_t>(p.x.size()), r.m);
      const std::string bytes(c.bytes.begin(), c.bytes.end());
      if (mask == ov_cpu::kAll) first = bytes;
      ASSERT_TRUE(bytes == first) << "seed " << seed << " mask " << mask << " texture " << r.tf
                                  << " dest " << r.df;
    }
  }
}

// The call that image scaling makes: the whole texture onto a w x h
// rectangle, corners clockwise from the top left, in every format pair.
TEST_F(TexturedRandom, ImageScaleQuad) {
  std::mt19937 rng(7);
  for (int32_t tf = 1; tf <= 5; ++tf)
    for (int32_t df = 1; df <= 5; ++df)
      for (bool filtered : {false, true}) {
        Texture tex(tf, 13, 9);
        FillTexture(tex, rng, false);
        SpriteDrawMode* m = TPD_Alloc();
        m->filtered = filtered;
        Canvas got(40, 30, df), want(40, 30, df);
        got.Bind();
        RAST_QuadT(&tex.desc, 0, 0, 0, 0, 31, 0, 12, 0, 31, 22, 12, 8, 0, 22, 0, 8, m);
        TexPoly p;
        p.x = {0, 31, 31, 0};
        p.y = {0, 0, 22, 22};
        p.u = {0, 12, 12, 0};
        p.v = {0, 0, 8, 8};
        p.colour = {0, 0, 0, 0};
        tex_test::RenderTexSpans(want, tex, *m,
                                 tex_test::ModelTexSpans(p, ovr::Viewport{0, 0, 40, 30}));
        TPD_Free(m);
        ASSERT_EQ(FirstDifference(got, want), "") << "texture " << tf << " dest " << df;
        // the bottom row of the quad is drawn, the one below is not
        EXPECT_NE(got.Get(5, 22), 0u);
        EXPECT_EQ(got.Get(5, 23), 0u);
      }
}

}  // namespace
