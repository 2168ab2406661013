// Strips and lines: the strip's ink table, the solid and ink-mode lines and
// the 32-bit line, checked against walks written out from their rules.
#include <algorithm>
#include <climits>
#include <set>

#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

using Point = std::pair<int, int>;

// The fixed-point walk of a line that is not horizontal: ends ordered left
// to right, major axis, `frac` fraction bits, half-pixel start.
std::vector<Point> RefWalk(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int frac) {
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const int64_t one = int64_t{1} << frac;
  std::vector<Point> out;
  const int64_t dx = x2 - x1, dy = y2 - y1, ady = dy < 0 ? -dy : dy;
  if (ady < dx) {
    const int64_t step = dy * one / dx;
    for (int64_t i = 0; i <= dx; ++i)
      out.push_back({int(x1 + i), int((y1 * one + one / 2 + i * step) >> frac)});
  } else {
    const int64_t step = dx * one / ady;
    for (int64_t i = 0; i <= ady; ++i)
      out.push_back({int((x1 * one + one / 2 + i * step) >> frac), int(y1 + (dy < 0 ? -i : i))});
  }
  return out;
}

std::vector<Point> RefLine(int x1, int y1, int x2, int y2, int frac) {
  if (y1 == y2) {
    std::vector<Point> out;
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.push_back({x, y1});
    return out;
  }
  return RefWalk(x1, y1, x2, y2, frac);
}

std::set<Point> Keys(const std::map<Point, uint32_t>& m) {
  std::set<Point> out;
  for (const auto& [p, v] : m) out.insert(p);
  return out;
}

using Lines = PrimsTest;

TEST_F(Lines, SolidLinesFollowTheSixteenBitWalk) {
  std::mt19937 rng(1);
  for (int format : kFormats)
    for (int n = 0; n < 60; ++n) {
      Canvas canvas(format, 40, 30);
      const int x1 = int(rng() % 40), y1 = int(rng() % 30), x2 = int(rng() % 40),
                y2 = int(rng() % 30);
      const uint32_t colour = 0xFF000000u | (rng() & 0xFFFFFF) | 0x080808;
      RAST_WriteLine(x1, y1, x2, y2, colour, 1);
      const auto got = canvas.Changed();
      const auto ref = RefLine(x1, y1, x2, y2, 16);
      EXPECT_EQ(Keys(got), std::set<Point>(ref.begin(), ref.end()))
          << "format " << format << " line " << x1 << "," << y1 << " " << x2 << "," << y2;
      for (const auto& [p, v] : got) EXPECT_EQ(v, ValueOf(colour, format));
      // Either direction draws the same pixels.
      Canvas back(format, 40, 30);
      RAST_WriteLine(x2, y2, x1, y1, colour, 1);
      EXPECT_EQ(back.Changed(), got);
      EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST_F(Lines, HalfPixelStartAndModesBelowSixteen) {
  Canvas canvas(4, 16, 8);
  RAST_WriteLine(0, 0, 10, 5, 0xFFFFFF, 1);
  const int ys[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(canvas.Raw(x, ys[x]), 0xFFFFFFu) << x;
  EXPECT_EQ(canvas.Changed().size(), 11u);
  struct Case {
    int y2, mode;
    size_t pixels;
  };
  // A horizontal line draws only in modes 1 and 2; any other line below 16 is solid.
  const Case cases[] = {{0, 1, 11}, {0, 2, 11}, {0, 0, 0},  {0, 3, 0},
                        {0, 15, 0}, {1, 0, 11}, {1, 7, 11}, {1, 15, 11}};
  for (const Case& c : cases) {
    canvas.Clear();
    RAST_WriteLine(0, 0, 10, c.y2, 0xFFFFFF, c.mode);
    EXPECT_EQ(canvas.Changed().size(), c.pixels) << "mode " << c.mode << " y2 " << c.y2;
  }
}

// Ink-mode lines are drawn point by point along the 14-bit walk, exactly as
// RAST_DrawPixel writes each point; horizontal ones go to the strip.
TEST_F(Lines, InkLinesMatchDrawPixelAlongTheFourteenBitWalk) {
  std::mt19937 rng(2);
  const int modes[] = {16, 32, 64, 128, 256, 1024, 2048, 4096};
  RAST_SetInkAlpha(100);
  for (int format : kFormats)
    for (int mode : modes)
      for (int n = 0; n < 8; ++n) {
        Canvas a(format, 48, 48), b(format, 48, 48);
        a.FillRandom(rng);
        std::memcpy(b.pixels(), a.pixels(), size_t(a.pitch()) * 48);
        int x1 = int(rng() % 48), y1 = int(rng() % 48), x2 = int(rng() % 48), y2 = int(rng() % 48);
        if (y1 == y2) y2 = (y2 + 1) % 48;
        const uint32_t colour = static_cast<uint32_t>(rng());
        a.Bind();
        RAST_WriteLine(x1, y1, x2, y2, colour, mode | 3);  // the low bits are dropped
        b.Bind();
        const int32_t value = static_cast<int32_t>(ValueOf(colour, format));
        for (const Point& p : RefWalk(x1, y1, x2, y2, 14))
          RAST_DrawPixel(p.first, p.second, value, mode);
        ASSERT_EQ(a.Memory(), b.Memory()) << "format " << format << " mode " << mode << " line "
                                          << x1 << "," << y1 << " " << x2 << "," << y2;
      }
}

// The word form of the mode-16 line (all fields blended in one 64-bit word)
// against the plain one (field by field), on random pixels: every format, the
// ends of the blending alphas and random ones between. A failing case prints
// its seed.
TEST_F(Lines, WordAlphaLinesMatchThePlainForm) {
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    std::mt19937 rng(seed);
    const int format = kFormats[rng() % std::size(kFormats)];
    const int edgeAlphas[] = {1, 2, 127, 128, 129, 253, 254};
    const int alpha = seed % 3 ? int(1 + rng() % 254) : edgeAlphas[rng() % std::size(edgeAlphas)];
    RAST_SetInkAlpha(alpha);
    Canvas word(format, 64, 40), plain(format, 64, 40);
    word.FillRandom(rng);
    std::memcpy(plain.pixels(), word.pixels(), size_t(word.pitch()) * 40);
    const auto before = word.Memory();
    const uint32_t lineSeed = uint32_t(rng());
    for (bool w : {true, false}) {
      Canvas& canvas = w ? word : plain;
      canvas.Bind();
      const ov_test::CpuScope level(ovr::Cpu(), ov_test::LevelMask(w));
      std::mt19937 lines(lineSeed);
      for (int k = 0; k < 4; ++k) {
        const int x1 = int(lines() % 64), y1 = int(lines() % 40), x2 = int(lines() % 64),
                  y2 = int(lines() % 40);
        RAST_WriteLine(x1, y1, x2, y1 == y2 ? (y2 + 1) % 40 : y2, static_cast<uint32_t>(lines()),
                       16);
      }
    }
    ASSERT_EQ(word.Memory(), plain.Memory())
        << "seed " << seed << " format " << format << " alpha " << alpha;
    ASSERT_NE(word.Memory(), before) << "seed " << seed;
  }
}

TEST_F(Lines, FourteenAndSixteenBitWalksDiffer) {
  // The ink line's 14-bit walk and the solid line's 16-bit walk disagree on
  // some longer lines; each must follow its own rule.
  int differing = 0;
  for (int y2 = 1; y2 < 100; ++y2) {
    const auto s = RefWalk(0, 0, 101, y2, 16), i = RefWalk(0, 0, 101, y2, 14);
    if (s == i) continue;
    ++differing;
    Canvas solid(4, 102, 100), ink(4, 102, 100);
    solid.Bind();
    RAST_WriteLine(0, 0, 101, y2, 1, 1);
    ink.Bind();
    RAST_WriteLine(0, 0, 101, y2, 1, 64);
    EXPECT_EQ(Keys(solid.Changed()), std::set<Point>(s.begin(), s.end())) << y2;
    EXPECT_EQ(Keys(ink.Changed()), std::set<Point>(i.begin(), i.end())) << y2;
  }
  EXPECT_GT(differing, 0);
}

TEST_F(Lines, CoordinatesBeyondSixteenBitsDoNotWrap) {
  // y * 65536 exceeds 32 bits from y = 32768 on.
  struct Case {
    int w, h, x1, y1, x2, y2, mode;
  };
  const Case cases[] = {
      {4, 40010, 0, 40000, 3, 40002, 1},   // x-major, far down
      {40010, 4, 40000, 0, 40002, 3, 1},   // y-major, far right
      {4, 40010, 0, 40000, 3, 40002, 64},  // the ink line's 14-bit accumulators
      {40010, 4, 40000, 0, 40002, 3, 64},
  };
  for (const Case& c : cases) {
    Canvas canvas(4, c.w, c.h);
    RAST_WriteLine(c.x1, c.y1, c.x2, c.y2, 7, c.mode);
    const auto ref = RefWalk(c.x1, c.y1, c.x2, c.y2, c.mode == 1 ? 16 : 14);
    for (const Point& p : ref)
      EXPECT_EQ(canvas.Raw(p.first, p.second), 7u) << p.first << "," << p.second;
    EXPECT_TRUE(canvas.GuardsIntact());
  }
}

TEST_F(Lines, ThirtyTwoBitLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{2, 3, 2, 3}, {1, 4, 9, 4}, {9, 4, 1, 4}, {5, 1, 5, 9}, {0, 0, 9, 4},
                        {9, 4, 0, 0}, {1, 9, 4, 0}, {3, 2, 7, 6}, {8, 1, 0, 3}};
  for (int format : {4, 5})
    for (const Case& c : cases) {
      Canvas canvas(format, 12, 12);
      RAST_WriteLine_32Bit(c.x1, c.y1, c.x2, c.y2, 0x80FF00FF, 0);
      std::set<Point> want{{c.x1, c.y1}, {c.x2, c.y2}};
      const int64_t dx = c.x2 - c.x1, dy = c.y2 - c.y1;
      if (dy == 0) {
        for (int x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); ++x) want.insert({x, c.y1});
      } else if (dx == 0) {
        for (int y = std::min(c.y1, c.y2); y <= std::max(c.y1, c.y2); ++y) want.insert({c.x1, y});
      } else if (std::abs(dx) > std::abs(dy)) {
        // Between the ends from the left one, no half-pixel offset.
        const bool l1 = c.x1 < c.x2;
        const int64_t m = l1 ? c.y1 : c.y2, step = (l1 ? dy : -dy) * 65536 / std::abs(dx);
        for (int64_t i = 1; i < std::abs(dx); ++i)
          want.insert({int(std::min(c.x1, c.x2) + i), int((m * 65536 + i * step) >> 16)});
      } else {
        const bool u1 = c.y1 < c.y2;
        const int64_t m = u1 ? c.x1 : c.x2, step = (u1 ? dx : -dx) * 65536 / std::abs(dy);
        for (int64_t i = 1; i < std::abs(dy); ++i)
          want.insert({int((m * 65536 + i * step) >> 16), int(std::min(c.y1, c.y2) + i)});
      }
      const auto got = canvas.Changed();
      EXPECT_EQ(Keys(got), want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
      for (const auto& [p, v] : got) EXPECT_EQ(v, 0x80FF00FFu);
    }
}

TEST_F(Lines, ThirtyTwoBitLineClipsOnlyWhereItSays) {
  Canvas canvas(4, 12, 12);
  RAST_SetBufferViewPort(2, 2, 8, 8);
  RAST_WriteLine_32Bit(9, 3, 9, 6, 1, 0);      // vertical, column outside: nothing
  RAST_WriteLine_32Bit(10, 10, 10, 10, 1, 0);  // a point goes through the clipped dot
  EXPECT_TRUE(canvas.Changed().empty());
  RAST_WriteLine_32Bit(4, 0, 4, 11, 1, 0);    // vertical inside: all rows, unclipped in y
  RAST_WriteLine_32Bit(0, 10, 11, 10, 1, 0);  // horizontal: never clipped
  EXPECT_EQ(canvas.Changed().size(), 12u + 12u - 1u);
  // A 16-bit or 24-bit target gets only single points, through RAST_Dot.
  for (int format : {1, 2, 3}) {
    Canvas narrow(format, 12, 4);
    RAST_WriteLine_32Bit(0, 1, 11, 1, 0xFFFFFF, 0);
    RAST_WriteLine_32Bit(0, 0, 5, 3, 0xFFFFFF, 0);
    EXPECT_TRUE(narrow.Changed().empty());
    RAST_WriteLine_32Bit(3, 2, 3, 2, 0xFFFFFF, 0);
    EXPECT_EQ(narrow.Raw(3, 2), ValueOf(0xFFFFFF, format));
    EXPECT_TRUE(narrow.GuardsIntact());
  }
}

using Strips = PrimsTest;

// Outside mode 16 the strip fills like a one-span FillSpans, except that
// mode 4096 draws nothing.
TEST_F(Strips, ModesAgainstTheSpanFill) {
  std::mt19937 rng(3);
  const int modes[] = {0, 1, 2, 3, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, -1};
  for (int mmx : {0, 1})
    for (int format : kFormats)
      for (int mode : modes) {
        ovr::gState.mmx = mmx;
        Canvas a(format, 21, 2), b(format, 21, 2);
        a.FillRandom(rng);
        std::memcpy(b.pixels(), a.pixels(), size_t(a.pitch()) * 2);
        const uint32_t value = ValueOf(static_cast<uint32_t>(rng()), format);
        a.Bind();
        RAST_DrawStrip(1, 3, 20, static_cast<int32_t>(value), mode);
        b.Bind();
        if (mode != 4096) {
          const ovr::SpanRecord span{1, 3, 0, 0, 0, 20, 0, 0, 0};
          ovr::FillSpans(&span, 1, value, mode);
        }
        EXPECT_EQ(a.Memory(), b.Memory())
            << "format " << format << " mode " << mode << " mmx " << mmx;
      }
}

TEST_F(Strips, AlphaThresholds) {
  // What a mode-16 strip does at each alpha: nothing, a blend as a single
  // pixel blends, or a copy.
  enum Effect { kNothing, kBlend, kCopy };
  struct Case {
    int alpha;
    Effect narrow, wide;  // formats 1-2, formats 3-5
  };
  const Case cases[] = {{0, kNothing, kNothing}, {1, kNothing, kBlend}, {14, kNothing, kBlend},
                        {15, kBlend, kBlend},    {16, kBlend, kBlend},  {128, kBlend, kBlend},
                        {240, kBlend, kBlend},   {254, kBlend, kBlend}, {255, kCopy, kCopy}};
  std::mt19937 rng(4);
  for (const Case& c : cases)
    for (int format : kFormats) {
      RAST_SetInkAlpha(c.alpha);
      const Effect effect = format <= 2 ? c.narrow : c.wide;
      Canvas a(format, 9, 1), b(format, 9, 1);
      a.FillRandom(rng);
      std::memcpy(b.pixels(), a.pixels(), size_t(a.pitch()));
      const int32_t value = static_cast<int32_t>(ValueOf(0xF0E0D0, format));
      a.Bind();
      RAST_DrawStrip(0, 1, 8, value, 16);
      b.Bind();
      for (int x = 1; x < 8; ++x) {
        if (effect == kBlend) RAST_DrawPixel(x, 0, value, 16);
        if (effect == kCopy) b.SetRaw(x, 0, static_cast<uint32_t>(value));
      }
      EXPECT_EQ(a.Memory(), b.Memory()) << "format " << format << " alpha " << c.alpha;
    }
}

TEST_F(Strips, EmptyAndReversedStripsDrawNothing) {
  for (int format : kFormats) {
    Canvas canvas(format, 8, 1);
    for (int mode : {1, 32, 1024}) {
      RAST_DrawStrip(0, 5, 5, -1, mode);
      RAST_DrawStrip(0, 6, 2, -1, mode);
    }
    EXPECT_TRUE(canvas.Changed().empty());
  }
  RAST_SetBuffer(nullptr, 0, 0);
  RAST_DrawStrip(0, 0, 4, -1, 1);  // no destination: nothing, no crash
}

}  // namespace
}  // namespace prims_test
