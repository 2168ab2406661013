// Colour words: packing, the 16-bit conversions, the per-format conversions
// and the channel arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"
#include "rast/math/fast_math.h"

namespace {

TEST(ColourPack, LowBytesOnlyAndChannelsComeBack) {
  // 300 is 0x12C, so the red byte holds 0x2C: a channel is cut to its low eight bits, not clamped
  // to 255.
  EXPECT_EQ(OV_RGB(300, 0, 0), 0x2C0000u);
  EXPECT_EQ(OV_RGB(0x12, 0x34, 0x56), 0x123456u);
  // By the same cut, -1 gives FF, 256 gives 00 and 511 gives FF.
  EXPECT_EQ(OV_RGB(-1, 256, 511), 0xFF00FFu);
  EXPECT_EQ(OV_ARGB(0x1AB, 0x12, 0x34, 0x56), 0xAB123456u);
  EXPECT_EQ(OV_ARGB(-1, -1, -1, -1), 0xFFFFFFFFu);
  const uint32_t c = 0x89ABCDEFu;
  EXPECT_EQ(OV_RGBA(c), 0x89);
  EXPECT_EQ(OV_RGBR(c), 0xAB);
  EXPECT_EQ(OV_RGBG(c), 0xCD);
  EXPECT_EQ(OV_RGBB(c), 0xEF);
  EXPECT_EQ(OV_ARGB(OV_RGBA(c), OV_RGBR(c), OV_RGBG(c), OV_RGBB(c)), c);
}

TEST(ColourPack, AlphaIntensityWeighsTheChannels) {
  struct Case {
    int32_t r, g, b;
    uint32_t alpha;
  };
  // alpha = min(255, (225 r + 723 g + 76 b) >> 10)
  const Case cases[] = {{255, 255, 255, 255}, {255, 0, 0, 56}, {0, 0, 255, 18},
                        {0, 255, 0, 180},     {0, 0, 0, 0},    {256 + 255, 0, 0, 56}};
  for (const Case& c : cases) {
    // The weights add up to 1024, so white comes out at exactly 255. Red 511 must give the alpha
    // of red 255, (225 * 255) >> 10 = 56, which shows the channel is cut to a byte before it is
    // weighted; unmasked it would give 112.
    const uint32_t w = OV_RGB_With_AlphaIntensity(c.r, c.g, c.b);
    EXPECT_EQ(w >> 24, c.alpha) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(w & 0xFFFFFF, OV_RGB(c.r, c.g, c.b));
  }
}

TEST(Colour16, ExamplesAndBothAliases) {
  EXPECT_EQ(RGBto565(0xFFFFFF), 0xFFFF);
  EXPECT_EQ(RGBto555(0xFFFFFF), 0x7FFF);
  // Widening shifts the fields up and leaves the low bits 0, so full red is 31 << 3 = 0xF8 and
  // full green 63 << 2 = 0xFC, not 0xFF.
  EXPECT_EQ(OV_RGB_565to888(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(OV_RGB_555to888(0x7FFF), 0xF8F8F8u);
  // Alpha is dropped; only the top bits of each channel survive.
  EXPECT_EQ(RGBto565(0xFF070307), 0);
  EXPECT_EQ(RGBto555(0xFF070707), 0);
  EXPECT_EQ(RGBto565(0x800000), 0x8000);
  // Green has six bits in 5-6-5, so its smallest surviving value is 4, while 5-5-5 below needs 8.
  // Both land on bit 5.
  EXPECT_EQ(RGBto565(0x000400), 0x0020);
  EXPECT_EQ(RGBto555(0x000800), 0x0020);
  EXPECT_EQ(RGBto555(0x800000), 0x4000);
  // Bits 16 and above of a 16-bit value are ignored.
  EXPECT_EQ(OV_RGB_565to888(0x12345), OV_RGB_565to888(0x2345));
  // The low 16 bits are 0x8000, so after the upper half is ignored just bit 15 is left and the
  // colour is black.
  EXPECT_EQ(OV_RGB_555to888(0x7FFF8000), 0u);  // bit 15 is not used either
  for (uint32_t c : {0x123456u, 0xFFABCDEFu, 0u}) {
    EXPECT_EQ(OV_RGB_888to565(c), RGBto565(c));
    EXPECT_EQ(OV_RGB_888to555(c), RGBto555(c));
  }
}

TEST(Colour16, EveryValueSurvivesTheRoundTrip) {
  for (int32_t v = 0; v < 0x10000; ++v) {
    const uint32_t c = OV_RGB_565to888(v);
    ASSERT_EQ(c & ~0xF8FCF8u, 0u) << v;  // low bits left 0
    ASSERT_EQ(RGBto565(c), v) << v;
    // Bit 15 is lost in the 5-5-5 conversion, so a value from 0x8000 up could not come back equal.
    if (v < 0x8000) {
      const uint32_t d = OV_RGB_555to888(v);
      ASSERT_EQ(d & ~0xF8F8F8u, 0u) << v;
      ASSERT_EQ(RGBto555(d), v) << v;
    }
  }
}

TEST(ColourFormat, PerFormatConversions) {
  const uint32_t c = 0xFF123456u;
  const uint32_t c565 = static_cast<uint32_t>(RGBto565(c)),
                 c555 = static_cast<uint32_t>(RGBto555(c));
  struct Case {
    int32_t format;
    uint32_t forFormat, truncated, forBuffer;
  };
  // Formats 0, 6 and -1 are outside 1 to 5 and must pass the colour through untouched, alpha
  // included. Format 4 is the odd one: RGBForFormat clears the top byte, while truncation and the
  // buffer conversion keep it.
  const Case cases[] = {
      {1, c565, c & 0xF8FCF8, c565},
      {2, c555, c & 0xF8F8F8, c555},
      {3, 0x123456, 0x123456, 0x123456},
      {4, 0x123456, c, c},  // the buffer conversion keeps alpha for 4
      {5, c, c, c},
      {0, c, c, c},
      {6, c, c, c},
      {-1, c, c, c},
  };
  // The destination is global state shared with other tests in the same process, so it is put back
  // after the loop.
  const ovr::RenderTarget saved = ovr::gState.dest;
  for (const Case& k : cases) {
    EXPECT_EQ(ovr::RGBForFormat(c, k.format), k.forFormat) << "format " << k.format;
    EXPECT_EQ(ovr::RGBTruncateForFormat(c, k.format), k.truncated) << "format " << k.format;
    // RGBForBuffer and RGBForDest take no format; they follow the one stored in the destination,
    // so it has to be set before they are called. The 12345 passed to RGBForBuffer has no effect
    // on the expected result.
    ovr::gState.dest.format = k.format;
    EXPECT_EQ(RGBForBuffer(c, 12345), k.forBuffer) << "format " << k.format;
    EXPECT_EQ(ovr::RGBForDest(c), k.forBuffer) << "format " << k.format;
  }
  ovr::gState.dest = saved;
  // Truncation agrees with a trip through the 16-bit value.
  EXPECT_EQ(ovr::RGBTruncateForFormat(c, 1), OV_RGB_565to888(RGBto565(c)));
  EXPECT_EQ(ovr::RGBTruncateForFormat(c, 2), OV_RGB_555to888(RGBto555(c)));
}

TEST(ColourMix, GreyKeepsWhiteAndWeighsTheChannels) {
  struct Case {
    uint32_t in, out;
  };
  // Pure red, green and blue give 71, 160 and 22, which add up to 253, yet white gives 255. The
  // weighted channels therefore have to be summed before the fraction is dropped. The input's
  // alpha does not reach the result.
  const Case cases[] = {{0xFFFFFF, 0xFFFFFF}, {0xFF0000, 0x474747}, {0x00FF00, 0xA0A0A0},
                        {0x0000FF, 0x161616}, {0xFF000000, 0},      {0x102030, 0x1C1C1C}};
  for (const Case& c : cases) EXPECT_EQ(OV_RGB_GREY(c.in), c.out) << std::hex << c.in;
}

TEST(ColourMix, FadeExamples) {
  struct Case {
    uint32_t in;
    float percent;
    uint32_t out;
  };
  // The percentage is truncated first, so 100.9 acts as 100 and 0.99 as 0. At 50 the factor is 127
  // and 0x80 becomes 128 * 127 >> 8 = 63; at 300 it is 767 and the channel clamps to 255. 1e9
  // gives the same result as 500, and NaN and negative values give black.
  const Case cases[] = {
      {0x808080, 100.0f, 0x7F7F7F},
      {0xFF808080, 100.9f, 0x7F7F7F},
      {0x123456, 0.0f, 0},
      {0x123456, -5.0f, 0},
      {0x123456, 0.99f, 0},
      {0x010101, 500.0f, 0x040404},
      {0x010101, 1e9f, 0x040404},
      {0x808080, 50.0f, 0x3F3F3F},
      {0x808080, 300.0f, 0xFFFFFF},
      {0x123456, std::numeric_limits<float>::quiet_NaN(), 0},
      {0x123456, -std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OV_RGB_FADE(c.in, c.percent), c.out) << c.percent;
}

TEST(ColourMix, FadeFactorIsCeil64POver25MinusOneForEveryPercent) {
  for (int p = 1; p <= 500; ++p) {
    // Adding 24 before the integer division by 25 rounds up. For 1 percent this is 88 / 25 - 1 =
    // 2, for 100 percent 6424 / 25 - 1 = 255.
    const uint32_t f = static_cast<uint32_t>((64 * p + 24) / 25 - 1);
    for (uint32_t c = 0; c < 256; c += 5) {
      const uint32_t want = std::min(255u, (c * f) >> 8);
      // The same value sits in green and blue, so a carry out of the blue product would show up in
      // green.
      ASSERT_EQ(OV_RGB_FADE(c << 8 | c, static_cast<float>(p)), want << 8 | want)
          << "percent " << p << " channel " << c;
    }
  }
  // 100 % lowers every non-zero channel by exactly one.
  for (uint32_t c = 1; c < 256; ++c) ASSERT_EQ(OV_RGB_FADE(c << 16, 100.0f), (c - 1) << 16);
}

TEST(ColourMix, ScaleShiftsArithmeticallyAndClamps) {
  struct Case {
    uint32_t in;
    int32_t scale;
    uint32_t out;
  };
  // A scale of 256 stands for 1. With -1 the shifted product is -1, which clamps to 0, and the
  // largest scale must saturate even though 128 * 2147483647 does not fit in 32 bits. In the last
  // case 2, 255 and 1 become 1, 254 and 0.
  const Case cases[] = {
      {0x808080, 512, 0xFFFFFF},      {0x808080, -1, 0},         {0xFF123456, 256, 0x123456},
      {0x808080, 128, 0x404040},      {0x010203, 0, 0},          {0x808080, 2147483647, 0xFFFFFF},
      {0xFFFFFF, -2147483647 - 1, 0}, {0x02FF01, 255, 0x01FE00},
  };
  for (const Case& c : cases) EXPECT_EQ(OV_RGB_SCALE(c.in, c.scale), c.out) << c.scale;
}

TEST(ColourMix, BlendVariableEndsAndFloorShift) {
  const uint32_t a = 0x7F223344, b = 0x80BBCCDD;
  struct Case {
    uint32_t c1, c2;
    int32_t level;
    uint32_t out;
  };
  // Levels at or below 0 and at or above 255 return one input whole, with its alpha; in between
  // the top byte is 0. The upper end needs its own path, since 255 * 255 >> 8 is 254 and would
  // miss the second colour. At 128 red goes from 0x22 to 34 + (153 * 128 >> 8) = 110, or 0x6E.
  const Case cases[] = {
      {a, b, 0, a},
      {a, b, -9, a},
      {a, b, 255, b},
      {a, b, 1000, b},
      {a, b, 128, 0x6E7F90},
      {0xFF, 0, 1, 0xFE},  // (0 - 255) * 1 >> 8 = -1: floors toward minus infinity
      {0, 0xFF, 1, 0},     // 255 * 1 >> 8 = 0
      {0x000000, 0xFFFFFF, 254, 0xFDFDFD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OV_RGB_ALPHA_BLEND_Variable(c.c1, c.c2, c.level), c.out) << c.level;
  }
}

TEST(ColourMix, BlendByPercentUsesTheLevelOfTheDoubleProduct) {
  const uint32_t a = 0xAA102030, b = 0xBBF0E0D0;
  struct Case {
    float percent;
    int32_t level;
  };
  // level = trunc(percent * 0.01 * 255)
  const Case cases[] = {
      {0.0f, 0},   {50.0f, 127},  {100.0f, 255}, {25.0f, 63},
      {-10.0f, 0}, {150.0f, 255}, {0.3f, 0},     {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    // The expected colour comes from the level form, so this checks just the mapping: 50 percent
    // is 127.5 and 25 percent 63.75, both truncated. NaN has to land on level 0.
    EXPECT_EQ(OV_RGB_ALPHA_BLEND(a, b, c.percent), OV_RGB_ALPHA_BLEND_Variable(a, b, c.level))
        << c.percent;
  }
  // The two alpha bytes differ, so equality here also shows that the ends are copied and not
  // mixed.
  EXPECT_EQ(OV_RGB_ALPHA_BLEND(a, b, 0.0f), a);
  EXPECT_EQ(OV_RGB_ALPHA_BLEND(a, b, 100.0f), b);
}

TEST(ColourMix, DepthCueOrdersTheRangeAndMapsToALevel) {
  const uint32_t a = 0x11000000, b = 0x22FFFFFF;
  struct Case {
    float depth, nearDepth, farDepth;
    uint32_t out;
  };
  // With near and far swapped the results stay the same, so the limits are ordered before the
  // depth is placed. 55 is halfway through 10..100 and gives level 128; 32.5 is a quarter of the
  // way and gives 64. The empty range has to be caught before dividing by its zero length.
  const Case cases[] = {
      {5, 10, 100, a},
      {101, 10, 100, b},
      {5, 100, 10, a},  // reversed range
      {101, 100, 10, b},
      {100, 100, 10, b},
      {10, 100, 10, a},  // ends
      {55, 100, 10, OV_RGB_ALPHA_BLEND_Variable(a, b, 128)},
      {32.5f, 10, 100, OV_RGB_ALPHA_BLEND_Variable(a, b, 64)},
      {7, 7, 7, a},  // an empty range holds only colour1
      {std::numeric_limits<float>::quiet_NaN(), 10, 100, a},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OV_RGB_DEPTH_CUE(a, b, c.depth, c.nearDepth, c.farDepth), c.out)
        << c.depth << " in " << c.nearDepth << ".." << c.farDepth;
  }
}

TEST(ColourMix, ChannelOperations) {
  using Fn = uint32_t (*)(uint32_t, uint32_t);
  struct Case {
    Fn fn;
    const char* name;
    uint32_t c1, c2, out;
  };
  // Add, subtract, multiply and the half mix return a top byte of 0, while and, or and xor work on
  // all 32 bits. The half mix halves before it adds, so 0xFF with itself gives 127 + 127 = 0xFE.
  const Case cases[] = {
      {OV_RGB_ALPHA_ADD, "add", 0x80FF10, 0x90FF20, 0xFFFF30},
      {OV_RGB_ALPHA_ADD, "add", 0xFF010203, 0xFF000000, 0x010203},
      {OV_RGB_ALPHA_SUB, "sub", 0x102030, 0x203010, 0x000020},
      {OV_RGB_ALPHA_SUB, "sub", 0xFFFFFFFF, 0x00010101, 0xFEFEFE},
      {OV_RGB_ALPHA_MULT, "mult", 0xFFFFFF, 0x808080, 0x808080},
      {OV_RGB_ALPHA_MULT, "mult", 0x808080, 0xFFFFFF, 0x808080},
      {OV_RGB_ALPHA_MULT, "mult", 0xFF, 0, 0},
      {OV_RGB_ALPHA_MULT, "mult", 0x010101, 0x808080, 0},
      {OV_RGB_ALPHA_50, "50", 0xFF, 0xFF, 0xFE},
      {OV_RGB_ALPHA_50, "50", 0xFF102030, 0xFF204060, 0x183048},
      {OV_RGB_ALPHA_AND, "and", 0xF0F0F0F0, 0xFF00FF00, 0xF000F000},
      {OV_RGB_ALPHA_OR, "or", 0xF0000000, 0x0000000F, 0xF000000F},
      {OV_RGB_ALPHA_XOR, "xor", 0xFFFF0000, 0xF0F0F0F0, 0x0F0FF0F0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fn(c.c1, c.c2), c.out) << c.name << " " << std::hex << c.c1 << " " << c.c2;
  }
}

TEST(ColourMix, ChannelOperationsAgreeWithPerChannelFormulas) {
  // Every channel pair on the blue channel, with junk in the other bytes.
  for (uint32_t x = 0; x < 256; ++x) {
    for (uint32_t y = 0; y < 256; ++y) {
      // The differing top bytes must have no influence: the results below are compared with bare
      // blue values, so anything left in bits 24 to 31 fails.
      const uint32_t c1 = 0xA5000000u | x, c2 = 0x5A000000u | y;
      ASSERT_EQ(OV_RGB_ALPHA_ADD(c1, c2), std::min(255u, x + y));
      ASSERT_EQ(OV_RGB_ALPHA_SUB(c1, c2), x > y ? x - y : 0);
      // The + 1 makes 255 leave x unchanged, and it makes the operands not interchangeable: 1 by
      // 254 gives 255 / 256 = 0, but 254 by 1 gives 508 / 256 = 1.
      ASSERT_EQ(OV_RGB_ALPHA_MULT(c1, c2), x * (y + 1) / 256);
      ASSERT_EQ(OV_RGB_ALPHA_50(c1, c2), x / 2 + y / 2);
    }
  }
  // And the channels do not leak into each other.
  EXPECT_EQ(OV_RGB_ALPHA_ADD(0x00FFFF, 0x000101), 0x00FFFFu);
  // Blue would go below zero here; it has to stop at 0 without borrowing from red.
  EXPECT_EQ(OV_RGB_ALPHA_SUB(0x010000, 0x000001), 0x010000u);
}

TEST(InkAlpha, ClampsAndStoresInTheRenderState) {
  const int32_t saved = ovr::gState.inkAlpha;
  struct Case {
    int32_t in, stored;
  };
  const Case cases[] = {{300, 255}, {-4, 0}, {0, 0}, {255, 255}, {128, 128}, {1, 1}};
  for (const Case& c : cases) {
    // The setter returns the value it stored after clamping, not the previous one or the raw
    // argument.
    EXPECT_EQ(RAST_SetInkAlpha(c.in), c.stored);
    EXPECT_EQ(RAST_GetInkAlpha(), c.stored);
    EXPECT_EQ(ovr::gState.inkAlpha, c.stored);
  }
  ovr::gState.inkAlpha = saved;
}

TEST(RandomColour, ThreeDrawsRedFirst) {
  const ovr::RandomState saved = ovr::gRandom;
  // Starting from a default state here and again before OV_RNDRGB makes both sides draw the same
  // sequence.
  ovr::gRandom = ovr::RandomState{};
  // The three draws are separate statements because C++ does not fix the order in which the
  // operands of one | expression are evaluated.
  const uint32_t r = static_cast<uint32_t>(OV_Rnd(255.0f));
  const uint32_t g = static_cast<uint32_t>(OV_Rnd(255.0f));
  const uint32_t b = static_cast<uint32_t>(OV_Rnd(255.0f));
  ovr::gRandom = ovr::RandomState{};
  EXPECT_EQ(OV_RNDRGB(), (r << 16) | (g << 8) | b);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(OV_RNDRGB() >> 24, 0u);
  ovr::gRandom = saved;
}

}  // namespace
