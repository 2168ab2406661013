// The effects that run on one surface made current for the call: each
// command against the rectangle effect called directly on a twin of the
// storage with the same viewport, on every kind of surface in every format,
// also while the host holds it locked; the surface that was current and the
// rasteriser's viewport given back; the blur against a plain 3 x 3 sum; and
// the calls that must do nothing.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/vm_gfx_effects/effects_fixture.h"
#include "tests/vm_gfx_effects/failing_alloc.h"
#include "vm/gfx/image_effects.h"

namespace gfx_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The blur as written: for each pixel of the viewport the nine pixels of a
// snapshot around it, wrapping around inside the viewport, each channel's
// sum divided in single precision, truncated and clamped, the pixel written
// with alpha 0.
void PlainBlur(Twin& twin, const OV_Viewport& v, float divisor) {
  // The equality also catches -0.0, and NaN needs its own check because it compares unequal to
  // everything. Returning here, before the twin is bound, leaves its pixels and their alpha as
  // they were.
  if (divisor == 0 || std::isnan(divisor)) return;
  // The divisor is held to -255 to 255, so 300 acts as 255 and negative infinity as -255. Nine
  // channels of 255 sum to 2295, and 2295 / 255 gives 9, not the 7 that 300 would give.
  divisor = std::fmin(std::fmax(divisor, -255.0f), 255.0f);
  SurfaceDesc* d = EffectsTest::DescribeTwin(twin, v);
  const int32_t w = v.right - v.left, h = v.bottom - v.top;
  // The product is taken in int32_t before the cast, so this helper relies on the small viewports
  // used here.
  std::vector<uint32_t> snap(static_cast<size_t>(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      snap[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          RAST_PeekSurface(d, v.left + x, v.top + y);
  // The whole viewport is in the snapshot by now, so the dots written below cannot feed into the
  // sums of later pixels.
  RAST_FreeSurfaceDesc(d);
  twin.BindDest(v);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t out = 0;
      // Red, green and blue are summed apart so that no carry crosses between channels. Shift 24
      // is left out, which is why the written pixel ends up with alpha 0.
      for (const int shift : {16, 8, 0}) {
        int32_t sum = 0;
        for (int32_t j = -1; j <= 1; ++j)
          for (int32_t i = -1; i <= 1; ++i) {
            // Adding w or h before the remainder keeps the operand from going negative: in a row
            // of 4, column 0 with i = -1 gives (0 - 1 + 4) % 4 = 3. With a height of 1 all three
            // values of j land on row 0, so that row counts three times.
            const int32_t sx = (x + i + w) % w, sy = (y + j + h) % h;
            sum += static_cast<int32_t>(
                (snap[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)] >>
                 shift) &
                0xFF);
          }
        const float q = std::trunc(static_cast<float>(sum) / divisor);
        // The range is tested while the value is still a float, because casting a negative or too
        // large float to an unsigned integer is undefined. A divisor of 0.001 can give a quotient
        // near 2295000, which becomes 255, and a negative divisor gives 0.
        const uint32_t c = q >= 255.0f ? 255u : q <= 0.0f ? 0u : static_cast<uint32_t>(q);
        out |= c << shift;
      }
      RAST_FastDot(v.left + x, v.top + y, out, 1);
    }
  }
}

// One command and the rasteriser call it stands for, made on a twin of the
// surface's drawing storage with the surface's viewport.
struct EffectCase {
  std::string name;
  // Takes the surface number and goes through the public command, which has to find the drawing
  // storage and viewport by itself.
  std::function<void(int32_t)> command;
  // Takes the twin and the viewport explicitly, so it needs no current surface and leaves the real
  // storage alone.
  std::function<void(Twin&, const OV_Viewport&)> direct;
};

// A call on a description of the twin.
std::function<void(Twin&, const OV_Viewport&)> OnDesc(const std::function<void(SurfaceDesc*)>& f) {
  // The callable is captured by copy because the returned function outlives the reference passed
  // in. The description lives just for the one call and is made afresh from the twin each time.
  return [f](Twin& twin, const OV_Viewport& v) {
    SurfaceDesc* d = EffectsTest::DescribeTwin(twin, v);
    f(d);
    RAST_FreeSurfaceDesc(d);
  };
}

std::vector<EffectCase> Cases() {
  std::vector<EffectCase> out;
  for (const float percent : {50.0f, 100.0f, 400.0f, -20.0f, 0.0f}) {
    out.push_back({Call("OV_ImageFade", percent), [=](int32_t n) { OV_ImageFade(n, percent); },
                   OnDesc([=](SurfaceDesc* d) { RAST_FillRect_Fade(d, percent); })});
  }
  out.push_back({"OV_ImageGreyScale", [](int32_t n) { OV_ImageGreyScale(n); },
                 OnDesc([](SurfaceDesc* d) { RAST_FillRect_GreyScale(d); })});
  // Besides 0 and 1 the flags include 3 and 2, so a command that passes on something other than
  // the given values can show up against the direct call. The pair 0, 0 covers no flip at all.
  for (const std::pair<int32_t, int32_t>& flip :
       std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}, {1, 1}, {3, 2}, {0, 0}}) {
    const int32_t h = flip.first, v = flip.second;
    out.push_back({Call("OV_ImageMirror", h, v), [=](int32_t n) { OV_ImageMirror(n, h, v); },
                   [=](Twin& twin, const OV_Viewport& vp) {
                     // RAST_MirrorRect takes no description; it works on the bound destination, so
                     // the twin has to be bound first.
                     twin.BindDest(vp);
                     const int32_t rect[4] = {vp.left, vp.top, vp.right, vp.bottom};
                     RAST_MirrorRect(rect, h, v);
                   }});
  }
  for (const std::pair<uint32_t, int32_t>& box :
       std::vector<std::pair<uint32_t, int32_t>>{{0x00FF00FFu, 256 | 2},
                                                 {0x0000FF00u, 512 | 2},
                                                 {0xFFFFFFFFu, 1024 | 2},
                                                 {0x80123456u, 1},
                                                 {0x40804020u, 16 | 2}}) {
    const uint32_t colour = box.first;
    const int32_t mode = box.second;
    out.push_back({Call("OV_ImageRGBMask", colour, mode),
                   [=](int32_t n) { OV_ImageRGBMask(n, colour, mode); },
                   [=](Twin& twin, const OV_Viewport& vp) {
                     twin.BindDest(vp);
                     RAST_Box(vp.left, vp.top, vp.right, vp.bottom, colour, mode);
                   }});
  }
  struct Spot {
    int32_t cx, cy;
    float intensity, falloff;
  };
  // The second spot lies outside the viewport of every subject, the third has no intensity, and
  // the last pairs a huge intensity with an infinite negative falloff. Both the phong map and the
  // light run with each spot.
  for (const Spot s : {Spot{5, 6, 300.0f, 12.5f}, Spot{-3, 40, 255.0f, 0.0f},
                       Spot{2, 2, 0.0f, 1.0f}, Spot{8, 3, 1e30f, -kInf}}) {
    const uint32_t colour = 0xFFC08040u;
    out.push_back(
        {Call("OV_ImagePhongMap", s.cx, s.cy, colour, s.intensity, s.falloff),
         [=](int32_t n) { OV_ImagePhongMap(n, s.cx, s.cy, colour, s.intensity, s.falloff); },
         OnDesc([=](SurfaceDesc* d) {
           RAST_FillRect_PhongMap(d, s.cx, s.cy, colour, s.intensity, s.falloff, 0);
         })});
    out.push_back({Call("OV_ImageLight", s.cx, s.cy, s.intensity, s.falloff),
                   [=](int32_t n) { OV_ImageLight(n, s.cx, s.cy, s.intensity, s.falloff); },
                   OnDesc([=](SurfaceDesc* d) {
                     RAST_FillRect_Light(d, s.cx, s.cy, s.intensity, s.falloff, 0);
                   })});
  }
  // 300 and negative infinity exercise the clamp to 255 and -255, 0.001 saturates any channel
  // whose sum is not 0, and 4.5 is a divisor that is not whole.
  for (const float divisor : {9.0f, 4.5f, -3.0f, 300.0f, 0.001f, -kInf}) {
    // The expected pixels come from PlainBlur, written out in this test, rather than from a single
    // rasteriser effect as in the other cases.
    out.push_back({Call("OV_ImageBlur", divisor), [=](int32_t n) { OV_ImageBlur(n, divisor); },
                   [=](Twin& twin, const OV_Viewport& v) { PlainBlur(twin, v, divisor); }});
  }
  return out;
}

// The parameter is the pixel format, used for the subjects and, through the seed, for the random
// pixels.
class EffectOracle : public EffectsTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EffectOracle, EveryEffectMatchesTheRasteriserOnATwin) {
  const int32_t format = GetParam();
  const std::vector<Subject> subjects = MakeSubjects(format);
  // Another surface is current around every command.
  const int32_t other = MakeScreen(format == 4 ? 1 : 4, 12, 10);
  OV_SurfaceSetViewport(other, 1, 2, 9, 7);
  uint32_t seed = BaseSeed() + static_cast<uint32_t>(format);
  for (const Subject& s : subjects) {
    for (const EffectCase& c : Cases()) {
      for (const bool hostLocked : {false, true}) {
        SCOPED_TRACE(std::string(s.what) + ", " + c.name + (hostLocked ? ", host-locked" : ""));
        // New random pixels each round keep one effect's result from becoming the next one's
        // input. The painting has to come before the twins are taken, as they must hold what the
        // command will read.
        PaintAll(++seed);
        OV_SetCurrentSurface(other);
        Twins twins = TwinAll();
        if (hostLocked) {
          ASSERT_EQ(OV_LockSurface(s.n), 1);
        }
        // Counted after the host's lock, so that lock belongs to the starting state and is not put
        // down to the command.
        const Census before = Count();
        c.command(s.n);
        // The current surface and the rasteriser's viewport are checked before the direct call,
        // which may bind the twin as the destination and so disturb the rasteriser's state.
        EXPECT_EQ(OV_GetCurrentSurface(), other);
        EXPECT_TRUE(RasteriserViewportIs(*OV_GetViewportPtr(other)));
        c.direct(twins.Of(StorageOf(s.n)), *OV_GetViewportPtr(s.n));
        // Just the twin of the drawing storage had the effect applied, and the others still hold
        // the pixels from before. A match therefore also shows that the command left other
        // surfaces alone, as well as the second storage of the image that has two.
        EXPECT_TRUE(twins.Match());
        if (hostLocked) {
          EXPECT_TRUE(Sound(before, {s.n}));
          OV_UnLockSurface(s.n);
        } else {
          EXPECT_TRUE(Sound(before));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EffectOracle, ::testing::Values(1, 2, 3, 4, 5));

// The blur's edge cases on an FX image of format 4 with its whole viewport.
class BlurCases : public EffectsTest {
 protected:
  // Makes an image one pixel high and as wide as the list, so a test can give its input as a plain
  // row.
  int32_t Row(const std::vector<uint32_t>& pixels) {
    const int32_t screen = MakeScreen(4, 8, 8);
    const int32_t n = MakeFXImage(screen, static_cast<int32_t>(pixels.size()), 1);
    Paint(n, [&](int32_t x, int32_t) { return pixels[static_cast<size_t>(x)]; });
    return n;
  }
  static std::vector<uint32_t> RowOf(int32_t n) {
    std::vector<uint32_t> out(static_cast<size_t>(OV_SurfaceWidth(n)));
    for (size_t x = 0; x < out.size(); ++x) out[x] = PixelAt(n, static_cast<int32_t>(x), 0);
    return out;
  }
};

TEST_F(BlurCases, OneRowWrapsAroundAndSeesItselfAboveAndBelow) {
  struct Case {
    float divisor;
    std::vector<uint32_t> in, out;
  };
  // In the first case red 9 in column 0 counts three times, once per wrapped row, so 27 / 9 = 3
  // appears in columns 0, 1 and 3. With 300 clamped to 255, 2295 / 255 gives the 0x09 expected
  // below. Where the blur runs the alpha becomes 0, and where the divisor stops it the 0xFF stays.
  const std::vector<Case> cases = {
      // Column 0 sums columns 3, 0 and 1; column 3 sums 2, 3 and 0; the
      // row counts three times.
      {9.0f, {0xFF090000, 0, 0, 0xFF000009}, {0x030003, 0x030000, 0x000003, 0x030003}},
      // A uniform row stays as it is, its alpha cleared.
      {9.0f, {0x80405060, 0x80405060, 0x80405060}, {0x405060, 0x405060, 0x405060}},
      // Sums of nine 255s through divisors that saturate, darken and blacken.
      {1.0f, {0x10FFFFFF, 0x10FFFFFF}, {0xFFFFFF, 0xFFFFFF}},
      {300.0f, {0x00FFFFFF, 0x00FFFFFF}, {0x090909, 0x090909}},
      {-9.0f, {0x00FFFFFF, 0x00123456}, {0, 0}},
      // Divisors that do nothing.
      {0.0f, {0xFF010203, 0xFF040506}, {0xFF010203, 0xFF040506}},
      {-0.0f, {0xFF010203, 0xFF040506}, {0xFF010203, 0xFF040506}},
      {kNaN, {0xFF010203, 0xFF040506}, {0xFF010203, 0xFF040506}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "divisor " << c.divisor);
    const int32_t n = Row(c.in);
    const Census before = Count();
    OV_ImageBlur(n, c.divisor);
    EXPECT_EQ(RowOf(n), c.out);
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(BlurCases, ADotSpreadsToItsNeighboursOnly) {
  const int32_t screen = MakeScreen(4, 8, 8);
  const int32_t n = MakeFXImage(screen, 6, 5);
  // At 2, 2 in a 6 x 5 image the neighbourhood covers columns and rows 1 to 3, so nothing wraps
  // around the edges.
  PokePixel(n, 2, 2, 0xFFFFFF);
  OV_ImageBlur(n, 9.0f);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
      // One 255 among nine pixels gives 255 / 9 = 28.3, truncated to 28, which is 0x1C.
      EXPECT_EQ(PixelAt(n, x, y), near ? 0x1C1C1Cu : 0u) << x << ", " << y;
    }
  }
}

TEST_F(BlurCases, TheWorkBankIsSizedInSixtyFourBitsAndRefusedBeyondTheLimit) {
  struct Case {
    OV_Viewport v;
    int64_t bytes;
  };
  // The size is right * 4 * bottom + 1, taken from the edges and not from the width and height: 3,
  // 2, 10, 7 needs 281 bytes although it covers 7 x 5 pixels. The limit is INT32_MAX: 23170
  // squared fits with 2147395601, 23171 squared does not. For INT32_MAX squared the product would
  // overflow even int64_t, so it has to be refused without relying on that result.
  const std::vector<Case> cases = {
      {{0, 0, 4, 1}, 17},         {{3, 2, 10, 7}, 10 * 4 * 7 + 1},
      {{0, 0, 0, 0}, 1},          {{0, 0, 23170, 23170}, int64_t{23170} * 23170 * 4 + 1},
      {{0, 0, 23171, 23171}, -1}, {{0, 0, 1, 536870911}, int64_t{INT32_MAX} - 2},
      {{0, 0, 1, 536870912}, -1}, {{0, 0, 536870912, 1}, -1},
      {{0, 0, 32767, 32767}, -1}, {{0, 0, INT32_MAX, INT32_MAX}, -1},
      {{0, 0, -1, 5}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ovm::gfx::BlurWorkBytes(c.v), c.bytes) << c.v.right << " x " << c.v.bottom;
  }
}

// The work bank (1) or the output row (2) that cannot be made: nothing
// changes, nothing is left allocated.
TEST_F(BlurCases, AWorkBankThatCannotBeMadeLeavesTheSurface) {
  const int32_t screen = MakeScreen(4, 8, 8);
  const int32_t n = Row({0xFF090000, 0, 0, 0xFF000009});
  OV_SetCurrentSurface(screen);
  for (const int32_t failing : {1, 2}) {
    const Census before = Count();
    // The refusal count must rise by exactly one, which shows that the planned failure really
    // happened and the blur did not simply skip its work.
    const int32_t refused = BanksRefused();
    FailBankIn(failing);
    OV_ImageBlur(n, 9.0f);
    // Disarmed before the checks, so that a failure still pending cannot hit anything they or the
    // next round allocate.
    FailBankIn(0);
    EXPECT_EQ(BanksRefused(), refused + 1) << failing;
    EXPECT_EQ(RowOf(n), (std::vector<uint32_t>{0xFF090000, 0, 0, 0xFF000009})) << failing;
    EXPECT_EQ(OV_GetCurrentSurface(), screen);
    EXPECT_TRUE(Sound(before)) << failing;
  }
  // The same blur on the same image now succeeds, so the two failed attempts left nothing behind
  // that blocks it.
  OV_ImageBlur(n, 9.0f);
  EXPECT_EQ(RowOf(n), (std::vector<uint32_t>{0x030003, 0x030000, 0x000003, 0x030003}));
}

// ---- Calls that do nothing --------------------------------------------------------

// Every effect once, with arguments that would change every pixel.
void EveryEffect(int32_t n) {
  OV_ImageFade(n, 50.0f);
  OV_ImageGreyScale(n);
  OV_ImageMirror(n, 1, 1);
  OV_ImageRGBMask(n, 0x00FF0000, 2);
  OV_ImagePhongMap(n, 3, 3, 0xFFFFFF, 255.0f, 1.0f);
  OV_ImageLight(n, 3, 3, 100.0f, 1.0f);
  OV_ImageBlur(n, 2.0f);
}

TEST_F(EffectsTest, NumbersThatAreNoSurfaceChangeNothing) {
  const std::vector<Subject> subjects = MakeSubjects(4);
  // Index 1 is the FX image, by the order in which MakeSubjects builds its list.
  const int32_t current = subjects[1].n;
  PaintAll(BaseSeed());
  for (const Hostile& h : HostileNumbers(0)) {
    // Several entries may carry the number 0; just the one named "zero" is kept.
    if (h.number == 0 && std::string(h.what) != "zero") continue;
    SCOPED_TRACE(h.what);
    OV_SetCurrentSurface(current);
    const Twins twins = TwinAll();
    const Census before = Count();
    EveryEffect(h.number);
    // Scale and scroll are not part of EveryEffect, so they are called here on their own; scale
    // must also return 0.
    EXPECT_EQ(OV_ImageScale(h.number, 2.0f, 2.0f, 0), 0);
    OV_ImageScroll(h.number, 3, 4, 0);
    EXPECT_TRUE(twins.Match());
    EXPECT_EQ(OV_GetCurrentSurface(), current);
    EXPECT_TRUE(RasteriserViewportIs(*OV_GetViewportPtr(current)));
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(EffectsTest, AKindThatDrawsNothingIsLeftAlone) {
  const std::vector<Subject> subjects = MakeSubjects(4);
  PaintAll(BaseSeed());
  for (const int32_t kind : {0, 3, 8, -1}) {
    SCOPED_TRACE(kind);
    const Twins twins = TwinAll();
    const Census before = Count();
    for (const Subject& s : subjects) {
      const int32_t was = OV_GetImageTypePtr(s.n)->kind;
      // The kind is overwritten in place and put back right after the effects, so the later checks
      // and the next kind start from the surface's real state.
      OV_GetImageTypePtr(s.n)->kind = kind;
      EveryEffect(s.n);
      OV_GetImageTypePtr(s.n)->kind = was;
    }
    EXPECT_TRUE(twins.Match());
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(EffectsTest, ADisplaySurfaceThatCannotBeLockedIsLeftAlone) {
  const std::vector<Subject> subjects = MakeSubjects(4);
  PaintAll(BaseSeed());
  const Twins twins = TwinAll();
  const Census before = Count();
  for (const Subject& s : subjects) {
    const int32_t kind = OV_GetImageTypePtr(s.n)->kind;
    // The device's lock failure is aimed at surfaces drawing on video or texture storage, so
    // subjects of other kinds are passed over.
    if (kind != OV_KIND_VIDEO && kind != OV_KIND_TEXTURE) continue;
    OVMD_FailLock(Device(4), 1);
    OV_ImageGreyScale(s.n);
    // Armed again because the setting of 1 is meant for a single lock, and the blur needs a
    // failure of its own.
    OVMD_FailLock(Device(4), 1);
    OV_ImageBlur(s.n, 9.0f);
  }
  OVMD_FailLock(Device(4), 0);
  EXPECT_TRUE(twins.Match());
  EXPECT_TRUE(Sound(before));
}

// A description the rasteriser cannot make skips the effects that need
// one; mirror and mask work on the destination target and still run.
SurfaceDesc* NoDescription(int32_t, void*, int32_t, int32_t, int32_t) { return nullptr; }

TEST_F(EffectsTest, WithoutADescriptionOnlyTheTargetEffectsRun) {
  const std::vector<Subject> subjects = MakeSubjects(2);
  PaintAll(BaseSeed());
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  // Just this entry is replaced in a local copy of the table. Mirror and mask keep their linked
  // functions, which is what lets them run.
  table.RAST_AllocSurfaceDesc = &NoDescription;
  for (const Subject& s : subjects) {
    SCOPED_TRACE(s.what);
    // Taken anew for each subject, since the mirror and mask of the previous one have already
    // changed its pixels.
    Twins twins = TwinAll();
    const Census before = Count();
    ovm::gfx::BindRasteriserTable(table);
    EveryEffect(s.n);
    // The linked table goes back before the expected result is built and checked.
    ovm::gfx::BindRasteriserTable(LinkedRasteriser());
    Twin& twin = twins.Of(StorageOf(s.n));
    const OV_Viewport v = *OV_GetViewportPtr(s.n);
    twin.BindDest(v);
    const int32_t rect[4] = {v.left, v.top, v.right, v.bottom};
    // Mirror then mask, with the arguments and in the order EveryEffect uses. Fade, grey scale,
    // phong map, light and blur have no counterpart here because they must have been skipped.
    RAST_MirrorRect(rect, 1, 1);
    RAST_Box(v.left, v.top, v.right, v.bottom, 0x00FF0000, 2);
    EXPECT_TRUE(twins.Match());
    EXPECT_TRUE(Sound(before));
  }
}

TEST_F(EffectsTest, AnUnboundEffectDoesNothing) {
  const std::vector<Subject> subjects = MakeSubjects(4);
  PaintAll(BaseSeed());
  ovm::gfx::RasteriserBinding table = LinkedRasteriser();
  table.RAST_FillRect_Fade = nullptr;
  table.RAST_FillRect_GreyScale = nullptr;
  table.RAST_FillRect_PhongMap = nullptr;
  table.RAST_FillRect_Light = nullptr;
  table.RAST_MirrorRect = nullptr;
  table.RAST_Box = nullptr;
  table.RAST_Blit = nullptr;
  // Bound after the surfaces are made and painted, so that the setup still runs with the complete
  // table.
  ovm::gfx::BindRasteriserTable(table);
  const Twins twins = TwinAll();
  const Census before = Count();
  for (const Subject& s : subjects) EveryEffect(s.n);
  ovm::gfx::BindRasteriserTable(LinkedRasteriser());
  EXPECT_TRUE(twins.Match());
  EXPECT_TRUE(Sound(before));
}

// An effect on the current surface itself leaves it current, with its own
// viewport in the rasteriser; with no current surface there is none after.
TEST_F(EffectsTest, TheCurrentSurfaceIsGivenBack) {
  // No pixels are painted or compared in this test; it looks at the current surface and the
  // viewport alone.
  const std::vector<Subject> subjects = MakeSubjects(4);
  for (const Subject& s : subjects) {
    OV_SetCurrentSurface(s.n);
    EveryEffect(s.n);
    EXPECT_EQ(OV_GetCurrentSurface(), s.n) << s.what;
    EXPECT_TRUE(RasteriserViewportIs(*OV_GetViewportPtr(s.n))) << s.what;
    // Number 0 stands for no current surface. The effects still run on s.n, and the 0 must come
    // back instead of s.n staying current.
    OV_SetCurrentSurface(0);
    EveryEffect(s.n);
    EXPECT_EQ(OV_GetCurrentSurface(), 0) << s.what;
  }
}

}  // namespace
}  // namespace gfx_test
