// Seeded random differential test: every rectangle effect with a row kernel
// stores the same bytes with the SSE2 kernels, the AVX2 kernels (where the
// processor has them) and the plain ones, over the five formats, random
// sizes and viewports (rows long enough for whole vectors and their tails),
// guard bands included.
#include <cstring>
#include <memory>
#include <vector>

#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

// Blur amounts: the plain average, fractional, tiny (no multiply fits),
// negative, beyond the clamp, and random ones.
float BlurAmount(std::mt19937& rng) {
  constexpr float kAmounts[] = {9.0f, 1.0f, 0.3f, 2.5f, 7.77f, 12.0f, -3.0f, 255.0f, 1e6f, 0.01f};
  if (rng() % 3 == 0) return static_cast<float>(rng() % 6000) / 100.0f;
  return kAmounts[rng() % std::size(kAmounts)];
}

// The levels compared, as disable masks: plain first (the oracle), then
// SSE2 alone, then everything the processor has.
constexpr uint32_t kLevels[] = {ov_test::LevelMask(false), ov_cpu::kAvx2, ov_test::LevelMask(true)};
constexpr int kLevelCount = 3;

// One canvas per level, all with the same random pixels.
struct Copies {
  std::vector<std::unique_ptr<Canvas>> at;
  Copies(int format, int w, int h, uint32_t seed) {
    std::mt19937 fill(seed);
    for (int l = 0; l < kLevelCount; ++l) {
      at.push_back(std::make_unique<Canvas>(format, w, h));
      if (l == 0)
        at[0]->FillRandom(fill);
      else
        std::memcpy(at[size_t(l)]->pixels(), at[0]->pixels(),
                    static_cast<size_t>(at[0]->pitch()) * size_t(h));
    }
  }
  Canvas& Of(int level) { return *at[size_t(level)]; }
};

// A descriptor over a canvas with a random viewport inside it.
struct Desc {
  SurfaceDesc* desc;
  Desc(Canvas& c, const int (&view)[4]) {
    desc = RAST_AllocSurfaceDesc(c.format(), c.pixels(), c.pitch(), c.width(), c.height());
    RAST_SetSurfaceDescVP(desc, view[0], view[1], view[2], view[3]);
  }
  ~Desc() { RAST_FreeSurfaceDesc(desc); }
  Desc(const Desc&) = delete;
  Desc& operator=(const Desc&) = delete;
};

void RandomView(std::mt19937& rng, int w, int h, int (&view)[4]) {
  const int l = static_cast<int>(rng() % uint32_t(w)), t = static_cast<int>(rng() % uint32_t(h));
  view[0] = l;
  view[1] = t;
  view[2] = l + 1 + static_cast<int>(rng() % uint32_t(w - l));
  view[3] = t + 1 + static_cast<int>(rng() % uint32_t(h - t));
  if (rng() % 4 == 0) {  // the whole image
    view[0] = view[1] = 0;
    view[2] = w;
    view[3] = h;
  }
}

enum Op { kFade, kGrey, kBlur, kScaleNearest, kScaleLinear, kMirror, kOps };
const char* const kOpNames[kOps] = {"fade", "grey", "blur", "nearest", "linear", "mirror"};

TEST(RectEffectsWide, WideAndPlainKernelsStoreTheSameBytes) {
  RAST_Init_Lib();
  for (uint32_t seed = 1; seed <= 1200; ++seed) {
    std::mt19937 setup(seed);
    const int op = static_cast<int>(setup() % kOps);
    const int format = kFormats[setup() % 5];
    const int w = 1 + static_cast<int>(setup() % 90), h = 1 + static_cast<int>(setup() % 24);
    int view[4];
    RandomView(setup, w, h, view);
    const float percent = static_cast<float>(static_cast<int>(setup() % 900) - 100);
    const float amount = BlurAmount(setup);
    // The scale's other image: its format, size and viewport.
    const int otherFormat = kFormats[setup() % 5];
    const int ow = 1 + static_cast<int>(setup() % 90), oh = 1 + static_cast<int>(setup() % 24);
    int otherView[4];
    RandomView(setup, ow, oh, otherView);
    // The mirror's rectangle (partly outside the viewport at times) and flags.
    const int32_t rect[4] = {static_cast<int32_t>(setup() % uint32_t(w + 6)) - 3,
                             static_cast<int32_t>(setup() % uint32_t(h + 6)) - 3,
                             static_cast<int32_t>(setup() % uint32_t(w + 6)) - 3 + w / 2,
                             static_cast<int32_t>(setup() % uint32_t(h + 6)) - 3 + h / 2};
    const int32_t flags = 1 + static_cast<int32_t>(setup() % 3);
    Copies image(format, w, h, seed * 7919u);
    Copies other(otherFormat, ow, oh, seed * 104729u);
    for (int wide = 0; wide < kLevelCount; ++wide) {
      const ov_test::CpuScope level(ovr::Cpu(), kLevels[wide]);
      const Desc d(image.Of(wide), view);
      const Desc o(other.Of(wide), otherView);
      switch (op) {
        case kFade:
          RAST_FillRect_Fade(d.desc, percent);
          break;
        case kGrey:
          RAST_FillRect_GreyScale(d.desc);
          break;
        case kBlur:
          RAST_FillRect_Blur(d.desc, amount);
          break;
        case kScaleNearest:
        case kScaleLinear:
          RAST_ScaleSurface(o.desc, d.desc, op == kScaleNearest ? 0 : 1);
          break;
        default:
          image.Of(wide).Bind();
          RAST_SetBufferViewPort(view[0], view[1], view[2], view[3]);
          RAST_MirrorRect(rect, flags & 1, flags >> 1);
          break;
      }
    }
    for (int l = 1; l < kLevelCount; ++l) {
      ASSERT_EQ(image.Of(l).Memory(), image.Of(0).Memory())
          << "seed " << seed << " level " << l << " " << kOpNames[op] << " format " << format << " "
          << w << "x" << h;
      ASSERT_TRUE(image.Of(l).GuardsIntact()) << "seed " << seed;
      ASSERT_EQ(other.Of(l).Memory(), other.Of(0).Memory()) << "seed " << seed;
    }
  }
  RAST_SetBuffer(nullptr, 0, 0);
}

// The blur's multiply-and-shift stands in for its table only where it gives
// the same entries: sums 9 x for every byte x, at both levels, against
// clamp(trunc(9 x / amount)) computed here, for amounts that take the
// multiply and amounts that keep the table.
TEST(RectEffectsWide, BlurOfEveryByteSumAgreesWithThePlainTable) {
  RAST_Init_Lib();
  // Every byte of column x is x, so the inner pixels' sums are 9 x.
  constexpr int kW = 256;
  for (const float amount : {9.0f, 1.0f, 1.5f, 3.0f, 4.0f, 8.999f, 17.0f, 100.0f, 254.9f}) {
    Copies image(5, kW, 3, 1);
    for (int l = 0; l < kLevelCount; ++l)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < kW; ++x)
          image.Of(l).SetRaw(x, y, static_cast<uint32_t>(x) * 0x01010101u);
    for (int wide = 0; wide < kLevelCount; ++wide) {
      const ov_test::CpuScope level(ovr::Cpu(), kLevels[wide]);
      const int view[4] = {0, 0, kW, 3};
      const Desc d(image.Of(wide), view);
      RAST_FillRect_Blur(d.desc, amount);
    }
    for (int l = 0; l < kLevelCount; ++l)
      for (int x = 1; x + 1 < kW; ++x) {
        // 3 * (x - 1 + x + x + 1) = 9 x
        const double q = 9.0 * x / static_cast<double>(amount);
        const uint32_t want = q >= 255.0 ? 255u : static_cast<uint32_t>(q);
        ASSERT_EQ(image.Of(l).Raw(x, 1), want * 0x01010101u)
            << "amount " << amount << " level " << l << " x " << x;
      }
  }
}

}  // namespace
}  // namespace prims_test
