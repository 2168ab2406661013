// Rectangle effects against per-pixel references written here: every format,
// random images, viewports offset inside the buffer, and nothing changed
// outside the viewport or in the guard bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "canvas.h"
#include "orvane/ov_rast.h"

namespace prims_test {
namespace {

// NaN compares false with everything, so the references below write !(x > 0) instead of x <= 0:
// that one test sends both NaN and non-positive values to the dark branch.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The colour word a raw pixel reads back as (the inverse of ValueOf).
uint32_t WordOf(uint32_t v, int format) {
  // The low bits a 16-bit format lacks come back as zero, not as copies of the high bits. White in
  // format 1, 0xFFFF, reads as 0xF8FCF8 and not 0xFFFFFF, so a colour compared with such a word
  // must first be masked the same way.
  if (format == 1) return ((v & 0xF800u) << 8) | ((v & 0x07E0u) << 5) | ((v & 0x001Fu) << 3);
  // Bit 15 is dropped here, so a 5-5-5 pixel that goes through a colour word cannot be expected to
  // keep it.
  if (format == 2) return ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
  return v;
}

uint32_t Byte(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

// A random canvas with a descriptor whose viewport sits inside it.
struct Area {
  // Declared before desc because the descriptor points into this canvas's pixels. The destructor
  // body frees the descriptor before the canvas itself goes away.
  Canvas canvas;
  SurfaceDesc* desc;
  // Half-open viewport bounds that Inside() and the references read. A test that moves the
  // descriptor's viewport must change these too, or the wrong pixels are expected to change.
  int left = 3, top = 2, right = 19, bottom = 14;
  std::vector<uint32_t> before;  // raw pixels before the effect

  // Fills the canvas from a fixed seed, so a failure repeats exactly, and copies the raw pixels
  // before any effect runs. The default viewport leaves a margin on all four sides of the 23 by 17
  // image, where stray writes show up.
  Area(int format, uint32_t seed, int w = 23, int h = 17) : canvas(format, w, h) {
    std::mt19937 rng(seed);
    canvas.FillRandom(rng);
    desc = RAST_AllocSurfaceDesc(format, canvas.pixels(), canvas.pitch(), w, h);
    RAST_SetSurfaceDescVP(desc, left, top, right, bottom);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) before.push_back(canvas.Raw(x, y));
  }
  ~Area() { RAST_FreeSurfaceDesc(desc); }
  // The destructor frees desc, so a copy would free the same descriptor twice.
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  uint32_t Old(int x, int y) const {
    return before[static_cast<size_t>(y) * static_cast<size_t>(canvas.width()) +
                  static_cast<size_t>(x)];
  }
  bool Inside(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

  // Every viewport pixel is ValueOf(ref(old word, x, y)); the rest unchanged.
  void Expect(const std::function<uint32_t(uint32_t, int, int)>& ref) {
    const int f = canvas.format();
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        // Inside the viewport the reference works on the expanded colour word and the result is
        // packed again. Outside, raw values are compared, so even a bit that the colour word does
        // not carry has to survive.
        const uint32_t want =
            Inside(x, y) ? ValueOf(ref(WordOf(Old(x, y), f), x, y), f) : Old(x, y);
        // A failed ASSERT leaves just this function, so the calling test goes on to its next
        // combination. The guard check below is reached once all pixels have matched.
        ASSERT_EQ(canvas.Raw(x, y), want) << "format " << f << " at " << x << "," << y;
      }
    ASSERT_TRUE(canvas.GuardsIntact());
  }
  void ExpectUnchanged() {
    // Viewport pixels are still compared after a trip through the colour word, so this suits
    // formats where that trip loses nothing; the blur test uses it with format 4.
    Expect([](uint32_t c, int, int) { return c; });
  }
};

using RectEffectsTest = PrimsTest;

TEST_F(RectEffectsTest, FadeScalesAllFourBytesByTheClampedFactor) {
  const float percents[] = {100.0f,  400.0f, 0.0f, -5.0f, 37.5f, 250.0f,
                            1000.0f, 1.0f,   kNaN, kInf,  -kInf, 3e38f};
  for (int f : kFormats)
    for (float p : percents) {
      Area a(f, 7u + static_cast<uint32_t>(f));
      RAST_FillRect_Fade(a.desc, p);
      // The product uses the float 0.01, which is slightly below 1/100, widened to double. So 100
      // percent gives 255.99999 and a factor of 255, not 256, and 37.5 percent gives 95, not 96.
      const double s = static_cast<double>(p) * static_cast<double>(0.01f) * 256.0;
      // NaN and negative values give 0, and 1024, four times the brightness, is the ceiling.
      // Clamping before the cast matters because converting an out-of-range or infinite double to
      // an integer is undefined.
      const uint32_t k = !(s > 0) ? 0 : (s >= 1024 ? 1024 : static_cast<uint32_t>(s));
      a.Expect([k](uint32_t c, int, int) {
        uint32_t out = 0;
        // The largest product is 255 * 1024, which fits easily in 32 bits. The shift comes before
        // the cap, so each byte is saturated by itself and cannot spill into its neighbour.
        for (int sh = 0; sh < 32; sh += 8) out |= std::min(255u, (Byte(c, sh) * k) >> 8) << sh;
        return out;
      });
    }
}

TEST_F(RectEffectsTest, FadeExamples) {
  Canvas c(5, 4, 1);
  SurfaceDesc* d = RAST_AllocSurfaceDesc(5, c.pixels(), c.pitch(), 4, 1);
  c.SetRaw(0, 0, 0x80FF0140u);
  // Traced by byte: 0x80 gives 128 * 255 >> 8 = 127, 0xFF gives 254, 0x01 gives 0 and 0x40 gives
  // 63.
  RAST_FillRect_Fade(d, 100.0f);  // factor 255: every non-zero byte one lower
  EXPECT_EQ(c.Raw(0, 0), 0x7FFE003Fu);
  c.SetRaw(0, 0, 0x40804020u);
  // 0x40 gives 64 * 1023 >> 8 = 255, the smallest byte to reach the top, while 0x20 gives 32 *
  // 1023 >> 8 = 127. The top byte is scaled like the others.
  RAST_FillRect_Fade(d, 400.0f);  // factor 1023 (the float 0.01): 64 and up saturate
  EXPECT_EQ(c.Raw(0, 0), 0xFFFFFF7Fu);
  RAST_FillRect_Fade(nullptr, 50.0f);
  RAST_FreeSurfaceDesc(d);
}

TEST_F(RectEffectsTest, GreyScaleKeepsTheTopByte) {
  for (int f : kFormats) {
    Area a(f, 11u);
    RAST_FillRect_GreyScale(a.desc);
    a.Expect([](uint32_t c, int, int) {
      // The weights add up to 1024, so after the shift white stays 255 and no cap is needed.
      // Multiplying by 0x010101 copies the grey into the three colour bytes.
      const uint32_t g = (225 * Byte(c, 16) + 723 * Byte(c, 8) + 76 * Byte(c, 0)) >> 10;
      return (c & 0xFF000000u) | g * 0x010101u;
    });
  }
  Canvas c(4, 3, 1);
  SurfaceDesc* d = RAST_AllocSurfaceDesc(4, c.pixels(), c.pitch(), 3, 1);
  // Pure channels show each weight alone: red gives 225 * 255 >> 10 = 56 (0x38), green 180 and
  // blue 18.
  c.SetRaw(0, 0, 0xFF0000u);
  c.SetRaw(1, 0, 0x00FF00u);
  c.SetRaw(2, 0, 0x0000FFu);
  RAST_FillRect_GreyScale(d);
  EXPECT_EQ(c.Raw(0, 0), 0x383838u);
  EXPECT_EQ(c.Raw(1, 0), 180u * 0x010101u);
  EXPECT_EQ(c.Raw(2, 0), 18u * 0x010101u);
  RAST_FreeSurfaceDesc(d);
}

struct Spot {
  int cx, cy;
  float intensity, falloff;
};
// Beside ordinary spots, the table holds a centre outside the viewport, zero light, NaN and
// infinities, and coordinates at both ends of int. With intensity -50 and falloff -10 the light
// grows outwards and starts beyond distance 5. With falloff -inf the centre itself is 0 times
// infinity, a NaN, and so black, while all other pixels saturate.
const Spot kSpots[] = {{5, 6, 255.0f, 0.0f},
                       {0, 0, 0.0f, 0.0f},
                       {4, 8, 300.0f, 20.0f},
                       {-3, 30, 500.0f, 9.5f},
                       {8, 8, 1e30f, 1.0f},
                       {8, 8, kNaN, 1.0f},
                       {8, 8, 255.0f, kNaN},
                       {2, 2, kInf, 1.0f},
                       {2, 2, 200.0f, -kInf},
                       {2, 2, -50.0f, -10.0f},
                       {2147483647, -2147483647 - 1, 1e9f, 1e-3f}};

// lum = (intensity - falloff * d) / 255, dx from viewLeft + cx, dy absolute
double RefLum(const Area& a, const Spot& s, int x, int y) {
  // The subtraction is done in double, since an int centre near the limits would overflow. For the
  // spot {4, 8, 300, 20} in the default viewport the brightest pixel is (7, 8) with 300 / 255, and
  // the light reaches zero 15 pixels away.
  const double dx = static_cast<double>(x - a.left) - s.cx, dy = s.cy - static_cast<double>(y);
  return (static_cast<double>(s.intensity) -
          static_cast<double>(s.falloff) * std::sqrt(dx * dx + dy * dy)) /
         255.0;
}

TEST_F(RectEffectsTest, LightScalesByTheSpotAndBlackensOutsideIt) {
  for (int f : kFormats)
    for (const Spot& s : kSpots) {
      Area a(f, 13u);
      // The last argument is 99 here and 0 in the other calls; the expected pixels do not depend
      // on it.
      RAST_FillRect_Light(a.desc, s.cx, s.cy, s.intensity, s.falloff, 99);
      a.Expect([&](uint32_t c, int x, int y) -> uint32_t {
        const double lum = RefLum(a, s, x, y);
        // A NaN luminance takes this path as well, so those pixels are expected to be fully black,
        // top byte included.
        if (!(lum > 0)) return 0;
        uint32_t out = 0;
        // The loop stops at 24, so the top byte of a lit pixel is cleared too.
        for (int sh = 0; sh < 24; sh += 8) {
          // (s * channel) >> 16 with s = trunc(lum * 65536), saturated
          const uint32_t ch = Byte(c, sh);
          const double v = std::floor(std::floor(lum * 65536.0) * ch / 65536.0);
          // A zero channel needs its own case: with infinite light the product is infinity times
          // 0, a NaN, and std::min(255.0, NaN) returns 255. Black would then turn into a full
          // channel.
          out |= (ch == 0 ? 0u : static_cast<uint32_t>(std::min(255.0, v))) << sh;
        }
        return out;
      });
    }
}

TEST_F(RectEffectsTest, PhongMapPaintsTheSpotColour) {
  const uint32_t colours[] = {0xFFFFFFu, 0x123456u, 0xFF00FF00u, 0u};
  for (int f : kFormats)
    for (const Spot& s : kSpots)
      for (uint32_t col : colours) {
        Area a(f, 17u);
        RAST_FillRect_PhongMap(a.desc, s.cx, s.cy, col, s.intensity, s.falloff, 0);
        // The old pixel is ignored: the effect paints over the viewport. The colour's top byte is
        // never read, so 0xFF00FF00 paints plain green.
        a.Expect([&](uint32_t, int x, int y) -> uint32_t {
          const double lum = RefLum(a, s, x, y);
          if (!(lum > 0)) return 0;
          const auto ch = [lum](uint32_t v) {
            // The channel is multiplied by the luminance directly and rounded down once, unlike
            // the light reference, which first truncates the factor to 16 fraction bits. Zero is
            // split off again because infinity times 0 is NaN.
            return v == 0 ? 0u : static_cast<uint32_t>(std::min(255.0, std::floor(v * lum)));
          };
          const uint32_t r = ch(Byte(col, 16)), g = ch(Byte(col, 8)), b = ch(Byte(col, 0));
          // Alpha is the grey of the channels after lighting, not of the colour passed in. At
          // luminance 1, 0x123456 gives (225 * 18 + 723 * 52 + 76 * 86) >> 10 = 47.
          const uint32_t alpha = std::min(255u, (225 * r + 723 * g + 76 * b) >> 10);
          return alpha << 24 | r << 16 | g << 8 | b;
        });
      }
}

TEST_F(RectEffectsTest, LightWithNoFalloffKeepsTheColours) {
  Area a(5, 19u);
  // Intensity 255 without falloff makes the luminance exactly 1 at any distance, so the factor is
  // 65536 and the shift by 16 returns each channel unchanged.
  RAST_FillRect_Light(a.desc, 0, 0, 255.0f, 0.0f, 0);
  a.Expect([](uint32_t c, int, int) { return c & 0xFFFFFFu; });
}

// The blur by nine reads per pixel, neighbours clamped into the viewport.
uint32_t RefBlur(Area& a, int x, int y, float amount) {
  // Must not be called with 0 or NaN: zero would divide by zero and NaN would come out of this
  // clamp as 255, whereas the effect is expected to leave the image alone for both.
  const double am = std::max(-255.0, std::min(255.0, static_cast<double>(amount)));
  const int f = a.canvas.format();
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t sum = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        // Clamping repeats edge pixels instead of shrinking the divisor. A corner pixel of the
        // viewport is counted four times, and in a one-pixel viewport the same pixel is read nine
        // times, so amount 9 leaves it unchanged.
        const int nx = std::max(a.left, std::min(a.right - 1, x + i));
        const int ny = std::max(a.top, std::min(a.bottom - 1, y + j));
        // Reads come from the copy taken before the effect, so pixels already blurred must not
        // feed into later ones. The sum is at most 9 * 255 = 2295.
        sum += Byte(WordOf(a.Old(nx, ny), f), sh);
      }
    const double q = sum / am;
    // A negative amount makes the quotient negative or zero, and so the pixel 0. The cap is
    // applied before the cast because amounts such as 1e-45 give quotients far beyond any integer
    // type.
    out |= static_cast<uint32_t>(q > 0 ? std::min(255.0, std::floor(q)) : 0.0) << sh;
  }
  return out;
}

TEST_F(RectEffectsTest, BlurMatchesNineReadsOverManyAmounts) {
  const float amounts[] = {9.0f, 1.0f,   4.5f,  -3.0f, 300.0f, 1e-20f, 255.0f,
                           0.3f, 12.75f, -kInf, kInf,  -0.5f,  2.0f,   1e-45f};
  struct View {
    int l, t, r, b;
  };
  // The default viewport, the whole canvas, a single pixel, a single column and a single row; in
  // the last three, neighbours fold back onto the same line or pixel.
  const View views[] = {
      {3, 2, 19, 14}, {0, 0, 23, 17}, {5, 5, 6, 6}, {4, 1, 5, 16}, {2, 9, 20, 10}};
  for (int f : kFormats)
    for (float am : amounts)
      for (const View& v : views) {
        Area a(f, 23u);
        // The bounds are set twice on purpose: these members steer Expect and RefBlur, the call
        // below steers the effect.
        a.left = v.l, a.top = v.t, a.right = v.r, a.bottom = v.b;
        RAST_SetSurfaceDescVP(a.desc, v.l, v.t, v.r, v.b);
        RAST_FillRect_Blur(a.desc, am);
        a.Expect([&](uint32_t, int x, int y) { return RefBlur(a, x, y, am); });
      }
}

TEST_F(RectEffectsTest, BlurZeroOrNaNDoesNothingAndADotSpreads) {
  for (float am : {0.0f, -0.0f, kNaN}) {
    Area a(4, 29u);
    RAST_FillRect_Blur(a.desc, am);
    a.ExpectUnchanged();
  }
  Canvas c(4, 5, 5);
  SurfaceDesc* d = RAST_AllocSurfaceDesc(4, c.pixels(), c.pitch(), 5, 5);
  c.SetRaw(2, 2, 0xFFFFFFu);
  RAST_FillRect_Blur(d, 9.0f);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(c.Raw(x, y), (std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1) ? 0x1C1C1Cu : 0u);
  RAST_FreeSurfaceDesc(d);
}

TEST_F(RectEffectsTest, BlurOfASmallViewportFarIntoAWideBufferTouchesOnlyIt) {
  // Only a viewport-wide work area is needed: a big offset costs nothing.
  Area a(4, 31u, 2000, 40);
  a.left = 1990, a.top = 30, a.right = 1993, a.bottom = 33;
  RAST_SetSurfaceDescVP(a.desc, a.left, a.top, a.right, a.bottom);
  RAST_FillRect_Blur(a.desc, 9.0f);
  a.Expect([&](uint32_t, int x, int y) { return RefBlur(a, x, y, 9.0f); });
}

TEST_F(RectEffectsTest, MirrorExamplesAndTwiceIsIdentity) {
  Canvas c(4, 4, 3);
  // Each value encodes its position, row * 10 + column, so the checks below show directly where a
  // pixel came from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) c.SetRaw(x, y, static_cast<uint32_t>(y * 10 + x));
  const int32_t rect[4] = {0, 0, 4, 3};
  RAST_MirrorRect(rect, 1, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.Raw(x, 0), static_cast<uint32_t>(3 - x));
  // The horizontal flag 3 has bit 0 set and the vertical flag 2 has it clear. Row 1 was reversed
  // by the first call, so this one puts it back in order.
  RAST_MirrorRect(rect, 3, 2);  // bit 0 only: horizontal again
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.Raw(x, 1), static_cast<uint32_t>(10 + x));
  RAST_MirrorRect(rect, 0, 1);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(c.Raw(1, y), static_cast<uint32_t>((2 - y) * 10 + 1));
  RAST_MirrorRect(nullptr, 1, 1);

  std::mt19937 rng(37);
  for (int f : kFormats)
    for (int trial = 0; trial < 60; ++trial) {
      Canvas k(f, 20, 15);
      k.FillRandom(rng);
      if (f == 2)  // 5-5-5 has no top bit to carry through a colour word
        for (int y = 0; y < 15; ++y)
          for (int x = 0; x < 20; ++x) k.SetRaw(x, y, k.Raw(x, y) & 0x7FFFu);
      Canvas ref = k;  // a copy, not bound as the destination
      const std::vector<uint8_t> orig = k.Memory();
      const int l = static_cast<int>(rng() % 20), t = static_cast<int>(rng() % 15);
      // The sizes run from 0 up to the canvas edge, so empty rectangles occur but none reaches
      // outside.
      const int32_t r[4] = {l, t, l + static_cast<int>(rng() % static_cast<unsigned>(21 - l)),
                            t + static_cast<int>(rng() % static_cast<unsigned>(16 - t))};
      // Remainder 0 mirrors horizontally, 1 vertically and 2 both ways.
      const int h = trial % 3 != 1, v = trial % 3 != 0;
      RAST_MirrorRect(r, h, v);
      // Each pixel of the rectangle now holds its mirror partner.
      for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x) {
          const int px = h ? r[0] + r[2] - 1 - x : x, py = v ? r[1] + r[3] - 1 - y : y;
          ASSERT_EQ(k.Raw(x, y), ref.Raw(px, py)) << f << " " << trial;
        }
      // Mirroring is its own inverse, so a second call must restore the memory exactly.
      RAST_MirrorRect(r, h, v);
      ASSERT_EQ(k.Memory(), orig) << "format " << f << " trial " << trial;
    }
}

TEST_F(RectEffectsTest, MirrorPartnerOutsideTheViewportReadsZero) {
  Canvas c(4, 6, 1);
  // Counting from 1 makes a 0 in the result mean a partner read from outside. Pixels 0 and 1
  // become 0, pixels 2 and 3 swap, and pixels 4 and 5 keep 5 and 6 because they are not written.
  for (int x = 0; x < 6; ++x) c.SetRaw(x, 0, static_cast<uint32_t>(x + 1));
  RAST_SetBufferViewPort(0, 0, 4, 1);
  const int32_t rect[4] = {0, 0, 6, 1};  // partners of 0, 1 are 5, 4: outside
  RAST_MirrorRect(rect, 1, 0);
  const uint32_t want[6] = {0, 0, 4, 3, 5, 6};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(c.Raw(x, 0), want[x]) << x;
}

// The exchanges written out pixel by pixel, as point reads and copy dots:
// a pixel outside the viewport reads 0 and is not written.
// The pixels are reached through get(x, y) and set(x, y, raw) in format f.
void RefMirror(int f, const std::function<uint32_t(int, int)>& get,
               const std::function<void(int, int, uint32_t)>& set, const int (&view)[4],
               const int32_t (&r)[4], bool h, bool v) {
  // 64-bit values keep the widths and the partner sums from overflowing for any int32 rectangle.
  const int64_t l = r[0], t = r[1], rt = r[2], b = r[3], w = rt - l, hg = b - t;
  const auto in = [&](int64_t x, int64_t y) {
    return x >= view[0] && x < view[2] && y >= view[1] && y < view[3];
  };
  const auto exchange = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const bool in1 = in(x1, y1), in2 = in(x2, y2);
    // Both pixels are read before either is written, otherwise the second would receive its own
    // value back. The order of the two writes also counts when both positions share bytes: the
    // second write wins.
    const uint32_t a = in1 ? WordOf(get(int(x1), int(y1)), f) : 0;
    const uint32_t d = in2 ? WordOf(get(int(x2), int(y2)), f) : 0;
    if (in1) set(int(x1), int(y1), ValueOf(d, f));
    if (in2) set(int(x2), int(y2), ValueOf(a, f));
  };
  // Half the width is enough, since each exchange settles two pixels. With an odd width the middle
  // pixel is its own partner and is never touched, so it keeps even the bits a colour word cannot
  // carry.
  if (h && !v) {
    for (int64_t y = t; y < b; ++y)
      for (int64_t x = l; x < l + w / 2; ++x) exchange(x, y, l + rt - 1 - x, y);
  } else if (v && !h) {
    for (int64_t y = t; y < t + hg / 2; ++y)
      for (int64_t x = l; x < rt; ++x) exchange(x, y, x, t + b - 1 - y);
  } else {
    for (int64_t y = t; y < t + hg / 2; ++y)
      for (int64_t x = l; x < rt; ++x) exchange(x, y, l + rt - 1 - x, t + b - 1 - y);
    // In an odd height the middle row is its own partner row, so just its left half is walked;
    // walking all of it would swap each pair twice and undo the work. The hg > 0 test is needed
    // because a negative odd height also has a non-zero remainder.
    if (hg > 0 && hg % 2 != 0)
      for (int64_t x = l; x < l + w / 2; ++x) exchange(x, t + hg / 2, l + rt - 1 - x, t + hg / 2);
  }
}

// Random viewports and rectangles reaching past them on every side, so that
// pairs fall wholly inside, half inside and wholly outside the viewport.
TEST_F(RectEffectsTest, MirrorMatchesPixelExchangesWithAnyViewport) {
  constexpr int kW = 45, kH = 13;
  std::mt19937 rng(91);
  for (int trial = 0; trial < 600; ++trial) {
    const int f = kFormats[trial % 5];
    Canvas c(f, kW, kH);
    c.FillRandom(rng);
    Canvas ref = c;
    const int vl = int(rng() % kW), vt = int(rng() % kH);
    // The right edge lies between vl + 1 and kW, so the viewport is never empty and never leaves
    // the canvas; the bottom edge works the same way.
    const int view[4] = {vl, vt, vl + 1 + int(rng() % uint32_t(kW - vl)),
                         vt + 1 + int(rng() % uint32_t(kH - vt))};
    RAST_SetBufferViewPort(view[0], view[1], view[2], view[3]);
    // Gives -10 to extent + 9. The corners are drawn independently, so right may be less than
    // left; the reference's loops then do nothing, and the library must do the same.
    const auto coord = [&](int extent) { return int32_t(rng() % uint32_t(extent + 20)) - 10; };
    const int32_t r[4] = {coord(kW), coord(kH), coord(kW), coord(kH)};
    const bool h = trial % 3 != 1, v = trial % 3 != 0;
    RAST_MirrorRect(r, h, v);
    RefMirror(
        f, [&](int x, int y) { return ref.Raw(x, y); },
        [&](int x, int y, uint32_t raw) { ref.SetRaw(x, y, raw); }, view, r, h, v);
    ASSERT_EQ(c.Memory(), ref.Memory()) << "format " << f << " trial " << trial;
  }
}

// Rows closer together than the viewport is wide share pixels: the
// exchanges then happen one pair at a time, in order, as pixel by pixel.
TEST_F(RectEffectsTest, MirrorWithRowsSharingPixelsExchangesInOrder) {
  for (int f : kFormats)
    for (const int flags : {1, 2, 3}) {
      const int bytes = Bytes(f), pitch = 3 * bytes;  // rows 3 pixels apart, 10 wide
      // Pixel (3, 0) has the same address as (0, 1). The last row still needs its full 10 pixels
      // beyond its start, hence the extra bytes.
      std::vector<uint8_t> mem(size_t(pitch * 12 + 10 * bytes)), ref;
      std::mt19937 rng(uint32_t(f + 10 * flags));
      for (uint8_t& b : mem) b = uint8_t(rng());
      ref = mem;
      const auto at = [&](std::vector<uint8_t>& m, int x, int y) {
        return m.data() + ptrdiff_t{y} * pitch + ptrdiff_t{x} * bytes;
      };
      // RAST_MirrorRect is given no buffer, so the memory has to be bound first, and then the
      // viewport set on it.
      RAST_SetBuffer(mem.data(), pitch, f);
      const int view[4] = {0, 0, 10, 12};
      RAST_SetBufferViewPort(view[0], view[1], view[2], view[3]);
      const int32_t r[4] = {0, 0, 10, 12};
      RAST_MirrorRect(r, flags & 1, flags >> 1);
      RefMirror(
          f, [&](int x, int y) { return ov_test::ReadPixelWord(at(ref, x, y), bytes); },
          [&](int x, int y, uint32_t raw) { ov_test::WritePixelWord(at(ref, x, y), bytes, raw); },
          view, r, (flags & 1) != 0, (flags >> 1) != 0);
      ASSERT_EQ(mem, ref) << "format " << f << " flags " << flags;
    }
}

// A rectangle far larger than the buffer: every partner of a viewport pixel
// lies outside, so the viewport becomes 0 and nothing else changes (the
// pairs outside are never visited, so this returns at once).
TEST_F(RectEffectsTest, MirrorOfAHugeRectangleClearsOnlyTheViewport) {
  // The width of 4000000000 does not fit in a signed 32-bit integer. The partner of x is -1 - x,
  // so columns 3 to 16 pair with -4 to -17.
  const int32_t huge[4] = {-2000000000, -2000000000, 2000000000, 2000000000};
  for (int f : kFormats)
    for (const int flags : {1, 2, 3}) {
      Canvas c(f, 20, 9);
      std::mt19937 rng(uint32_t(f * 7 + flags));
      c.FillRandom(rng);
      Canvas ref = c;
      RAST_SetBufferViewPort(3, 2, 17, 8);
      RAST_MirrorRect(huge, flags & 1, flags >> 1);
      for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 17; ++x) ref.SetRaw(x, y, 0);
      ASSERT_EQ(c.Memory(), ref.Memory()) << "format " << f << " flags " << flags;
    }
}

// The reference of each quality, from the formulas.
uint32_t RefScale(const Canvas& s, const SurfaceDesc* sd, int quality, int64_t u, int64_t v,
                  const std::function<uint32_t(int, int)>& word) {
  // u and v carry 16 fraction bits, of which the upper 8 become the blend weights. At 98304, for
  // example, the pixel is 1 and the fraction 128, halfway to the next one.
  const int ix = static_cast<int>(u >> 16), iy = static_cast<int>(v >> 16);
  const uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF),
                 fy = static_cast<uint32_t>((v >> 8) & 0xFF);
  const auto peek = [&](int x, int y) {
    return x >= sd->viewLeft && x < sd->viewRight && y >= sd->viewTop && y < sd->viewBottom
               ? word(x, y)
               : 0u;
  };
  if (quality == 0) return peek(ix, iy);
  uint32_t out = 0;
  if (quality == 1) {
    // Quality 1 ignores the source viewport: it reads directly and stops at the surface edge,
    // where the last pixel is blended with itself.
    const int x1 = ix + 1 < s.width() ? ix + 1 : ix, y1 = iy + 1 < s.height() ? iy + 1 : iy;
    const uint32_t p[4] = {word(ix, iy), word(x1, iy), word(ix, y1), word(x1, y1)};
    for (int sh = 0; sh < 32; sh += 8) {
      const double top = Byte(p[0], sh) * (256.0 - fx) + Byte(p[1], sh) * fx;
      const double bot = Byte(p[2], sh) * (256.0 - fx) + Byte(p[3], sh) * fx;
      out |= static_cast<uint32_t>(std::floor((top * (256 - fy) + bot * fy) / 65536.0)) << sh;
    }
    return out;
  }
  // The remaining quality keeps neighbours within the viewport, but the base pixel may still lie
  // outside and then counts as 0. If the base is at viewRight or beyond, its neighbour is actually
  // the last viewport column to its left.
  const int x1 = std::min(ix + 1, sd->viewRight - 1), y1 = std::min(iy + 1, sd->viewBottom - 1);
  const uint32_t p[4] = {peek(ix, iy), peek(x1, iy), peek(ix, y1), peek(x1, y1)};
  // Each weight is rounded down separately, so together they may fall short of 256. With both
  // fractions 1 they are 254, 0, 0 and 0, and a channel of 255 comes out as 253; with both 0 the
  // first is 256 and the pixel is exact.
  const uint32_t w[4] = {((256 - fx) * (256 - fy)) >> 8, ((256 - fy) * fx) >> 8,
                         (fy * 256 - fx * fy) >> 8, fx * fy / 256};
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += Byte(p[k], sh) * w[k];
    out |= ((sum >> 8) & 0xFF) << sh;
  }
  return out;
}

TEST_F(RectEffectsTest, ScaleFollowsEachQualityUpAndDown) {
  struct Size {
    int sw, sh, dw, dh;
  };
  const Size sizes[] = {
      {2, 2, 4, 4}, {7, 5, 19, 13}, {19, 13, 7, 5}, {10, 10, 10, 10}, {1, 9, 3, 2}};
  for (int f : kFormats)
    for (const Size& z : sizes)
      for (int q : {0, 1, 1111}) {
        std::mt19937 rng(41);
        Canvas s(f, z.sw, z.sh);
        s.FillRandom(rng);
        SurfaceDesc* sd = RAST_AllocSurfaceDesc(f, s.pixels(), s.pitch(), z.sw, z.sh);
        // The source viewport is narrowed just for the qualities that respect it, and when the
        // image is wide enough to leave a column.
        if (q != 1 && z.sw > 2) RAST_SetSurfaceDescVP(sd, 1, 0, z.sw - 1, z.sh);
        for (int df : kFormats) {
          Canvas d(df, z.dw, z.dh);
          SurfaceDesc* dd = RAST_AllocSurfaceDesc(df, d.pixels(), d.pitch(), z.dw, z.dh);
          // A dst viewport inside the image: the pixels outside it stay 0.
          const bool narrow = df == 4 && z.dw > 2 && z.dh > 2;
          if (narrow) RAST_SetSurfaceDescVP(dd, 1, 1, z.dw - 1, z.dh - 1);
          RAST_ScaleSurface(sd, dd, q);
          // The steps come from the full image sizes, not from the viewports, and are rounded
          // down, so the last sample stays inside the source. From 7 to 19 pixels the step is
          // 24144, and column 18 reads pixel 6.
          const int64_t sx = int64_t{z.sw} * 65536 / z.dw, sy = int64_t{z.sh} * 65536 / z.dh;
          for (int i = 0; i < z.dh; ++i)
            for (int j = 0; j < z.dw; ++j) {
              const uint32_t c = RefScale(s, sd, q, j * sx, i * sy,
                                          [&](int x, int y) { return WordOf(s.Raw(x, y), f); });
              const bool in = !narrow || (j >= 1 && j < z.dw - 1 && i >= 1 && i < z.dh - 1);
              ASSERT_EQ(d.Raw(j, i), in ? ValueOf(c, df) : 0u)
                  << f << "->" << df << " q" << q << " " << j << "," << i;
            }
          EXPECT_TRUE(d.GuardsIntact());
          RAST_FreeSurfaceDesc(dd);
        }
        RAST_FreeSurfaceDesc(sd);
      }
}

// Source and destination in one buffer: each destination pixel is written
// before the next sample is read, so later samples read pixels already
// scaled, exactly as pixel-by-pixel peeks and pokes would.
TEST_F(RectEffectsTest, ScaleWithinOneBufferReadsPixelsAlreadyWritten) {
  struct Case {
    int sx, sy, sw, sh, dw, dh;  // source corner and size, destination size (at 0, 0)
  };
  const Case cases[] = {{0, 0, 12, 8, 24, 16}, {3, 2, 9, 7, 20, 15}, {0, 0, 24, 16, 13, 9}};
  for (int f : kFormats)
    for (const Case& k : cases)
      for (int q : {0, 1}) {
        Canvas c(f, 24, 16);
        std::mt19937 rng(uint32_t(f * 31 + q));
        c.FillRandom(rng);
        Canvas ref = c;
        // The source is a window in the same canvas, with the canvas's pitch but its own origin;
        // the reference therefore adds k.sx and k.sy to each read.
        SurfaceDesc* sd = RAST_AllocSurfaceDesc(f, c.At(k.sx, k.sy), c.pitch(), k.sw, k.sh);
        SurfaceDesc* dd = RAST_AllocSurfaceDesc(f, c.pixels(), c.pitch(), k.dw, k.dh);
        RAST_ScaleSurface(sd, dd, q);
        const Canvas bounds(f, k.sw, k.sh);  // RefScale's source bounds only
        const int64_t stepX = int64_t{k.sw} * 65536 / k.dw, stepY = int64_t{k.sh} * 65536 / k.dh;
        for (int i = 0; i < k.dh; ++i)
          for (int j = 0; j < k.dw; ++j) {
            const uint32_t w = RefScale(bounds, sd, q, j * stepX, i * stepY, [&](int x, int y) {
              return WordOf(ref.Raw(k.sx + x, k.sy + y), f);
            });
            // Storing at once is what makes later samples see it. Doubling from the same corner
            // with quality 0, column 1 takes pixel 0, and column 2 then reads pixel 1, which now
            // holds that value.
            ref.SetRaw(j, i, ValueOf(w, f));
          }
        ASSERT_EQ(c.Memory(), ref.Memory()) << "format " << f << " q" << q << " " << k.sw;
        RAST_FreeSurfaceDesc(sd);
        RAST_FreeSurfaceDesc(dd);
      }
}

TEST_F(RectEffectsTest, ScaleOtherQualityOrEmptyDestinationDoesNothing) {
  Canvas s(4, 2, 2), d(4, 4, 4);
  // A non-zero source, so that a single written pixel would show in the destination.
  s.Clear(0x123456);
  SurfaceDesc* sd = RAST_AllocSurfaceDesc(4, s.pixels(), s.pitch(), 2, 2);
  SurfaceDesc* dd = RAST_AllocSurfaceDesc(4, d.pixels(), d.pitch(), 4, 4);
  RAST_ScaleSurface(sd, dd, 7);
  EXPECT_TRUE(d.Changed().empty());
  dd->width = 0;
  RAST_ScaleSurface(sd, dd, 0);  // would divide by zero
  dd->width = 4;
  dd->height = -1;
  RAST_ScaleSurface(sd, dd, 1);
  EXPECT_TRUE(d.Changed().empty());
  RAST_FreeSurfaceDesc(sd);
  RAST_FreeSurfaceDesc(dd);
}

TEST_F(RectEffectsTest, MoveMapBlockCopiesAndReportsTransparency) {
  std::mt19937 rng(43);
  for (int sf : kFormats)
    for (int df : kFormats) {
      Canvas s(sf, 12, 9), d(df, 14, 10);
      s.FillRandom(rng);
      d.FillRandom(rng);
      // For format 5 transparency means a top byte other than 0xFF, so random alpha would always
      // report it.
      if (sf == 5)  // opaque everywhere but maybe one pixel
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 12; ++x) s.SetRaw(x, y, s.Raw(x, y) | 0xFF000000u);
      const uint32_t mask = 0xFF00FFu;
      // Half of the format pairs get one transparent pixel, at (7, 5) within the copied rectangle,
      // so both return values are tested.
      const bool plant = (sf + df) % 2 == 0;
      if (plant) s.SetRaw(7, 5, sf == 5 ? 0x7F123456u : ValueOf(mask, sf));
      Canvas db = d;
      SurfaceDesc* sd = RAST_AllocSurfaceDesc(sf, s.pixels(), s.pitch(), 12, 9);
      SurfaceDesc* dd = RAST_AllocSurfaceDesc(df, d.pixels(), d.pitch(), 14, 10);
      // One entry for each column of the rectangle, 10 - 2 = 8.
      std::vector<uint32_t> row(8, 0xDEADBEEFu);
      const int32_t got = RAST_CopyRect_MoveMapBlk(sd, 2, 3, 10, 8, dd, 5, 4, row.data(), mask);
      bool want = false;
      for (int y = 3; y < 8; ++y)
        for (int x = 2; x < 10; ++x) {
          const uint32_t c = WordOf(s.Raw(x, y), sf);
          // The mask has to lose the same low bits as the pixels did: in format 1, 0xFF00FF is
          // compared as 0xF800F8.
          const uint32_t trunc = sf == 1 ? mask & 0xF8FCF8u : sf == 2 ? mask & 0xF8F8F8u : mask;
          want = want || (sf == 5 ? (c >> 24) != 0xFF : c == trunc);
        }
      EXPECT_EQ(got, want ? 1 : 0) << sf << "->" << df;
      // Checks the test data itself: random 16-bit pixels could match the mask by chance, and the
      // case meant to be opaque would then prove nothing.
      EXPECT_EQ(want, plant);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
          const bool in = x >= 5 && x < 13 && y >= 4 && y < 9;
          const uint32_t w = in ? ValueOf(WordOf(s.Raw(x - 3, y - 1), sf), df) : db.Raw(x, y);
          ASSERT_EQ(d.Raw(x, y), w) << sf << "->" << df << " " << x << "," << y;
        }
      EXPECT_TRUE(d.GuardsIntact());
      RAST_FreeSurfaceDesc(sd);
      RAST_FreeSurfaceDesc(dd);
    }
}

TEST_F(RectEffectsTest, MoveMapBlockOverlappingOneBufferAndBadArguments) {
  for (int dy : {-2, 0, 2})
    for (int dx : {-3, 3}) {
      std::mt19937 rng(47);
      Canvas c(4, 16, 12);
      c.FillRandom(rng);
      Canvas o = c;
      SurfaceDesc* d = RAST_AllocSurfaceDesc(4, c.pixels(), c.pitch(), 16, 12);
      std::vector<uint32_t> row(8);
      // The shifts go left and right, up, down and along the same rows. The result must equal a
      // copy from the untouched snapshot, so no source pixel may be overwritten before it is read.
      RAST_CopyRect_MoveMapBlk(d, 4, 3, 12, 9, d, 4 + dx, 3 + dy, row.data(), 0);
      for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 12; ++x) ASSERT_EQ(c.Raw(x + dx, y + dy), o.Raw(x, y)) << dx << dy;
      RAST_FreeSurfaceDesc(d);
    }
  Canvas c(4, 4, 4);
  // The whole canvas has the mask colour, so a copy that ran would return 1; a return of 0 shows
  // that the call was refused.
  c.Clear(0xFF00FF);
  SurfaceDesc* d = RAST_AllocSurfaceDesc(4, c.pixels(), c.pitch(), 4, 4);
  uint32_t row[4];
  EXPECT_EQ(RAST_CopyRect_MoveMapBlk(d, 0, 0, 2, 2, d, 2, 2, nullptr, 0xFF00FF), 0);
  d->format = 6;
  EXPECT_EQ(RAST_CopyRect_MoveMapBlk(d, 0, 0, 2, 2, d, 2, 2, row, 0xFF00FF), 0);
  d->format = 0;
  EXPECT_EQ(RAST_CopyRect_MoveMapBlk(d, 0, 0, 2, 2, d, 2, 2, row, 0xFF00FF), 0);
  EXPECT_EQ(c.Changed(0xFF00FF).size(), 0u);
  RAST_FreeSurfaceDesc(d);
}

TEST_F(RectEffectsTest, PrepareFXBuildsAlphaFromTheMaskColour) {
  std::mt19937 rng(53);
  for (int sf : kFormats)
    for (int df : kFormats) {
      Canvas s(sf, 9, 6), d(df, 11, 8);  // dst larger: the extra pixels become 0
      s.FillRandom(rng);
      d.FillRandom(rng);
      const uint32_t magenta = 0xFF00FFu;
      for (int x = 0; x < 9; x += 2) s.SetRaw(x, 1, ValueOf(magenta, sf));
      SurfaceDesc* sd = RAST_AllocSurfaceDesc(sf, s.pixels(), s.pitch(), 9, 6);
      RAST_SetSurfaceDescMaskColour(sd, magenta);
      SurfaceDesc* dd = RAST_AllocSurfaceDesc(df, d.pixels(), d.pitch(), 11, 8);
      RAST_PrepareFXSurface(sd, dd, 0);
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 11; ++j) {
          uint32_t c = (j < 9 && i < 6) ? WordOf(s.Raw(j, i), sf) : 0;
          // Other destinations get the colour without its top byte. For format 5, sources up to
          // format 3 get alpha 0 on the mask colour and 0xFF elsewhere, while the remaining
          // sources pass their own top byte through. Pixels past the source stay entirely 0, alpha
          // included.
          if (df != 5)
            c &= 0xFFFFFF;
          else if (sf <= 3 && j < 9 && i < 6)
            c = (c & 0xFFFFFF) | ((c == (sf == 1   ? magenta & 0xF8FCF8u
                                         : sf == 2 ? magenta & 0xF8F8F8u
                                                   : magenta))
                                      ? 0u
                                      : 0xFF000000u);
          ASSERT_EQ(d.Raw(j, i), ValueOf(c, df)) << sf << "->" << df << " " << j << "," << i;
        }
      if (sf == 1 && df == 5) {
        // Row 1 had the mask colour planted in its even columns, so its alpha must alternate; this
        // checks the result without the reference formula.
        for (int x = 0; x < 9; ++x) EXPECT_EQ(d.Raw(x, 1) >> 24, x % 2 == 0 ? 0u : 0xFFu);
      }
      EXPECT_TRUE(d.GuardsIntact());
      const std::vector<uint8_t> after = d.Memory();
      RAST_PrepareFXSurface(sd, dd, 1);  // a non-zero flag does nothing
      EXPECT_EQ(d.Memory(), after);
      RAST_FreeSurfaceDesc(sd);
      RAST_FreeSurfaceDesc(dd);
    }
}

TEST_F(RectEffectsTest, NullDescriptorsDoNothing) {
  Canvas c(4, 4, 4);
  c.Clear(0x123456u);
  SurfaceDesc* d = RAST_AllocSurfaceDesc(4, c.pixels(), c.pitch(), 4, 4);
  RAST_FillRect_GreyScale(nullptr);
  RAST_FillRect_Light(nullptr, 0, 0, 255.0f, 1.0f, 0);
  RAST_FillRect_PhongMap(nullptr, 0, 0, 0xFFFFFFu, 255.0f, 1.0f, 0);
  RAST_FillRect_Blur(nullptr, 9.0f);
  // With two descriptors, each is passed as null in turn while the other is valid, so a call that
  // cleared or copied before testing both would change the canvas.
  RAST_ScaleSurface(nullptr, d, 0);
  RAST_ScaleSurface(d, nullptr, 1);
  RAST_PrepareFXSurface(nullptr, d, 0);
  RAST_PrepareFXSurface(d, nullptr, 0);
  uint32_t row[4];
  EXPECT_EQ(RAST_CopyRect_MoveMapBlk(nullptr, 0, 0, 2, 2, d, 0, 0, row, 0), 0);
  EXPECT_EQ(RAST_CopyRect_MoveMapBlk(d, 0, 0, 2, 2, nullptr, 0, 0, row, 0), 0);
  EXPECT_TRUE(c.Changed(0x123456u).empty());
  RAST_FreeSurfaceDesc(d);
}

}  // namespace
}  // namespace prims_test
