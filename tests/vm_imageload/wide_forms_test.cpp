// The vector forms of Adler-32, the row filters and the RGB and RGBA
// conversions against their plain forms on seeded random input (a failing case
// prints its seed), and a whole load with every plain form against the wide ones.
#include <random>

#include "image_fixture.h"
#include "vm/imageload/checksums.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/png_filters.h"

using namespace ovm::imageload;

namespace {

// Every wide form the processor has for the life of the object (the level
// of the run comes back afterwards).
struct AllWide {
  const ov_test::CpuScope level{ovm::Cpu(), ov_test::LevelMask(true)};
};

// Random bytes, or runs of 0xFF that push the sums to their largest.
Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  const bool saturated = rng() % 3 == 0;
  for (auto& v : b) v = saturated ? 0xFF : static_cast<uint8_t>(rng());
  return b;
}

}  // namespace

TEST(WideForms, AdlerFormsAgreeWithPlain) {
  AllWide guard;
  struct Form {
    const char* name;
    uint32_t (*fn)(uint32_t, const uint8_t*, size_t);
    bool present;
  };
  const Form forms[] = {
#if defined(__x86_64__)
    {"SSE2", Adler32Sse2, true},
    {"AVX2", Adler32Avx2, (ovm::Cpu().probed & ov_cpu::kAvx2) != 0},
#endif
    {"Adler32 (chosen form)", Adler32, true},
  };
  // Lengths around the vector width and the run between reductions.
  const size_t edges[] = {0, 1, 31, 32, 33, 63, 64, 5535, 5536, 5537, 11072, 11103};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const size_t n = seed <= 12 ? edges[seed - 1] : rng() % 40000;
    const size_t offset = rng() % 32;  // unaligned starts
    const Bytes data = RandomBytes(rng, n + offset);
    // A fresh start, a reached state, and halves not yet reduced.
    const uint32_t reached = static_cast<uint32_t>(rng() % 65521 | (rng() % 65521) << 16);
    const uint32_t starts[] = {1, reached, 0xFFFFFFFFu};
    for (uint32_t start : starts) {
      const uint32_t want = Adler32Plain(start, data.data() + offset, n);
      for (const Form& f : forms) {
        if (!f.present) continue;
        ASSERT_EQ(f.fn(start, data.data() + offset, n), want)
            << f.name << " seed " << seed << " length " << n << " start " << start;
      }
    }
    // Continuing over two pieces gives the value of the whole.
    const size_t cut = n ? rng() % n : 0;
    EXPECT_EQ(Adler32(Adler32(1, data.data() + offset, cut), data.data() + offset + cut, n - cut),
              Adler32Plain(1, data.data() + offset, n))
        << "seed " << seed;
  }
}

// Adler32 runs the form of OV_VM's feature word, and never one the
// processor lacks.
TEST(WideForms, AdlerFollowsTheFeatureWord) {
  const uint32_t probed = ovm::Cpu().probed;
  EXPECT_EQ(AdlerFor(0), Adler32Plain);
  EXPECT_EQ(AdlerFor(ov_cpu::kAll & ~ov_cpu::kSse2 & ~ov_cpu::kAvx2), Adler32Plain);
  EXPECT_EQ(AdlerFor(ov_cpu::kAll), AdlerFor(probed));
#if defined(__x86_64__)
  EXPECT_EQ(AdlerFor(ov_cpu::kSse2), Adler32Sse2);
  EXPECT_EQ(AdlerFor(ov_cpu::kSse2 | ov_cpu::kAvx2),
            (probed & ov_cpu::kAvx2) ? Adler32Avx2 : Adler32Sse2);
#endif
}

TEST(WideForms, UnfilterFormsAgreeWithPlain) {
  AllWide guard;
  // Every wide form, then the SSE2 ones without AVX2's.
  for (const uint32_t disabled : {0u, uint32_t{ov_cpu::kAvx2}})
    for (uint32_t seed = 1; seed <= 400; ++seed) {
      const ov_test::CpuScope level(ovm::Cpu(), disabled);
      std::mt19937 rng(seed);
      const size_t bpp = 1 + rng() % 8;
      const size_t n =
          rng() % 4 == 0 ? rng() % 12 : bpp * (rng() % 100) + (rng() % 5 == 0 ? rng() % bpp : 0);
      const auto type = static_cast<uint8_t>(rng() % 6);  // 5: unknown
      const Bytes above = RandomBytes(rng, n), row = RandomBytes(rng, n);
      for (bool first : {false, true}) {
        const uint8_t* prev = first ? nullptr : above.data();
        Bytes wide = row, plain = row, from(n, 0xA5);
        UnfilterRow(type, wide.data(), prev, n, bpp);
        UnfilterRowPlain(type, plain.data(), prev, n, bpp);
        // Out of place: the filtered row is read, not changed.
        UnfilterRowFrom(type, from.data(), row.data(), prev, n, bpp);
        ASSERT_EQ(wide, plain) << "seed " << seed << " filter " << int(type) << " bpp " << bpp
                               << " n " << n << " first row " << first << " disabled " << disabled;
        ASSERT_EQ(from, plain) << "out of place, seed " << seed << " filter " << int(type)
                               << " bpp " << bpp << " n " << n << " first row " << first
                               << " disabled " << disabled;
      }
    }
}

TEST(WideForms, ColourConversionsAgreeWithPlain) {
  AllWide guard;
  struct Format {
    uint32_t colourType, channels;
  };
  // Every wide form, then the SSE2 ones without AVX2's.
  for (const uint32_t disabled : {0u, uint32_t{ov_cpu::kAvx2}})
    for (const Format f : {Format{6, 4}, Format{2, 3}}) {
      const PngFormat* format = FindPngFormat(f.colourType, 8);
      ASSERT_NE(format, nullptr);
      for (uint32_t seed = 1; seed <= 50; ++seed) {
        std::mt19937 rng(seed);
        const auto width = static_cast<uint32_t>(rng() % 41);
        const Bytes src = RandomBytes(rng, f.channels * width);
        std::vector<uint32_t> wide(width + 1, 0xDEADBEEF), plain(width + 1, 0xDEADBEEF);
        ovm::Cpu().disabled = disabled;
        format->convert(src.data(), wide.data(), width, nullptr);
        SetWide(false);
        format->convert(src.data(), plain.data(), width, nullptr);
        ASSERT_EQ(wide, plain) << "channels " << f.channels << " seed " << seed << " width "
                               << width << " disabled " << disabled;
        for (uint32_t x = 0; x < width; ++x) {
          // The colour word of the pixel's bytes; RGB has alpha 0.
          const uint8_t* p = &src[f.channels * x];
          const uint32_t alpha = f.channels == 4 ? p[3] : 0;
          ASSERT_EQ(plain[x], (alpha << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2])
              << "channels " << f.channels << " seed " << seed << " pixel " << x;
        }
      }
    }
}

TEST_F(ImageTest, PngLoadPlainAndWideAgree) {
  Zlib zlib;
  if (!zlib.Ok()) GTEST_SKIP() << "libz.so.1 not found";
  AllWide guard;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    std::mt19937 rng(seed);
    const auto w = static_cast<uint32_t>(1 + rng() % 300),
               h = static_cast<uint32_t>(1 + rng() % 200);
    const uint32_t channels = seed % 2 ? 4 : 3;
    Bytes data = RandomImageData(rng, zlib, w, h, channels);
    if (seed % 3 == 0) data[2 + rng() % (data.size() - 2)] ^= static_cast<uint8_t>(1 + rng() % 255);
    const Bytes file = PngOf(w, h, channels == 4 ? 6 : 2, data);
    std::vector<uint32_t> results[2];
    std::string failures[2];
    for (int wide = 0; wide < 2; ++wide) {
      SetWide(wide != 0);
      const int32_t bank = Load(file);
      failures[wide] = Failure();
      if (bank > 0) {
        results[wide] = Words(bank);
        VM_Free(bank);
      }
    }
    EXPECT_EQ(failures[0], failures[1]) << "seed " << seed;
    EXPECT_EQ(results[0], results[1]) << "seed " << seed;
    if (seed % 3 != 0) {
      EXPECT_EQ(results[1].size(), size_t{w} * h) << "seed " << seed << ": " << failures[1];
    }
  }
}
