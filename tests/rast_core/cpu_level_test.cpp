// The feature levels: the names ORVANE_CPU takes, and the rasteriser's
// fillers following its feature word (the blit kernels are checked beside
// the blit tests).
#include <gtest/gtest.h>

#include <vector>

#include "common/cpu_features.h"
#include "cpu_level.h"
#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "rast/core/span_fill.h"
#include "span_test_target.h"

namespace {

using namespace ovr;

TEST(CpuLevel, LevelNamesGiveTheirMasks) {
  struct Case {
    const char* text;
    bool known;
    uint32_t mask;
  };
  const Case cases[] = {
      {nullptr, true, 0},
      {"", true, 0},
      {"native", true, 0},
      {"plain", true, ov_cpu::kAll},
      {"noavx2", true, ov_cpu::kAvx2},
      {"nobmi2", true, ov_cpu::kBmi2},
      {"nosse2", true, ov_cpu::kSse2},
      {"noword", true, ov_cpu::kWord},
      {"noavx2,nobmi2", true, ov_cpu::kAvx2 | ov_cpu::kBmi2},
      {"nobmi2,plain", true, ov_cpu::kAll},
      {"noavx2,", true, ov_cpu::kAvx2},
      {"avx2", false, 0},
      {"no", false, 0},
      {"noavx", false, 0},
      {"noavx22", false, 0},
      {"Plain", false, 0},
      {"noavx2,bogus", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t mask = 0xDEAD;
    EXPECT_EQ(ov_cpu::ParseLevel(c.text, &mask), c.known) << (c.text ? c.text : "(unset)");
    if (c.known) {
      EXPECT_EQ(mask, c.mask) << c.text;
    }
  }
}

TEST(CpuLevel, FeaturesAreTheProbedOnesLessTheMask) {
  ov_cpu::Selector cpu;
  cpu.probed = ov_cpu::kWord | ov_cpu::kSse2 | ov_cpu::kBmi2;
  EXPECT_EQ(cpu.Features(), cpu.probed);
  cpu.disabled = ov_cpu::kAvx2 | ov_cpu::kBmi2;
  EXPECT_EQ(cpu.Features(), ov_cpu::kWord | ov_cpu::kSse2);
  EXPECT_TRUE(cpu.Has(ov_cpu::kWord | ov_cpu::kSse2));
  EXPECT_FALSE(cpu.Has(ov_cpu::kSse2 | ov_cpu::kBmi2));
  cpu.disabled = ov_cpu::kAll;
  EXPECT_EQ(cpu.Features(), 0u);
#if defined(__x86_64__)
  EXPECT_TRUE(Cpu().probed & ov_cpu::kSse2);  // the x86-64 baseline
#endif
  // The MMX bit is no level: masking everything leaves what the
  // processor reports.
  const int32_t mmx = CPU_CheckMMX();
  const ov_test::CpuScope plain(Cpu(), ov_cpu::kAll);
  EXPECT_EQ(CPU_CheckMMX(), mmx);
  EXPECT_EQ(mmx, (Cpu().probed & ov_cpu::kMmx) ? 1 : 0);
}

// The fillers a shape resolves come from the feature word's rows: the plain
// rows at the plain level, the widest rows the processor has with nothing
// masked, the SSE2 rows with AVX2 masked.
TEST(CpuLevel, SpanFillersFollowTheFeatureWord) {
  const uint32_t probed = Cpu().probed;
  struct Level {
    uint32_t disabled;
    FillerRows first;  // the rows that must serve a triple they have
  };
  std::vector<Level> levels = {{ov_cpu::kAll, PlainFillerRows()}};
#if defined(__x86_64__)
  levels.push_back({ov_cpu::kAvx2, Sse2FillerRows()});
  levels.push_back({0, (probed & ov_cpu::kAvx2) ? Avx2FillerRows() : Sse2FillerRows()});
#endif
  for (const Level& level : levels) {
    for (int32_t format = 1; format <= 5; ++format)
      for (int32_t mode : {1, 32, 64, 1024}) {
        span_test::Target t(format, 4, 1);
        Cpu().disabled = level.disabled;
        const FlatFiller f = ResolveFlatFiller(mode);
        const FillerRow* row = span_test::FindRow(level.first, format, InkOpOf(mode), f.job.mmxTop);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(f.flat, row->flat)
            << "mask " << level.disabled << " format " << format << " mode " << mode;
        EXPECT_EQ(FindGouraudFiller(Cpu().Features(), format, InkOpOf(mode), false),
                  span_test::FindRow(level.first, format, InkOpOf(mode), false)->gouraud)
            << "mask " << level.disabled << " format " << format << " mode " << mode;
      }
  }
  // A word naming features the processor lacks gets the rows it has.
  EXPECT_EQ(FindFlatFiller(ov_cpu::kAll, 4, kOpAdd, false),
            FindFlatFiller(probed, 4, kOpAdd, false));
}

}  // namespace
