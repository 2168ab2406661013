// Textured polygons and the 1:1 texture draw: the bottom-row rule, short
// spans, vertex clamping, transparency and compression, filtering next to
// mask texels, reads that never leave the texture, the calls that draw
// nothing, and the metamorphic checks (compression, the direct path,
// clipping, vertex order, constant textures against the span fill's inks).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rast/core/span_fill.h"
#include "rast/poly/textured.h"
#include "rast/poly/vertex_buffer.h"
#include "tests/rast_poly/textured_model.h"

namespace {

using poly_test::Canvas;
using poly_test::FirstDifference;
using tex_test::Texture;

using tex_test::Rand;
using tex_test::Word;

// A 32-bit texture whose texel (x, y) is 0x10000 * (y + 1) + x + 1.
Texture IndexTexture(int32_t w, int32_t h) {
  Texture t(4, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) t.Set(x, y, static_cast<uint32_t>(0x10000 * (y + 1) + x + 1));
  t.desc.maskColour = 0xFF000000u;  // no texel has this colour
  return t;
}

// Rows of column x that the draw changed from 0.
int32_t RowsDrawn(const Canvas& c, int32_t x) {
  int32_t rows = 0;
  for (int32_t y = 0; y < c.h; ++y) rows += c.Get(x, y) != 0;
  return rows;
}

class Textured : public ::testing::Test {
 protected:
  void SetUp() override {
    RAST_Init_Lib();
    mode = TPD_Alloc();
  }
  void TearDown() override {
    TPD_Free(mode);
    ovr::SetTexturedDirectPath(true);
  }
  SpriteDrawMode* mode = nullptr;
};

TEST_F(Textured, BottomRowOfQuadsOnly) {
  Texture t = IndexTexture(8, 8);
  {
    Canvas c(32, 32, 4);
    c.Bind();
    RAST_QuadT(&t.desc, 4, 4, 0, 0, 14, 4, 7, 0, 14, 14, 7, 7, 4, 14, 0, 7, mode);
    EXPECT_EQ(RowsDrawn(c, 8), 11);     // rows 4..14: one more than a flat quad
    EXPECT_EQ(c.Get(4, 14), 0x80001u);  // the extra row reads the last texture row
    EXPECT_EQ(c.Get(3, 10), 0u);
    EXPECT_EQ(c.Get(14, 10), 0u);
  }
  {
    // a triangle with a pointed bottom has no extra row
    Canvas c(32, 32, 4);
    c.Bind();
    RAST_TriT(&t.desc, 2, 2, 0, 0, 22, 2, 7, 0, 12, 20, 3, 7, mode);
    for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(c.Get(x, 20), 0u) << x;
    EXPECT_NE(c.Get(12, 10), 0u);
  }
  {
    // a diamond keeps its lower half: only the outline's bottom row is extra
    Canvas c(32, 32, 4);
    c.Bind();
    RAST_QuadT(&t.desc, 12, 2, 3, 0, 22, 12, 7, 3, 12, 22, 3, 7, 2, 12, 0, 3, mode);
    EXPECT_NE(c.Get(12, 18), 0u);
    EXPECT_EQ(RowsDrawn(c, 12), 19);  // rows 2..20 (row 21 is under two pixels wide)
    for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(c.Get(x, 22), 0u) << x;
  }
  {
    // the extra row is clipped like any other
    Canvas c(32, 32, 4);
    c.Bind(0, 0, 32, 14);
    RAST_QuadT(&t.desc, 4, 4, 0, 0, 14, 4, 7, 0, 14, 14, 7, 7, 4, 14, 0, 7, mode);
    EXPECT_EQ(RowsDrawn(c, 8), 10);
  }
}

TEST_F(Textured, SpansUnderTwoPixelsAreNotDrawn) {
  Texture t = IndexTexture(4, 4);
  Canvas c(16, 16, 4);
  c.Bind();
  RAST_QuadT(&t.desc, 5, 2, 0, 0, 6, 2, 3, 0, 6, 10, 3, 3, 5, 10, 0, 3, mode);
  EXPECT_EQ(FirstDifference(c, Canvas(16, 16, 4)), "");
  // two pixels: the right one takes the right edge's texel
  RAST_QuadT(&t.desc, 5, 2, 0, 0, 7, 2, 3, 0, 7, 10, 3, 3, 5, 10, 0, 3, mode);
  EXPECT_EQ(c.Get(5, 2), 0x10001u);
  EXPECT_EQ(c.Get(6, 2), 0x10004u);
}

TEST_F(Textured, VertexCoordinatesClampedInTheBuffer) {
  Texture t = IndexTexture(5, 3);
  Canvas c(16, 16, 4);
  c.Bind();
  RAST_QuadT(&t.desc, 0, 0, -7, 40, 8, 0, 99, -1, 8, 8, 4, 2, 0, 8, 0, 0, mode);
  EXPECT_EQ(ovr::gVertexBuffer.u[0], 0);
  EXPECT_EQ(ovr::gVertexBuffer.v[0], 2);
  EXPECT_EQ(ovr::gVertexBuffer.u[1], 4);
  EXPECT_EQ(ovr::gVertexBuffer.v[1], 0);
  EXPECT_EQ(c.Get(7, 0), 0x10005u);  // the last column
}

TEST_F(Textured, TransparencyAndCompression) {
  // texels: columns 0, 2 opaque, 1, 3 the mask colour
  Texture t(4, 4, 1);
  t.desc.maskColour = 0x00FF00FF;
  const uint32_t texels[4] = {0x111111, 0xFF00FF, 0x333333, 0xFF00FF};
  for (int32_t x = 0; x < 4; ++x) t.Set(x, 0, texels[x]);
  struct Case {
    int32_t transparent, compress;
    uint32_t want[4];
  } cases[] = {
      {1, 0, {0x111111, 0xFF00FF, 0x333333, 0xFF00FF}},  // transparency needs compression
      {1, 1, {0x111111, 0xABCDEF, 0x333333, 0xABCDEF}},
      {0, 1, {0x111111, 0xFF00FF, 0x333333, 0xFF00FF}},  // gaps filled with the mask colour
      {0, 0, {0x111111, 0xFF00FF, 0x333333, 0xFF00FF}},
  };
  for (const Case& k : cases)
    for (bool direct : {true, false}) {
      ovr::SetTexturedDirectPath(direct);
      mode->transparent = k.transparent;
      mode->maskCompression = k.compress;
      Canvas c(8, 4, 4, 4, 0);
      for (int32_t x = 0; x < 8; ++x) c.Set(x, 1, 0xABCDEF);
      c.Bind();
      RAST_DrawTexture(&t.desc, 2, 1, mode);
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(c.Get(2 + x, 1), k.want[x]) << k.transparent << k.compress << " x " << x;
      EXPECT_EQ(c.Get(1, 1), 0xABCDEFu);
      EXPECT_EQ(c.Get(6, 1), 0xABCDEFu);
    }
}

TEST_F(Textured, DrawTextureClipsWithOffsets) {
  Texture t = IndexTexture(10, 6);
  Canvas c(20, 20, 4);
  c.Bind(3, 4, 9, 20);
  RAST_DrawTexture(&t.desc, -2, 1, mode);  // 5 columns left of the viewport
  EXPECT_EQ(c.Get(3, 4), 0x40006u);        // texture column 5, row 3
  EXPECT_EQ(c.Get(7, 6), 0x6000Au);
  EXPECT_EQ(c.Get(8, 6), 0u);  // beyond the texture's last column
  EXPECT_EQ(c.Get(5, 7), 0u);  // below its last row
  EXPECT_EQ(c.Get(5, 3), 0u);  // above the viewport
}

TEST_F(Textured, FilteringZeroesSamplesNextToMaskTexels) {
  Texture t(4, 3, 1);
  t.desc.maskColour = 0x000000FF;
  const uint32_t texels[3] = {0x808080, 0x808080, 0x0000FF};
  for (int32_t x = 0; x < 3; ++x) t.Set(x, 0, texels[x]);
  mode->filtered = 1;
  mode->maskCompression = 0;
  Canvas c(8, 2, 4, 4, 0x55);
  c.Bind();
  RAST_DrawTexture(&t.desc, 0, 0, mode);
  EXPECT_EQ(c.Get(0, 0), 0x808080u);
  EXPECT_EQ(c.Get(1, 0), 0u);  // its right neighbour is the mask colour
  EXPECT_EQ(c.Get(2, 0), 0u);
}

TEST_F(Textured, CallsThatDrawNothing) {
  Texture t = IndexTexture(4, 4);
  auto quad = [&](const SurfaceDesc* tex, const SpriteDrawMode* m) {
    RAST_QuadT(tex, 0, 0, 0, 0, 6, 0, 3, 0, 6, 6, 3, 3, 0, 6, 0, 3, m);
    RAST_DrawTexture(tex, 1, 1, m);
  };
  auto expectNothing = [&](const char* what, auto draw) {
    Canvas c(8, 8, 4);
    c.Bind();
    draw();
    EXPECT_EQ(FirstDifference(c, Canvas(8, 8, 4)), "") << what;
  };
  expectNothing("null texture", [&] { quad(nullptr, mode); });
  expectNothing("null mode", [&] { quad(&t.desc, nullptr); });
  for (auto bad : {+[](SurfaceDesc& d) { d.width = 0; }, +[](SurfaceDesc& d) { d.height = -1; },
                   +[](SurfaceDesc& d) { d.pixels = nullptr; },
                   +[](SurfaceDesc& d) { d.format = 0; }, +[](SurfaceDesc& d) { d.format = 6; }}) {
    SurfaceDesc d = t.desc;
    bad(d);
    expectNothing("bad texture", [&] { quad(&d, mode); });
  }
  expectNothing("output 0", [&] {
    TPD_SetOutputEffect(mode, 2, 0, 0);
    quad(&t.desc, mode);
    TPD_SetOutputEffect(mode, 1, 0, 0);
  });
  expectNothing("host-written output 9", [&] {
    mode->outputEffect = 9;
    quad(&t.desc, mode);
    mode->outputEffect = 1;
  });
  for (int32_t n : {1, 9, -1}) {
    tex_test::TexPoly p;
    expectNothing("vertex count", [&] { RAST_DrawTexturedPoly(&t.desc, n, mode); });
  }
  for (int32_t format : {0, 6}) {
    Canvas c(8, 8, 4);
    RAST_SetBuffer(c.Origin(), c.pitch, format);
    RAST_SetBufferViewPort(0, 0, 8, 8);
    quad(&t.desc, mode);
    EXPECT_EQ(FirstDifference(c, Canvas(8, 8, 4)), "") << "destination format " << format;
  }
}

// A texture inside a frame of sentinel texels: any out-of-texture read would
// put a sentinel (or, filtered, a blend with one) into the output.
TEST_F(Textured, ReadsStayInsideTheTexture) {
  std::mt19937 rng(3);
  for (int32_t format = 1; format <= 5; ++format) {
    // red 0x80, green 0x40, blue 0x20 and a sentinel of full channels, exact in every format
    const uint32_t inside = 0x804020, sentinel = 0xF8FCF8;
    auto pixel = [format](uint32_t c) {
      return format == 1   ? static_cast<uint32_t>(RGBto565(c))
             : format == 2 ? static_cast<uint32_t>(RGBto555(c))
                           : c;
    };
    for (int32_t size : {1, 2, 5}) {
      Texture t(format, size, size + 1, 3, pixel(sentinel));
      for (int32_t y = 0; y < t.h; ++y)
        for (int32_t x = 0; x < t.w; ++x) t.Set(x, y, pixel(inside));
      t.desc.maskColour = 0x010101;
      for (int32_t i = 0; i < 60; ++i) {
        mode->filtered = i % 2;
        Canvas c(40, 40, 4);
        c.Bind(Rand(rng, 0, 8), Rand(rng, 0, 8), 40, 40);
        const int32_t x0 = Rand(rng, -10, 30), y0 = Rand(rng, -10, 30);
        const int32_t w = Rand(rng, 2, 30), h = Rand(rng, 2, 30);
        RAST_QuadT(&t.desc, x0, y0, Rand(rng, -9, 9), Rand(rng, -9, 9), x0 + w, y0,
                   Rand(rng, -9, 9), Rand(rng, -9, 9), x0 + w, y0 + h, 99, 99, x0, y0 + h, -5, 99,
                   mode);
        RAST_DrawTexture(&t.desc, Rand(rng, -5, 35), Rand(rng, -5, 35), mode);
        for (int32_t y = 0; y < 40; ++y)
          for (int32_t x = 0; x < 40; ++x) {
            const uint32_t p = c.Get(x, y);
            ASSERT_TRUE(p == 0 || p == inside) << "format " << format << " case " << i << " at ("
                                               << x << ", " << y << "): 0x" << std::hex << p;
          }
      }
    }
  }
}

// A random scene for the metamorphic checks: a texture, a draw mode and a
// polygon, drawn onto a canvas of random pixels.
struct Scene {
  std::mt19937 rng;
  int32_t tf, df;
  Texture tex;
  tex_test::TexPoly poly;
  std::vector<uint8_t> background;

  Scene(uint32_t seed, int32_t textureFormat, int32_t destFormat, bool maskTexels)
      : rng(seed), tf(textureFormat), df(destFormat), tex(tf, Rand(rng, 2, 40), Rand(rng, 2, 20)) {
    tex.desc.maskColour = 0x00FF00FF;
    for (int32_t y = 0; y < tex.h; ++y)
      for (int32_t x = 0; x < tex.w; ++x) {
        uint32_t v = Word(rng);
        // never the mask colour unless asked: red 0xFF, green 0, blue 0xFF
        if (!maskTexels) v &= tf <= 2 ? 0x7FFFu : 0xFF7FFFFFu;
        tex.Set(x, y, v);
      }
    // convex outlines: a triangle, or a sheared rectangle
    if (Rand(rng, 0, 1)) {
      for (int32_t i = 0; i < 3; ++i) {
        poly.x.push_back(Rand(rng, 4, 44));
        poly.y.push_back(Rand(rng, 4, 44));
      }
    } else {
      const int32_t x0 = Rand(rng, 10, 24), y0 = Rand(rng, 4, 24);
      const int32_t w = Rand(rng, 2, 20), h = Rand(rng, 2, 20), shear = Rand(rng, -6, 6);
      poly.x = {x0 + shear, x0 + w + shear, x0 + w, x0};
      poly.y = {y0, y0, y0 + h, y0 + h};
    }
    for (size_t i = 0; i < poly.x.size(); ++i) {
      poly.u.push_back(Rand(rng, 0, tex.w - 1));
      poly.v.push_back(Rand(rng, 0, tex.h - 1));
      poly.colour.push_back(static_cast<int32_t>(Word(rng)));
    }
    background.resize(static_cast<size_t>(56 * 56 * 4));
    for (auto& b : background) b = static_cast<uint8_t>(Word(rng));
  }
  void RandomMode(SpriteDrawMode* m) {
    TPD_UpdateSpriteDrawMode(m, Word(rng) & 0x80037FC1u, Rand(rng, 0, 1) ? 0xFFFFFF : Word(rng),
                             Word(rng), Rand(rng, 0, 255));
    TPD_SetOutputEffect(m, Rand(rng, 1, 5), 0, Rand(rng, 1, 255));
    TPD_SetMaskCompression(m, Rand(rng, 0, 1));
  }
  // The polygon drawn on a fresh copy of the background.
  Canvas Draw(const SpriteDrawMode* m, const ovr::Viewport& v, bool reversed = false) {
    Canvas c(48, 48, df);
    std::copy_n(background.begin(), c.bytes.size(), c.bytes.begin());
    c.Bind(v.left, v.top, v.right, v.bottom);
    tex_test::TexPoly p = poly;
    if (reversed)
      for (auto* a : {&p.x, &p.y, &p.u, &p.v, &p.colour}) std::reverse(a->begin(), a->end());
    tex_test::LoadTexPoly(p);
    RAST_DrawTexturedPoly(&tex.desc, static_cast<int32_t>(p.x.size()), m);
    return c;
  }
};

TEST_F(Textured, MetamorphicChecks) {
  const ovr::Viewport full{0, 0, 48, 48};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    const int32_t tf = static_cast<int32_t>(seed % 5) + 1,
                  df = static_cast<int32_t>(seed / 5 % 5) + 1;
    {
      // compression changes nothing where no texel is transparent
      Scene s(seed, tf, df, false);
      s.RandomMode(mode);
      mode->maskCompression = 1;
      const Canvas on = s.Draw(mode, full);
      mode->maskCompression = 0;
      ASSERT_EQ(FirstDifference(on, s.Draw(mode, full)), "") << "compression, seed " << seed;
    }
    {
      // reversed vertex order draws the same pixels
      Scene s(seed, tf, df, true);
      s.RandomMode(mode);
      ASSERT_EQ(FirstDifference(s.Draw(mode, full), s.Draw(mode, full, true)), "")
          << "reversed, seed " << seed;
    }
    {
      // clipped equals unclipped inside the window (Gouraud colours are
      // re-quantised at the clipped columns, so they are left out)
      Scene s(seed, tf, df, true);
      s.RandomMode(mode);
      mode->gouraud = 0;
      const ovr::Viewport window{Rand(s.rng, 0, 20), Rand(s.rng, 0, 20), Rand(s.rng, 24, 48),
                                 Rand(s.rng, 24, 48)};
      const Canvas whole = s.Draw(mode, full), clipped = s.Draw(mode, window);
      const Canvas base = s.Draw(nullptr, full);
      for (int32_t y = -4; y < 52; ++y)
        for (int32_t x = -4; x < 52; ++x) {
          const bool in =
              x >= window.left && x < window.right && y >= window.top && y < window.bottom;
          ASSERT_EQ(clipped.Get(x, y), (in ? whole : base).Get(x, y))
              << "clipped, seed " << seed << " at (" << x << ", " << y << ")";
        }
    }
  }
  // the direct 32-bit copy equals the general path
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Scene s(seed, 4, 4, true);
    // a plain draw mode: copy, no filter, no effects
    TPD_UpdateSpriteDrawMode(mode, 0, 0xFFFFFF, 0, 0);
    TPD_SetOutputEffect(mode, 1, 0, 0);
    mode->transparent = Rand(s.rng, 0, 1);
    mode->maskCompression = Rand(s.rng, 0, 1);
    ovr::SetTexturedDirectPath(true);
    const Canvas direct = s.Draw(mode, full);
    ovr::SetTexturedDirectPath(false);
    ASSERT_EQ(FirstDifference(direct, s.Draw(mode, full)), "") << "direct, seed " << seed;
    // and the 1:1 draw, whose rows the direct path copies whole
    const int32_t x = Rand(s.rng, -30, 40), y = Rand(s.rng, -10, 40);
    Canvas rows[2] = {Canvas(48, 48, 4), Canvas(48, 48, 4)};
    for (int32_t k = 0; k < 2; ++k) {
      ovr::SetTexturedDirectPath(k == 0);
      std::copy_n(s.background.begin(), rows[k].bytes.size(), rows[k].bytes.begin());
      rows[k].Bind();
      RAST_DrawTexture(&s.tex.desc, x, y, mode);
    }
    ASSERT_EQ(FirstDifference(rows[0], rows[1]), "") << "direct 1:1, seed " << seed;
  }
}

// A constant texture through outputs 1, 2, 4, 5 writes what the span fill's
// inks 1, 16, 64 and 128 write on 32-bit targets.
TEST_F(Textured, ConstantTextureEqualsFillInks) {
  std::mt19937 rng(11);
  struct Case {
    int32_t output, ink;
  } cases[] = {{1, ovr::kInkCopy}, {2, ovr::kInkAlpha}, {4, ovr::kInkAdd}, {5, ovr::kInkSub}};
  for (int32_t df : {4, 5})
    for (const Case& k : cases)
      for (int32_t i = 0; i < 20; ++i) {
        const uint32_t colour = Word(rng) & 0xFFFFFF;
        const int32_t alpha = Rand(rng, 1, 253);
        Texture t(4, 20, 10);
        for (int32_t y = 0; y < 10; ++y)
          for (int32_t x = 0; x < 20; ++x) t.Set(x, y, colour);
        t.desc.maskColour = ~colour & 0xFFFFFF;
        TPD_SetOutputEffect(mode, k.output, 0, alpha);
        Canvas got(32, 24, df), want(32, 24, df);
        for (size_t b = 0; b < got.bytes.size(); ++b)
          got.bytes[b] = want.bytes[b] = static_cast<uint8_t>(Word(rng));
        RAST_SetInkAlpha(alpha);
        RAST_SetMMXState(0);
        got.Bind();
        RAST_DrawTexture(&t.desc, 5, 7, mode);
        want.Bind();
        ovr::FillRect(5, 7, 25, 17, colour, k.ink);
        ASSERT_EQ(FirstDifference(got, want), "") << "output " << k.output << " dest " << df;
      }
}

// Draw-mode entries written by a host: unknown ids and row codes are
// skipped, the count is clamped, and a Gouraud-sourced effect with the
// switch off reads zeros (never a previous draw's colours).
TEST_F(Textured, HostWrittenEntries) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Scene s(seed, static_cast<int32_t>(seed % 5) + 1, 4, true);
    SpriteDrawMode* clean = TPD_Alloc();
    TPD_AddTexelEffect(clean, 2, TPD_ROW_TEXELS, TPD_ROW_TEXELS, 0x203040, 0, 0, 0);
    TPD_AddTexelEffect(clean, 11, TPD_ROW_TEXELS, TPD_ROW_TEXELS, 0x7F7F7F7F, 0, 0, 0);
    TPD_AddTexelEffect(mode, 2, TPD_ROW_TEXELS, TPD_ROW_TEXELS, 0x203040, 0, 0, 0);
    TPD_AddTexelEffect(mode, 16, 0, 0, 0, 0, 0, 0);
    TPD_AddTexelEffect(mode, -3, 0, 0, 0, 0, 0, 0);
    TPD_AddTexelEffect(mode, 10, 2, 0, 0, 0, 0, 0);
    TPD_AddTexelEffect(mode, 10, 0, -1, 0, 0, 0, 0);
    TPD_AddTexelEffect(mode, 8, 0, 0, 0, 0, 0, 0);
    TPD_AddTexelEffect(mode, 11, TPD_ROW_TEXELS, TPD_ROW_TEXELS, 0x7F7F7F7F, 0, 0, 0);
    const ovr::Viewport full{0, 0, 48, 48};
    const Canvas want = s.Draw(clean, full);
    ASSERT_EQ(FirstDifference(want, s.Draw(mode, full)), "") << "skipped entries, seed " << seed;
    for (int32_t i = 9; i < 32; ++i) mode->effects[i] = TPD_EffectEntry{0, 0, 0, 0, 0, 0, 0};
    mode->effectCount = 1000;
    ASSERT_EQ(FirstDifference(want, s.Draw(mode, full)), "") << "clamped count, seed " << seed;
    // a Gouraud draw fills the Gouraud row; the next, switch off, reads zeros
    SpriteDrawMode* lit = TPD_BuildSpriteDrawMode(0x200, 0xFFFFFF, 0, 0);
    s.Draw(lit, full);
    lit->gouraud = 0;
    SpriteDrawMode* plain = TPD_Alloc();
    ASSERT_EQ(FirstDifference(s.Draw(plain, full), s.Draw(lit, full)), "")
        << "zeros, seed " << seed;
    TPD_Free(lit);
    TPD_Free(plain);
    TPD_Free(clean);
    mode->effectCount = 0;
  }
}

}  // namespace
