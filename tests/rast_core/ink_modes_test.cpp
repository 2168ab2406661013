// Ink-mode formulas per format, the mode-16 paths, and what draws nothing.
// Each case fills the middle pixel of a three-pixel row, so writes past the
// pixel show up in its neighbours.
#include <gtest/gtest.h>

#include "orvane/ov_rast.h"
#include "ink_modes.h"
#include "rast/core/span_fill.h"
#include "span_test_target.h"

namespace {

using namespace ovr;
using span_test::Span;
using span_test::Target;

// Destination, value and results are pixels as stored in the case's format. The mode 16 rows use
// alpha 128, the rows for other modes 255.
struct InkCase {
  int32_t format, mode;
  uint32_t dest, value;
  int32_t alpha;
  uint32_t expectOff;  // MMX switch off (and RAST_DrawPixel)
  uint32_t expectOn;   // MMX switch on
};

// Results worked by hand from the per-field formulas.
const InkCase kInkCases[] = {
    // 5-6-5: fields (r, g, b) of 31, 63, 31.
    {1, 1, 0x0000, 0x1234, 255, 0x1234, 0x1234},
    {1, 2, 0xFFFF, 0x0001, 255, 0x0001, 0x0001},
    {1, 16, 0x0000, 0xFFFF, 128, 0x7BEF, 0x7BEF},  // 15, 31, 15
    {1, 32, 0xFFFF, 0x0000, 255, 0x7BEF, 0x7BEF},
    {1, 32, 0x0821, 0x0821, 255, 0x0000, 0x0000},  // (1 / 2) + (1 / 2) = 0 per field
    {1, 64, 0x8410, 0x8410, 255, 0xFFFF, 0xFFFF},  // 16 + 16, 32 + 32 clamp at 31, 63
    {1, 64, 0x0821, 0x1082, 255, 0x18A3, 0x18A3},  // (1,1,1) + (2,4,2)
    {1, 64, 0x1234, 0x0000, 255, 0x1234, 0x1234},
    {1, 128, 0x18A3, 0x1082, 255, 0x0821, 0x0821},
    {1, 128, 0x0821, 0x1082, 255, 0x0000, 0x0000},
    {1, 4096, 0x0821, 0x1082, 255, 0x0861, 0x0861},  // (1, 3, 1)
    {1, 4096, 0xFFFF, 0x0000, 255, 0x0000, 0x0000},
    {1, 2048, 0xFFFF, 0xFFFF, 255, 0xF7DE, 0xF7DE},  // 31 * 31 >> 5, 63 * 63 >> 6
    {1, 256, 0xF0F0, 0x0FF0, 255, 0x00F0, 0x00F0},
    {1, 512, 0xF0F0, 0x0FF0, 255, 0xFFF0, 0xFFF0},
    {1, 1024, 0xF0F0, 0x0FF0, 255, 0xFF00, 0xFF00},
    // 5-5-5: bit 15 is rebuilt as 0 by the field inks, kept by the bitwise ones.
    {2, 16, 0x0000, 0x7FFF, 128, 0x3DEF, 0x3DEF},
    {2, 32, 0xFFFF, 0x0000, 255, 0x3DEF, 0x3DEF},
    {2, 64, 0x0421, 0x0842, 255, 0x0C63, 0x0C63},
    {2, 64, 0x7FFF, 0x0421, 255, 0x7FFF, 0x7FFF},
    {2, 128, 0x0C63, 0x0842, 255, 0x0421, 0x0421},
    {2, 4096, 0x0421, 0x0C63, 255, 0x0842, 0x0842},
    {2, 2048, 0x7FFF, 0x7FFF, 255, 0x7BDE, 0x7BDE},  // 31 * 31 >> 5 = 30
    {2, 1024, 0xFFFF, 0x7FFF, 255, 0x8000, 0x8000},
    // 24-bit, as 0xRRGGBB of the bytes red, green, blue.
    {3, 1, 0x000000, 0x123456, 255, 0x123456, 0x123456},
    {3, 16, 0x000000, 0xFF8040, 128, 0x7F4020, 0x7F4020},
    {3, 16, 0xFFFFFF, 0x000000, 128, 0x7F7F7F, 0x7F7F7F},  // 255 + floor(-127.5)
    {3, 32, 0xFFFFFF, 0xFFFFFF, 255, 0xFFFFFF, 0xFFFFFF},  // (d + c) >> 1
    {3, 32, 0x0103FF, 0x010100, 255, 0x01027F, 0x01027F},
    {3, 64, 0xF01000, 0x20F001, 255, 0xFFFF01, 0xFFFF01},
    {3, 128, 0x102030, 0x203010, 255, 0x000020, 0x000020},
    {3, 4096, 0x102030, 0x203010, 255, 0x101000, 0x101000},
    {3, 2048, 0xFF8010, 0x808080, 255, 0x7F4008, 0x7F4008},
    {3, 256, 0x123456, 0xF0F0F0, 255, 0x103050, 0x103050},
    {3, 512, 0x123456, 0x0F0F0F, 255, 0x1F3F5F, 0x1F3F5F},
    {3, 1024, 0x123456, 0xFFFFFF, 255, 0xEDCBA9, 0xEDCBA9},
    // 32-bit: the top byte follows the MMX switch in modes 64, 128, 2048, 4096.
    {4, 1, 0x00000000, 0xAB123456, 255, 0xAB123456, 0xAB123456},
    {4, 16, 0xFF000000, 0x00FF8040, 128, 0x007F4020, 0x007F4020},
    {4, 32, 0xFFFFFFFF, 0xFFFFFFFF, 255, 0x00FEFEFE, 0x00FEFEFE},
    {4, 64, 0x80102030, 0x90F01020, 255, 0x00FF3050, 0xFFFF3050},
    {4, 64, 0x80102030, 0x00000000, 255, 0x00102030, 0x80102030},
    {4, 128, 0x80102030, 0x30201010, 255, 0x00001020, 0x50001020},
    {4, 2048, 0x80FF8010, 0x80808080, 255, 0x007F4008, 0x407F4008},
    {4, 4096, 0x10102030, 0x40203010, 255, 0x00101000, 0x30101000},
    {4, 4096, 0x12345678, 0x00000000, 255, 0x00000000, 0x00000000},
    {4, 256, 0xF0F0F0F0, 0x0FF00FF0, 255, 0x00F000F0, 0x00F000F0},
    {4, 512, 0xF0F0F0F0, 0x0FF00FF0, 255, 0xFFF0FFF0, 0xFFF0FFF0},
    {4, 1024, 0xF0F0F0F0, 0x0FF00FF0, 255, 0xFF00FF00, 0xFF00FF00},
};

constexpr uint32_t kNeighbour = 0xA5A5A5A5;

// The pixel bits a format really stores: 0xFFFF for two bytes, 0xFFFFFF for three. Four bytes are
// handled apart because shifting a 32-bit one by 32 is undefined.
uint32_t FormatMask(int32_t format) {
  const int bpp = BytesPerPixel(format);
  return bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
}

// Draws one case with `draw` into the middle of three pixels and returns it.
template <class Draw>
uint32_t DrawCase(int32_t format, const InkCase& c, Draw draw) {
  // The draw functions take no target argument, so the target has to be set up before the callback
  // runs.
  Target t(format, 3, 1, 1);
  // Cut to the format's width, because Get returns no more bits than a pixel holds and the
  // comparison below would fail otherwise.
  const uint32_t n = kNeighbour & FormatMask(format);
  t.Set(0, 0, n);
  t.Set(1, 0, c.dest);
  t.Set(2, 0, n);
  // Alpha is set here for the callback. The MMX switch and the wide setting are left to the
  // callback, which must set them before it draws.
  gState.inkAlpha = c.alpha;
  draw();
  EXPECT_EQ(t.Get(0, 0), n);
  EXPECT_EQ(t.Get(2, 0), n);
  return t.Get(1, 0);
}

TEST(InkModes, FormulasPerFormatForEveryFiller) {
  for (const InkCase& c : kInkCases) {
    // Format 5 is drawn exactly like format 4.
    const int32_t formats[2] = {c.format, kFormatA888};
    // Rows for format 4 run twice, the second time on a format 5 target with the same expected
    // values; rows for the other formats run once.
    for (int fi = 0; fi < (c.format == kFormatX888 ? 2 : 1); ++fi) {
      const int32_t format = formats[fi];
      SCOPED_TRACE(testing::Message() << "format " << format << " mode " << c.mode << " dest 0x"
                                      << std::hex << c.dest << " value 0x" << c.value);
      // The right end is exclusive, so this is the single pixel at column 1.
      const SpanRecord span = Span(0, 1, 2);
      for (bool wide : {false, true})
        for (int32_t mmx : {0, 1}) {
          const uint32_t got = DrawCase(format, c, [&] {
            gState.mmx = mmx;
            span_test::SetWide(wide);
            FillSpans(&span, 1, c.value, c.mode);
          });
          // The wide setting must not change the result, but the MMX switch may: adding 0x80 and
          // 0x90 in the top byte in mode 64 gives 0 with the switch off and a saturated 0xFF with
          // it on.
          EXPECT_EQ(got, mmx ? c.expectOn : c.expectOff)
              << "FillSpans wide " << wide << " mmx " << mmx;
        }
      for (int32_t mmx : {0, 1}) {
        const uint32_t got = DrawCase(format, c, [&] {
          gState.mmx = mmx;
          RAST_DrawPixel(1, 0, static_cast<int32_t>(c.value), c.mode);
        });
        // A single pixel ignores the MMX switch, so the switch-off result is expected for both
        // settings.
        EXPECT_EQ(got, c.expectOff) << "RAST_DrawPixel mmx " << mmx;
      }
    }
  }
}

// A long run through the wide path: every pixel gets the formula, the pixel
// after the run is untouched.
TEST(InkModes, LongRunsGiveTheFormulaAtEveryPixel) {
  for (const InkCase& c : kInkCases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << c.mode);
    // Unlike in DrawCase, the whole row starts as the destination value, so each pixel of the run
    // has the same expected result.
    Target t(c.format, 200, 1, 3);
    for (int32_t x = 0; x < 200; ++x) t.Set(x, 0, c.dest);
    gState.inkAlpha = c.alpha;
    // The switch is on, which is why the run is compared with expectOn.
    gState.mmx = 1;
    span_test::SetWide(true);
    // The run starts at an odd column and is 196 - 3 = 193 pixels long. That is one more than a
    // multiple of 64, so code working in blocks of 2, 4, 8 or 16 pixels has one left over at the
    // end.
    const SpanRecord span = Span(0, 3, 196);
    FillSpans(&span, 1, c.value, c.mode);
    int wrong = 0;
    // Mismatches are counted so that a broken formula gives one failure, not up to 193.
    for (int32_t x = 3; x < 196; ++x) wrong += t.Get(x, 0) != c.expectOn;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(t.Get(2, 0), c.dest);
    EXPECT_EQ(t.Get(196, 0), c.dest);
  }
}

// Mode 16 per call: what a span fill does at each alpha, against a single
// pixel, which blends at every alpha from 1 to 254.
enum class Path { kNothing, kBlend, kCopy };

// Expected blend of dest 0 towards the value: floor(c * alpha / 256) per field.
uint32_t BlendFromBlack(int32_t format, uint32_t value, uint32_t alpha) {
  // Where a colour field starts and how many bits it has.
  struct F {
    int shift, bits;
  };
  const F f565[] = {{11, 5}, {5, 6}, {0, 5}}, f555[] = {{10, 5}, {5, 5}, {0, 5}},
          f888[] = {{16, 8}, {8, 8}, {0, 8}};
  // Formats 3, 4 and 5 share the 8-bit fields. The top byte is in none of them, so an expected
  // blend has 0 there.
  const F* fields = format == 1 ? f565 : format == 2 ? f555 : f888;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t max = (1u << fields[i].bits) - 1;
    // The shift drops the fraction: 31 at alpha 128 gives 3968 >> 8 = 15. The field is masked out
    // first so that its neighbours do not enter the product.
    out |= ((((value >> fields[i].shift) & max) * alpha) >> 8) << fields[i].shift;
  }
  return out;
}

TEST(InkModes, AlphaThresholdsOnSixteenAndThirtyTwoBitTargets) {
  struct Row {
    int32_t alpha;
    Path sixteen, others;
  };
  // The alphas sit on both sides of each change. On two-byte pixels a span draws nothing at 16 but
  // blends at 17, and blends at 239 but copies at 240. On wider pixels it blends from 1 to 254.
  const Row rows[] = {
      {0, Path::kNothing, Path::kNothing}, {1, Path::kNothing, Path::kBlend},
      {10, Path::kNothing, Path::kBlend},  {16, Path::kNothing, Path::kBlend},
      {17, Path::kBlend, Path::kBlend},    {128, Path::kBlend, Path::kBlend},
      {239, Path::kBlend, Path::kBlend},   {240, Path::kCopy, Path::kBlend},
      {250, Path::kCopy, Path::kBlend},    {254, Path::kCopy, Path::kBlend},
      {255, Path::kCopy, Path::kCopy},
  };
  for (int32_t format = 1; format <= 5; ++format) {
    // White in each format. For 32-bit pixels the top byte is 0xC0, which tells a copy from a
    // blend: alpha 255 must leave 0xC0FFFFFF, alpha 254 gives 0x00FDFDFD.
    const uint32_t value = format == 1   ? 0xFFFF
                           : format == 2 ? 0x7FFF
                                         : 0xC0FFFFFF & FormatMask(format);
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "format " << format << " alpha " << r.alpha);
      const Path path = BytesPerPixel(format) == 2 ? r.sixteen : r.others;
      const uint32_t blend = BlendFromBlack(format, value, static_cast<uint32_t>(r.alpha));
      const uint32_t expect = path == Path::kNothing ? 0 : path == Path::kCopy ? value : blend;
      const SpanRecord span = Span(0, 1, 2);
      for (bool wide : {false, true}) {
        // DrawCase reads just the destination and the alpha from the case, so the two expected
        // fields can stay 0.
        const InkCase c{format, 16, 0, value, r.alpha, 0, 0};
        EXPECT_EQ(DrawCase(format, c,
                           [&] {
                             span_test::SetWide(wide);
                             FillSpans(&span, 1, value, 16);
                           }),
                  expect)
            << "wide " << wide;
      }
      // A single pixel blends wherever 0 < alpha < 255.
      const InkCase c{format, 16, 0, value, r.alpha, 0, 0};
      // The 16-bit thresholds do not apply to single pixels: at alpha 10 a 5-6-5 span leaves
      // black, while DrawPixel writes 0x0841.
      const uint32_t pixelExpect = r.alpha == 0 ? 0 : r.alpha == 255 ? value : blend;
      EXPECT_EQ(DrawCase(format, c, [&] { DrawPixel(1, 0, value, 16); }), pixelExpect);
    }
  }
}

TEST(InkModes, SpotChecksOfSingleAlphaPixels) {
  // alpha 10 and 250 on 5-6-5 black towards white
  const InkCase c10{1, 16, 0, 0xFFFF, 10, 0, 0}, c250{1, 16, 0, 0xFFFF, 250, 0, 0};
  EXPECT_EQ(DrawCase(1, c10, [] { DrawPixel(1, 0, 0xFFFF, 16); }), 0x0841u);   // 1, 2, 1
  EXPECT_EQ(DrawCase(1, c250, [] { DrawPixel(1, 0, 0xFFFF, 16); }), 0xF7BEu);  // 30, 61, 30
}

TEST(InkModes, NothingIsDrawnForBadModesFormatsCountsAndEmptySpans) {
  const std::vector<int32_t> modes = ov_test::InkModes();
  // 3, 17 and 48 are sums of valid modes (1 + 2, 1 + 16, 16 + 32): a mode is one exact value and
  // not a set of flags. 8192 is the next power of two after the mode 4096.
  const int32_t badModes[] = {0, -1, 3, 4, 15, 17, 48, 8192, 0x7FFFFFFF};
  auto unchanged = [](Target& t, std::vector<uint8_t>& before) { return t.Bytes() == before; };
  for (int32_t format = 1; format <= 5; ++format) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    Target t(format, 16, 2);
    // The whole buffer is copied, so a stray write anywhere in it is noticed and not just one near
    // the spans.
    std::vector<uint8_t> before = t.Bytes();
    // Two spans with equal ends and two whose right end lies before the left, one of them
    // negative. A width taken as unsigned would turn the last two into huge runs.
    const SpanRecord empty[] = {Span(0, 5, 5), Span(1, 4, 4), Span(0, 9, 3), Span(1, 0, -2)};
    for (int32_t mode : modes) {
      for (bool wide : {false, true}) {
        span_test::SetWide(wide);
        FillSpans(empty, 4, 0x12345678, mode);
        FillGouraudSpans(empty, 4, 0, mode);
        // Counts of zero and below must return without reading a span.
        FillSpans(empty, 0, 0x12345678, mode);
        FillSpans(empty, -3, 0x12345678, mode);
        EXPECT_TRUE(unchanged(t, before)) << "mode " << mode;
      }
    }
    // This span covers a full row, so if nothing changes below it is the mode that stopped the
    // drawing and not the span.
    const SpanRecord full = Span(0, 0, 16, 0x00FF00, 0xFF0000);
    for (int32_t mode : badModes) {
      FillSpans(&full, 1, 0x12345678, mode);
      FillGouraudSpans(&full, 1, 0, mode);
      DrawPixel(3, 0, 0x12345678, mode);
      EXPECT_TRUE(unchanged(t, before)) << "mode " << mode;
    }
    // The Gouraud filler draws only in copy, half, add, subtract, multiply
    // and reverse subtract.
    for (int32_t mode : {16, 256, 512, 1024}) {
      // These four modes draw in the flat filler, so the Gouraud filler has to turn them down
      // itself.
      FillGouraudSpans(&full, 1, 0, mode);
      EXPECT_TRUE(unchanged(t, before)) << "gouraud mode " << mode;
    }
  }
  for (int32_t format : {0, 6, -1, 99}) {
    Target t(format, 16, 1);
    std::vector<uint8_t> before = t.Bytes();
    const SpanRecord full = Span(0, 0, 16, 0x00FF00, 0xFF0000);
    for (int32_t mode : modes) {
      // Span and modes are valid here, which leaves the format as the one reason to draw nothing.
      FillSpans(&full, 1, 0x12345678, mode);
      FillGouraudSpans(&full, 1, 0, mode);
      DrawPixel(0, 0, 0x12345678, mode);
      RAST_DrawPixel(1, 0, 0x12345678, mode);
    }
    // Checked once after all modes, so a failure names the format but not the mode.
    EXPECT_TRUE(unchanged(t, before)) << "format " << format;
  }
}

TEST(InkModes, SpansFillOnlyTheirRowsAndColumns) {
  for (int32_t format = 1; format <= 5; ++format) {
    Target t(format, 9, 3, 1);
    // Row 1 has no span and must stay as it was. The second span ends at 9, the width of the
    // target, and so includes the last column.
    const SpanRecord spans[] = {Span(0, 1, 4), Span(2, 5, 9)};
    // 0x7777 fits in 15 bits, so a mode 1 copy stores the same number in all five formats.
    FillSpans(spans, 2, 0x7777, 1);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 9; ++x) {
        // Column 4 is already outside the first span. The second needs no upper limit, because x
        // stops at 8.
        const bool in = (y == 0 && x >= 1 && x < 4) || (y == 2 && x >= 5);
        // Pixels outside the spans must still hold the 0xEE bytes the target starts with, cut to
        // the width of the format.
        EXPECT_EQ(t.Get(x, y), in ? 0x7777u : (0xEEEEEEEEu & FormatMask(format)))
            << "format " << format << " at " << x << "," << y;
      }
  }
}

}  // namespace
