// RAST_Blit against a per-channel model: every format pair and mode of the
// variant table, clipping at each viewport edge, and copies within one
// buffer.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "tests/rast_blit/blit_test_util.h"

namespace blit_test {
namespace {

// How a pair tests the mask colour in mode 1.
enum class Mask { kNone, k565, k555, k565Conv, k555Conv, kLow24, kWord, kAlpha };
// What modes other than 0 and 1 draw.
enum class Modes { kOnly01, kEvenSolid, kBit0, kSolid };

struct Pair {
  int d, s;
  Mask mask;
  Modes modes;
};

// The variant table as the blits document it; a pair not listed draws
// nothing. The last four rows are the format-5 destinations, drawn as 4.
constexpr Pair kPairs[] = {
    {1, 1, Mask::k565, Modes::kOnly01},      {2, 2, Mask::k555, Modes::kOnly01},
    {3, 3, Mask::kLow24, Modes::kOnly01},    {4, 4, Mask::kWord, Modes::kOnly01},
    {5, 5, Mask::kWord, Modes::kOnly01},     {4, 5, Mask::kAlpha, Modes::kOnly01},
    {3, 5, Mask::kAlpha, Modes::kEvenSolid}, {1, 5, Mask::kAlpha, Modes::kEvenSolid},
    {2, 5, Mask::kAlpha, Modes::kEvenSolid}, {4, 1, Mask::k565, Modes::kBit0},
    {4, 2, Mask::k555, Modes::kBit0},        {3, 1, Mask::k565, Modes::kBit0},
    {3, 2, Mask::k555, Modes::kBit0},        {1, 3, Mask::k565Conv, Modes::kBit0},
    {2, 3, Mask::k555Conv, Modes::kBit0},    {4, 3, Mask::kWord, Modes::kBit0},
    {3, 4, Mask::kWord, Modes::kBit0},       {2, 4, Mask::kWord, Modes::kBit0},
    {1, 4, Mask::kWord, Modes::kBit0},       {1, 2, Mask::kNone, Modes::kSolid},
    {2, 1, Mask::kNone, Modes::kSolid},      {5, 1, Mask::k565, Modes::kBit0},
    {5, 2, Mask::k555, Modes::kBit0},        {5, 3, Mask::kWord, Modes::kBit0},
    {5, 4, Mask::kWord, Modes::kOnly01},
};

const Pair* FindPair(int d, int s) {
  for (const Pair& p : kPairs)
    if (p.d == d && p.s == s) return &p;
  return nullptr;
}

int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  if (n % d != 0 && (n < 0) != (d < 0)) --q;
  return q;
}

uint32_t Lerp(uint32_t s, uint32_t d, uint32_t a, int64_t scale) {
  return static_cast<uint32_t>(d + FloorDiv((static_cast<int64_t>(s) - d) * a, scale));
}

// The new destination pixel of a format-5 source in mode 1, or nothing.
std::optional<uint32_t> AlphaModel(int dFormat, uint32_t s, uint32_t d, uint32_t mask, bool mmx) {
  const Rgba sc = Decode(5, s);
  const uint32_t a8 = s >> 24;
  if (dFormat == 4 && mmx) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
      out |= (((d >> sh & 255) * (256 - a8) + (s >> sh & 255) * a8) >> 8) << sh;
    return out;
  }
  const int bits = dFormat == 1 ? 6 : dFormat == 2 ? 5 : 8;
  const uint32_t a = s >> (32 - bits), full = dFormat >= 3 ? 254 : (1u << bits) - 1;
  if (a == 0 || (dFormat == 4 && s == mask)) return std::nullopt;
  if (a >= full) return dFormat == 4 ? s : Convert(5, dFormat, s);
  const Rgba cut = Decode(dFormat, Convert(5, dFormat, s)), dc = Decode(dFormat, d);
  const int64_t scale = int64_t{1} << bits;
  Rgba out{Lerp(cut.r, dc.r, a, scale), Lerp(cut.g, dc.g, a, scale), Lerp(cut.b, dc.b, a, scale),
           0};
  if (dFormat >= 3)
    out = {Lerp(sc.r, dc.r, a, scale), Lerp(sc.g, dc.g, a, scale), Lerp(sc.b, dc.b, a, scale), 0};
  return Encode(dFormat, out);
}

// The new destination pixel for source pixel s over d, or nothing.
std::optional<uint32_t> Model(const Pair& p, int mode, uint32_t s, uint32_t d, uint32_t mask,
                              bool mmx) {
  bool masked = mode == 1;
  if (mode != 0 && mode != 1) {
    switch (p.modes) {
      case Modes::kOnly01:
        return std::nullopt;
      case Modes::kEvenSolid:
        if (mode & 1) return std::nullopt;
        break;
      case Modes::kBit0:
        masked = (mode & 1) != 0;
        break;
      case Modes::kSolid:
        break;
    }
  }
  const uint32_t converted = Convert(p.s, p.d, s);
  if (!masked) return converted;
  switch (p.mask) {
    case Mask::kNone:
      return converted;
    case Mask::kAlpha:
      return AlphaModel(p.d, s, d, mask, mmx);
    case Mask::k565:
      return s == static_cast<uint32_t>(RGBto565(mask)) ? std::nullopt : std::optional(converted);
    case Mask::k555:
      return s == static_cast<uint32_t>(RGBto555(mask)) ? std::nullopt : std::optional(converted);
    case Mask::k565Conv:
      return converted == static_cast<uint32_t>(RGBto565(mask)) ? std::nullopt
                                                                : std::optional(converted);
    case Mask::k555Conv:
      return converted == static_cast<uint32_t>(RGBto555(mask)) ? std::nullopt
                                                                : std::optional(converted);
    case Mask::kLow24:
      return s == (mask & 0xFFFFFF) ? std::nullopt : std::optional(converted);
    case Mask::kWord:
      return s == mask ? std::nullopt : std::optional(converted);
  }
  return std::nullopt;
}

using BlitTest = RenderStateTest;

// Every destination x source code (0 to 6) in modes 0 to 3 and -2, with the
// switch off and on and both kernel sets: the pixels follow the model, and
// pairs without a variant leave the destination untouched.
TEST_F(BlitTest, EveryFormatPairAndModeFollowsTheTable) {
  std::mt19937 rng(7);
  const int kW = 11, kH = 5;
  for (int df = 0; df <= 6; ++df) {
    for (int sf = 0; sf <= 6; ++sf) {
      const Pair* pair = FindPair(df, sf);
      const int dBytes = df >= 1 && df <= 5 ? df : 4, sBytes = sf >= 1 && sf <= 5 ? sf : 4;
      for (int mode : {0, 1, 2, 3, -2}) {
        for (bool mmx : {false, true}) {
          for (uint32_t maskTop : {0x00u, 0xFFu}) {
            for (uint32_t forms : {kPlainForms, kWideForms}) {
              SCOPED_TRACE(::testing::Message() << "D " << df << " S " << sf << " mode " << mode
                                                << " mmx " << mmx << " maskTop " << maskTop);
              Image src(sBytes, kW, kH, 3), dst(dBytes, kW + 4, kH + 2, 5);
              src.format = sf;
              dst.format = df;
              src.Randomise(rng);
              dst.Randomise(rng);
              const uint32_t mask = maskTop << 24 | (rng() & 0xFFFFFF);
              for (int x = 0; x < kW; x += 3) src.Set(x, 1, MaskPixel(sf, mask));
              if (Bpp(sf) == 4) {
                const uint32_t alphas[] = {0, 1, 63, 64, 253, 254, 255};
                for (int x = 0; x < kW; ++x)
                  src.Set(x, 2, (src.Get(x, 2) & 0xFFFFFF) | alphas[x % 7] << 24);
              }
              const Image before = dst;
              UseDest(dst);
              UseSource(src);
              RAST_SetBufferViewPort(0, 0, dst.w, dst.h);
              ovr::gState.mmx = mmx;
              WithForms(forms,
                        [&] { RAST_Blit(0, 0, kW, kH, 2, 1, static_cast<int32_t>(mask), mode); });
              for (int y = 0; y < dst.h; ++y) {
                for (int x = 0; x < dst.w; ++x) {
                  uint32_t want = before.Get(x, y);
                  const int sx = x - 2, sy = y - 1;
                  if (pair && sx >= 0 && sx < kW && sy >= 0 && sy < kH) {
                    want = Model(*pair, mode, src.Get(sx, sy), want, mask, mmx).value_or(want);
                  }
                  ASSERT_EQ(dst.Get(x, y), want) << "at " << x << "," << y;
                }
              }
              // The rows' padding bytes are never written.
              for (int y = 0; y < dst.h; ++y)
                for (int i = dst.w * Bpp(dBytes); i < dst.pitch; ++i)
                  ASSERT_EQ(dst.bytes[size_t(y * dst.pitch + i)],
                            before.bytes[size_t(y * before.pitch + i)]);
            }
          }
        }
      }
    }
  }
}

// A solid 4 <- 4 copy of a 40 x 30 source placed at (dx, dy), clipped to a
// viewport (10, 8)-(50, 40) of a 64 x 48 destination: each destination pixel
// is either its source pixel (inside the viewport and the placed
// rectangle) or untouched.
TEST_F(BlitTest, ClipsAtEveryEdgeWithoutOverflow) {
  struct Case {
    int32_t x1, y1, x2, y2, dx, dy;
  };
  const Case cases[] = {
      {0, 0, 40, 30, 12, 10},   // inside
      {0, 0, 40, 30, 0, 10},    // starts 10 left of the viewport
      {0, 0, 40, 30, 30, 10},   // crosses the right edge
      {0, 0, 40, 30, 50, 10},   // exactly on the right edge: nothing
      {0, 0, 40, 30, 49, 10},   // one column
      {0, 0, 40, 30, 12, -5},   // crosses the top
      {0, 0, 40, 30, 12, 25},   // crosses the bottom
      {0, 0, 40, 30, 12, 40},   // on the bottom edge: nothing
      {0, 0, 40, 30, -30, 10},  // ends exactly on the left edge: nothing
      {0, 0, 40, 30, -5, -5},   // top-left corner
      {5, 3, 5, 30, 12, 10},    // zero width
      {5, 3, 20, 3, 12, 10},    // zero height
      {20, 10, 5, 3, 12, 10},   // reversed corners
      {0, 0, 40, 30, INT32_MAX, 10},
      {0, 0, 40, 30, 12, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},  // lands on (0, 0)
      {INT32_MAX - 5, 0, INT32_MIN + 5, 30, 12, 10},
  };
  std::mt19937 rng(11);
  Image src(4, 64, 48), dst(4, 64, 48);
  src.Randomise(rng);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at "
                                      << c.dx << "," << c.dy);
    dst.Randomise(rng);
    const Image before = dst;
    UseDest(dst);
    UseSource(src);
    RAST_SetBufferViewPort(50, 40, 10, 8);
    RAST_Blit(c.x1, c.y1, c.x2, c.y2, c.dx, c.dy, 0, 0);
    for (int y = 0; y < dst.h; ++y) {
      for (int x = 0; x < dst.w; ++x) {
        const int64_t sx = int64_t{x} - c.dx + c.x1, sy = int64_t{y} - c.dy + c.y1;
        const bool drawn = x >= 10 && x < 50 && y >= 8 && y < 40 && sx >= c.x1 && sx < c.x2 &&
                           sy >= c.y1 && sy < c.y2;
        ASSERT_EQ(dst.Get(x, y),
                  drawn ? src.Get(static_cast<int>(sx), static_cast<int>(sy)) : before.Get(x, y))
            << "at " << x << "," << y;
      }
    }
  }
}

// Copies within one buffer give the result of reading the whole source
// first, for every direction of overlap, in solid, masked and alpha modes,
// also when the two targets view the memory with other formats or pitches.
TEST_F(BlitTest, OverlappingCopiesReadTheSourceFirst) {
  struct Case {
    int dFormat, sFormat, mode;
    int sPitchDelta;  // source pitch minus destination pitch
  };
  const Case cases[] = {{1, 1, 0, 0}, {3, 3, 0, 0},  {4, 4, 0, 0}, {5, 5, 1, 0},
                        {1, 1, 1, 0}, {4, 5, 1, 0},  {4, 1, 0, 0}, {1, 4, 1, 0},
                        {3, 3, 1, 0}, {4, 4, 0, 12}, {1, 5, 1, -8}};
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    for (int oy = -3; oy <= 3; ++oy) {
      for (int ox = -3; ox <= 3; ++ox) {
        for (bool mmx : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "D " << c.dFormat << " S " << c.sFormat << " mode "
                                            << c.mode << " shift " << ox << "," << oy);
          const int kW = 40, kH = 24, pitch = kW * 4;
          std::vector<uint8_t> shared(static_cast<size_t>(pitch) * (kH + 4));
          for (auto& b : shared) b = static_cast<uint8_t>(rng() & 0x3F);  // mask pixels occur
          std::vector<uint8_t> copy = shared, expect = shared;
          const int sPitch = pitch + c.sPitchDelta;
          ovr::gState.mmx = mmx;
          RAST_SetBufferViewPort(0, 0, 16, kH);
          RAST_SetBuffer(expect.data(), pitch, c.dFormat);
          RAST_SetSrcBuffer(copy.data(), sPitch, c.sFormat);
          RAST_Blit(4, 4, 13, 15, 4 + ox, 4 + oy, 0x010203, c.mode);
          RAST_SetBuffer(shared.data(), pitch, c.dFormat);
          RAST_SetSrcBuffer(shared.data(), sPitch, c.sFormat);
          RAST_Blit(4, 4, 13, 15, 4 + ox, 4 + oy, 0x010203, c.mode);
          ASSERT_EQ(shared, expect);
        }
      }
    }
  }
}

}  // namespace
}  // namespace blit_test
