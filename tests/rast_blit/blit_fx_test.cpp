// RAST_BlitFX against a per-channel model: every effect per source format
// with the blend target and with the colour, the write-backs into the
// source, the top-byte rules of both switch settings, and its guards.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "tests/rast_blit/blit_test_util.h"

namespace blit_test {
namespace {

// A pixel's channels at their stored widths: shift and width of each.
struct Field {
  int shift, bits;
};
std::vector<Field> FieldsOf(int format, bool withTop) {
  if (format == 1) return {{11, 5}, {5, 6}, {0, 5}};
  if (format == 2) return {{10, 5}, {5, 5}, {0, 5}};
  std::vector<Field> f = {{16, 8}, {8, 8}, {0, 8}};
  if (format >= 4 && withTop) f.push_back({24, 8});
  return f;
}

enum class Op { kHalfFloor, kHalfExact, kAdd, kSub, kMul };

// x op y channel by channel; the 32-bit top byte is combined only when
// `top` (the MMX switch for add, subtract and multiply), else 0.
uint32_t Combine(int format, Op op, uint32_t x, uint32_t y, bool top) {
  uint32_t out = 0;
  for (Field f : FieldsOf(format, top)) {
    const uint32_t max = (1u << f.bits) - 1, a = x >> f.shift & max, b = y >> f.shift & max;
    uint32_t r = 0;
    switch (op) {
      case Op::kHalfFloor:
        r = a / 2 + b / 2;
        break;
      case Op::kHalfExact:
        r = (a + b) / 2;
        break;
      case Op::kAdd:
        r = a + b > max ? max : a + b;
        break;
      case Op::kSub:
        r = a > b ? a - b : 0;
        break;
      case Op::kMul:
        r = (a * b) >> f.bits;
        break;
    }
    out |= r << f.shift;
  }
  return out;
}

uint32_t ColourFor(int format, uint32_t c) {
  switch (format) {
    case 1:
      return static_cast<uint32_t>(RGBto565(c));
    case 2:
      return static_cast<uint32_t>(RGBto555(c));
    case 3:
    case 4:
      return c & 0xFFFFFF;
    default:
      return c;
  }
}

// What one effect does to a pixel: the new destination and source values,
// or nothing where they stay.
struct Outcome {
  std::optional<uint32_t> dest, source;
};

Outcome FxModel(int fxMode, int format, int fxSource, uint32_t s, uint32_t b, uint32_t fxColour,
                bool mmx) {
  const int code = fxMode == 1 ? 1 : (fxMode & ~1);
  const bool wide = Bpp(format) == 4;
  const bool listed = code == 0x2000 ? true : (format == 1 || format == 2 || format == 4);
  if (!listed) return {};
  const uint32_t c = ColourFor(format, fxColour);
  const bool blend = fxSource == 1;
  const uint32_t o = blend ? b : c;
  switch (code) {
    case 1:
      return {s, wide ? fxColour : c};
    case 0x20: {
      const Op half = (format == 2 && blend) ? Op::kHalfExact : Op::kHalfFloor;
      if (blend) return {Combine(format, half, s, b, false), std::nullopt};
      return {s, Combine(format, half, s, c, false)};
    }
    case 0x40:
    case 0x80: {
      const uint32_t r = Combine(format, code == 0x40 ? Op::kAdd : Op::kSub, s, o, mmx);
      return {r, blend ? std::nullopt : std::optional(r)};
    }
    case 0x2000:
      return {Combine(format, Op::kMul, s, o, mmx), std::nullopt};
    case 0x400:
      if (!blend) return {};
      return {Combine(format, Op::kMul, s, b, mmx), std::nullopt};
  }
  return {};
}

// Points the destination, source and blend targets at images, with all of
// the destination as the viewport.
void UseTargets(Image& dst, Image& src, Image& blend) {
  UseDest(dst);
  UseSource(src);
  UseBlend(blend);
  RAST_SetBufferViewPort(0, 0, dst.w, dst.h);
}

// The destination pixel of a 1 x 1 effect blit of s (blend pixel b).
uint32_t OnePixel(int format, int fxMode, int fxSource, uint32_t s, uint32_t b, uint32_t fxColour,
                  bool mmx) {
  Image src(format, 1, 1), blend(format, 1, 1), dst(format, 1, 1);
  src.Set(0, 0, s);
  blend.Set(0, 0, b);
  UseTargets(dst, src, blend);
  ovr::gState.mmx = mmx;
  RAST_BlitFX(0, 0, 1, 1, 0, 0, 0, 0, fxMode, static_cast<int32_t>(fxColour), fxSource, 0);
  return dst.Get(0, 0);
}

using BlitFxTest = RenderStateTest;

// Every effect code (and unlisted ones) on every source format, with the
// blend target (fxSource 1) and with the colour (0 and 2), both switch
// settings and both kernel sets, on a 13-pixel-wide rectangle.
TEST_F(BlitFxTest, EveryEffectAndFormatFollowsTheModel) {
  std::mt19937 rng(21);
  const int kW = 13, kH = 4, kX = 2, kY = 1, kDx = 3, kDy = 2;
  for (int format = 1; format <= 5; ++format) {
    for (int fxMode : {1, 0x20, 0x21, 0x40, 0x41, 0x80, 0x2000, 0x400, 0x10, 0x100, 0x3}) {
      for (int fxSource : {1, 0, 2}) {
        for (bool mmx : {false, true}) {
          for (uint32_t forms : {kPlainForms, kWideForms}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " fx " << fxMode
                                              << " source " << fxSource << " mmx " << mmx);
            Image src(format, 20, 8, 3), blend(format, 20, 8, 1), dst(format, 22, 9, 2);
            src.Randomise(rng);
            blend.Randomise(rng);
            dst.Randomise(rng);
            const uint32_t fxColour = static_cast<uint32_t>(rng());
            const Image src0 = src, dst0 = dst, blend0 = blend;
            UseTargets(dst, src, blend);
            ovr::gState.mmx = mmx;
            WithForms(forms, [&] {
              RAST_BlitFX(kX, kY, kX + kW, kY + kH, kDx, kDy, 0, 0, fxMode,
                          static_cast<int32_t>(fxColour), fxSource, 0);
            });
            Image wantDst = dst0, wantSrc = src0;
            for (int y = 0; y < kH; ++y) {
              for (int x = 0; x < kW; ++x) {
                const Outcome o = FxModel(fxMode, format, fxSource, src0.Get(kX + x, kY + y),
                                          blend0.Get(kX + x, kY + y), fxColour, mmx);
                if (o.dest) wantDst.Set(kDx + x, kDy + y, *o.dest);
                if (o.source) wantSrc.Set(kX + x, kY + y, *o.source);
              }
            }
            ASSERT_EQ(dst.bytes, wantDst.bytes);
            ASSERT_EQ(src.bytes, wantSrc.bytes);
            ASSERT_EQ(blend.bytes, blend0.bytes);
          }
        }
      }
    }
  }
}

// Single pixels with known answers: clamping, the zero floor and the
// byte-wise multiply of the 24-bit format.
TEST_F(BlitFxTest, ChannelArithmeticOnSinglePixels) {
  struct Case {
    int format, fxMode, fxSource;
    uint32_t s, b, fxColour, want;
  };
  const Case cases[] = {
      {1, 0x40, 0, 0xF800, 0, 0xFF0000, 0xF800},            // red clamped at 31
      {1, 0x40, 1, 0x07E0, 0x0020, 0, 0x07E0},              // green clamped at 63
      {1, 0x80, 1, 0x0010, 0x001F, 0, 0x0000},              // blue floored at 0
      {3, 0x2000, 0, 0xFF8000, 0, 0x80FF40, 0x7F7F00},      // (255,128,0) x (128,255,64)
      {4, 0x20, 1, 0xFFFFFFFF, 0xFF010101, 0, 0x007F7F7F},  // floor halves, top byte 0
      {2, 0x20, 1, 0x0001, 0x0001, 0, 0x0001},              // exact half of 5-5-5 blends
  };
  for (const Case& c : cases) {
    for (bool mmx : {false, true}) {
      EXPECT_EQ(OnePixel(c.format, c.fxMode, c.fxSource, c.s, c.b, c.fxColour, mmx), c.want)
          << "format " << c.format << " fx " << c.fxMode << " mmx " << mmx;
    }
  }
}

// The MMX switch decides the 32-bit top byte of add, subtract and multiply.
TEST_F(BlitFxTest, TopByteFollowsTheSwitch) {
  struct Case {
    int fxMode;
    uint32_t s, b, off, on;
  };
  const Case cases[] = {
      {0x40, 0x80102030, 0x90010101, 0x00112131, 0xFF112131},
      {0x80, 0x80102030, 0x10010101, 0x000F1F2F, 0x700F1F2F},
      {0x2000, 0x80FF8040, 0x80FF8040, 0x00FE4010, 0x40FE4010},
  };
  for (const Case& c : cases) {
    for (bool mmx : {false, true}) {
      EXPECT_EQ(OnePixel(4, c.fxMode, 1, c.s, c.b, 0, mmx), mmx ? c.on : c.off)
          << "fx " << c.fxMode << " mmx " << mmx;
    }
  }
}

// Effect 0 is RAST_Blit with the caller's mode and mask colour, also when
// the rectangle starts left of the viewport.
TEST_F(BlitFxTest, EffectZeroIsThePlainBlit) {
  std::mt19937 rng(5);
  Image src(4, 16, 8);
  src.Randomise(rng);
  for (int x = 0; x < 16; x += 2) src.Set(x, 3, 0x00FF00FF);
  for (int dx : {4, -6}) {
    Image a(4, 20, 12), b(4, 20, 12);
    a.Randomise(rng);
    b.bytes = a.bytes;
    UseSource(src);
    RAST_SetBufferViewPort(2, 2, 18, 10);
    UseDest(a);
    RAST_Blit(0, 0, 16, 8, dx, 1, 0x00FF00FF, 1);
    UseDest(b);
    RAST_BlitFX(0, 0, 16, 8, dx, 1, 1, 0x00FF00FF, 0, 0x123456, 1, 0);
    EXPECT_EQ(a.bytes, b.bytes) << "dx " << dx;
  }
}

// The effects write the source's pixel size: a destination or blend target
// of another layout is left alone (formats 4 and 5 share one).
TEST_F(BlitFxTest, TargetsOfAnotherLayoutAreNotDrawn) {
  struct Case {
    int src, dst, blend, fxMode, fxSource;
    bool drawn;
  };
  const Case cases[] = {{4, 3, 4, 0x40, 0, false},
                        {1, 4, 1, 0x20, 1, false},
                        {4, 4, 1, 0x2000, 1, false},
                        {4, 5, 5, 0x2000, 1, true},
                        {1, 1, 4, 0x40, 0, true}};  // the blend target is not read
  std::mt19937 rng(9);
  for (const Case& c : cases) {
    Image src(c.src, 8, 4), dst(c.dst, 8, 4), blend(c.blend, 8, 4);
    src.Randomise(rng);
    dst.Randomise(rng);
    blend.Randomise(rng);
    const Image dst0 = dst;
    UseTargets(dst, src, blend);
    RAST_BlitFX(0, 0, 8, 4, 0, 0, 0, 0, c.fxMode, 0x404040, c.fxSource, 0);
    EXPECT_EQ(dst.bytes != dst0.bytes, c.drawn) << "src " << c.src << " dst " << c.dst;
  }
}

// Within one buffer the source and blend are read whole first, every
// destination pixel is written, then the write-back: it wins where the
// rectangles overlap.
TEST_F(BlitFxTest, OverlapReadsFirstAndTheWriteBackWins) {
  std::mt19937 rng(13);
  for (int fxMode : {1, 0x20, 0x40, 0x2000}) {
    for (int fxSource : {0, 1}) {
      for (int shift : {-3, 2, 5}) {
        SCOPED_TRACE(::testing::Message()
                     << "fx " << fxMode << " source " << fxSource << " shift " << shift);
        Image img(4, 24, 16);
        img.Randomise(rng);
        const Image before = img;
        UseTargets(img, img, img);
        ovr::gState.mmx = 0;
        RAST_BlitFX(4, 4, 14, 12, 4 + shift, 4 + shift / 2, 0, 0, fxMode, 0x204060, fxSource, 0);
        Image want = before;
        std::vector<std::pair<int, uint32_t>> writeBack;
        for (int y = 4; y < 12; ++y) {
          for (int x = 4; x < 14; ++x) {
            const Outcome o =
                FxModel(fxMode, 4, fxSource, before.Get(x, y), before.Get(x, y), 0x204060, false);
            if (o.dest) want.Set(x + shift, y + shift / 2, *o.dest);
            if (o.source) writeBack.push_back({y * 24 + x, *o.source});
          }
        }
        for (auto [at, v] : writeBack) want.Set(at % 24, at / 24, v);
        EXPECT_EQ(img.bytes, want.bytes);
      }
    }
  }
}

}  // namespace
}  // namespace blit_test
