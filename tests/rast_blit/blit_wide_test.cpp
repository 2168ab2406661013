// The wide kernels against the plain ones: seeded random blits and effect
// blits over every format pair, mode, effect and switch setting, with
// narrow, odd and long rows, unaligned pitches and rectangles partly outside
// the viewport. Both runs must leave identical bytes; a failing case prints
// the seed that reproduces it alone (RunBlitCase / RunFxCase).
#include <gtest/gtest.h>

#include <random>

#include "tests/rast_blit/blit_test_util.h"

namespace blit_test {
namespace {

constexpr int kShapesPerCombination = 12;

struct Shape {
  int x1, y1, w, h, dx, dy;
  int viewLeft, viewTop, viewRight, viewBottom;
  int destW, destH;
};

// Widths 1 to 70 most of the time, sometimes a long row; a few rows most of
// the time, sometimes a sprite's worth (the rectangle kernels fetch rows
// ahead); edges anywhere from inside to partly outside each side of the
// viewport.
Shape RandomShape(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Shape s{};
  s.w = pick(0, 4) == 0 ? pick(200, 1100) : pick(1, 70);
  s.h = pick(0, 4) == 0 ? pick(5, 40) : pick(1, 4);
  s.x1 = pick(0, 7);
  s.y1 = pick(0, 2);
  s.destW = s.w + pick(4, 24);
  s.destH = s.h + pick(2, 5);
  s.viewLeft = pick(0, 3);
  s.viewTop = pick(0, 1);
  s.viewRight = s.destW - pick(0, 3);
  s.viewBottom = s.destH - pick(0, 1);
  s.dx = pick(s.viewLeft - s.w / 2 - 2, s.viewRight - s.w / 2 + 2);
  s.dy = pick(s.viewTop - 2, s.viewBottom - 1);
  return s;
}

// Random pixels with some equal to the mask pixel and some alphas at the
// blend thresholds.
void FillPixels(Image& img, std::mt19937& rng, uint32_t maskPixel) {
  img.Randomise(rng);
  static const uint32_t kAlphas[] = {0x00, 0x04, 0x07, 0x08, 0xF7, 0xF8,
                                     0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const uint32_t r = static_cast<uint32_t>(rng());
      if (r % 5 == 0) img.Set(x, y, maskPixel);
      if (Bpp(img.format) == 4 && r % 3 == 0)
        img.Set(x, y, (img.Get(x, y) & 0xFFFFFF) | kAlphas[r % 11] << 24);
    }
  }
}

void SetView(const Shape& s) {
  RAST_SetBufferViewPort(s.viewLeft, s.viewTop, s.viewRight, s.viewBottom);
}

// One random blit, by seed: the format pair, mode and switch come from the
// seed's position in the enumeration, the shape and pixels from the seed.
void RunBlitCase(uint32_t seed) {
  const int pair = static_cast<int>(seed / kShapesPerCombination);
  const int d = 1 + pair % 5, s = 1 + pair / 5 % 5, mode = pair / 25 % 4, mmx = pair / 100 % 2;
  std::mt19937 rng(seed);
  const Shape sh = RandomShape(rng);
  const uint32_t mask = (rng() & 1 ? 0u : 0xFF000000u) | (rng() & 0xFFFFFF);
  Image src(s, sh.x1 + sh.w + 3, sh.y1 + sh.h, static_cast<int>(rng() % 8));
  Image plain(d, sh.destW, sh.destH, static_cast<int>(rng() % 8));
  FillPixels(src, rng, MaskPixel(s, mask));
  FillPixels(plain, rng, MaskPixel(d, mask));
  Image wide = plain, sse2 = plain;
  ovr::gState.mmx = mmx;
  UseSource(src);
  SetView(sh);
  for (auto [img, forms] : {std::pair{&plain, kPlainForms}, std::pair{&wide, kWideForms},
                            std::pair{&sse2, kSse2Forms}}) {
    UseDest(*img);
    WithForms(forms, [&] {
      RAST_Blit(sh.x1, sh.y1, sh.x1 + sh.w, sh.y1 + sh.h, sh.dx, sh.dy, static_cast<int32_t>(mask),
                mode);
    });
  }
  ASSERT_EQ(plain.bytes, wide.bytes)
      << "D " << d << " S " << s << " mode " << mode << " mmx " << mmx;
  ASSERT_EQ(plain.bytes, sse2.bytes)
      << "SSE2, D " << d << " S " << s << " mode " << mode << " mmx " << mmx;
}

constexpr int kEffects[] = {1, 0x20, 0x40, 0x80, 0x2000, 0x400, 0x21};

// One random effect blit, by seed, in the same way.
void RunFxCase(uint32_t seed) {
  const int combo = static_cast<int>(seed / kShapesPerCombination);
  const int format = 1 + combo % 5, fxMode = kEffects[combo / 5 % 7];
  const int fxSource = combo / 35 % 3, mmx = combo / 105 % 2;
  std::mt19937 rng(seed);
  const Shape sh = RandomShape(rng);
  Image src(format, sh.x1 + sh.w + 3, sh.y1 + sh.h, static_cast<int>(rng() % 8));
  Image blend(format, src.w, src.h, static_cast<int>(rng() % 8));
  Image dst(format, sh.destW, sh.destH, static_cast<int>(rng() % 8));
  FillPixels(src, rng, 0);
  FillPixels(blend, rng, 0);
  FillPixels(dst, rng, 0);
  const uint32_t colour = static_cast<uint32_t>(rng());
  Image srcW = src, dstW = dst, srcS = src, dstS = dst;
  ovr::gState.mmx = mmx;
  UseBlend(blend);
  SetView(sh);
  for (auto [s, d, forms] :
       {std::tuple{&src, &dst, kPlainForms}, std::tuple{&srcW, &dstW, kWideForms},
        std::tuple{&srcS, &dstS, kSse2Forms}}) {
    UseSource(*s);
    UseDest(*d);
    WithForms(forms, [&] {
      RAST_BlitFX(sh.x1, sh.y1, sh.x1 + sh.w, sh.y1 + sh.h, sh.dx, sh.dy, 0, 0, fxMode,
                  static_cast<int32_t>(colour), fxSource, 0);
    });
  }
  ASSERT_EQ(dst.bytes, dstW.bytes)
      << "format " << format << " fx " << fxMode << " source " << fxSource << " mmx " << mmx;
  ASSERT_EQ(src.bytes, srcW.bytes) << "source written back differently";
  ASSERT_EQ(dst.bytes, dstS.bytes) << "SSE2, format " << format << " fx " << fxMode;
  ASSERT_EQ(src.bytes, srcS.bytes) << "SSE2, source written back differently";
}

using WideFormsTest = RenderStateTest;

TEST_F(WideFormsTest, BlitsMatchThePlainKernels) {
  const uint32_t cases = 25 * 4 * 2 * kShapesPerCombination;
  for (uint32_t seed = 0; seed < cases; ++seed) {
    SCOPED_TRACE(::testing::Message() << "RunBlitCase(" << seed << ")");
    RunBlitCase(seed);
    if (HasFatalFailure()) return;
  }
}

TEST_F(WideFormsTest, EffectBlitsMatchThePlainKernels) {
  const uint32_t cases = 5 * 7 * 3 * 2 * kShapesPerCombination;
  for (uint32_t seed = 0; seed < cases; ++seed) {
    SCOPED_TRACE(::testing::Message() << "RunFxCase(" << seed << ")");
    RunFxCase(seed);
    if (HasFatalFailure()) return;
  }
}

// The kernels follow the feature word and nothing else: the MMX switch picks
// pixel rules only. Masked features take their forms out; a word naming
// features the processor lacks gets the forms it has.
TEST_F(WideFormsTest, KernelsFollowTheFeatureWordNotTheSwitch) {
  const uint32_t probed = ovr::Cpu().probed;
  for (int32_t mmx : {0, 1}) {
    ovr::gState.mmx = mmx;
    WithForms(kWideForms,
              [&] { EXPECT_EQ(&ovr::ActiveKernels(), &ovr::KernelsFor(probed)) << mmx; });
    WithForms(kPlainForms, [&] { EXPECT_EQ(&ovr::ActiveKernels(), &ovr::PlainKernels()) << mmx; });
    WithForms(kSse2Forms, [&] {
      EXPECT_EQ(&ovr::ActiveKernels(), &ovr::KernelsFor(probed & ~ov_cpu::kAvx2)) << mmx;
    });
  }
  EXPECT_EQ(&ovr::KernelsFor(ov_cpu::kAll), &ovr::KernelsFor(probed));
#if defined(__x86_64__)
  EXPECT_NE(ovr::KernelsFor(ov_cpu::kSse2).blit[ovr::kBlitMask32],
            ovr::PlainKernels().blit[ovr::kBlitMask32]);
  EXPECT_NE(ovr::KernelsFor(ov_cpu::kSse2).fx[ovr::kFxAdd32],
            ovr::PlainKernels().fx[ovr::kFxAdd32]);
  if (probed & ov_cpu::kAvx2) {
    EXPECT_NE(ovr::KernelsFor(ov_cpu::kSse2 | ov_cpu::kAvx2).blit[ovr::kBlitMask32],
              ovr::KernelsFor(ov_cpu::kSse2).blit[ovr::kBlitMask32]);
  }
#endif
}

}  // namespace
}  // namespace blit_test
