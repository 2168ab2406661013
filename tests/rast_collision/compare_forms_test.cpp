// The comparisons' fast forms (end records found lazily, AVX2 texel runs)
// against the plain form on seeded buffers: spans walking any way through
// sources of every format, pitch and mask, and buffers with end records,
// rows that do not match and empty spans anywhere.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "cpu_level.h"
#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"

namespace {

size_t Z(int64_t v) { return static_cast<size_t>(v); }
int32_t Rand(std::mt19937& rng, int32_t lo, int32_t hi) {  // lo .. hi inclusive
  return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

// A source of w x h texels, rows `pitch` bytes apart (bottom-up when
// negative), each texel the mask colour or another value.
struct Source {
  int32_t format, w, h, pitch;
  uint32_t mask;
  std::vector<uint8_t> bytes;
  uint8_t* pixels = nullptr;  // row 0

  Source(int32_t fmt, int32_t width, int32_t height, bool bottomUp, int opaquePercent,
         std::mt19937& rng)
      : format(fmt), w(width), h(height), mask(0) {
    const int32_t bpp = format <= 2 ? 2 : format == 3 ? 3 : 4;
    const int32_t stride = w * bpp + Rand(rng, 0, 2) * 4;
    bytes.resize(Z(stride) * Z(h));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    pitch = bottomUp ? -stride : stride;
    pixels = bytes.data() + (bottomUp ? Z(stride) * Z(h - 1) : 0);
    // The mask colour as stored: a texel's bytes, the low 24 bits for 4.
    uint32_t m = static_cast<uint32_t>(rng());
    m = bpp == 2 ? m & 0xFFFF : (format == 3 || format == 4) ? m & 0xFFFFFF : m;
    mask = m;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        if (Rand(rng, 0, 99) < opaquePercent) continue;  // keep the random bytes
        uint8_t* p = pixels + int64_t{y} * pitch + int64_t{x} * bpp;
        if (format == 3) {  // bytes red, green, blue
          p[0] = static_cast<uint8_t>(m >> 16);
          p[1] = static_cast<uint8_t>(m >> 8);
          p[2] = static_cast<uint8_t>(m);
        } else {
          uint32_t v = m;
          if (format == 4) v |= static_cast<uint32_t>(rng()) << 24;  // the top byte is free
          std::memcpy(p, &v, Z(bpp));
        }
      }
  }
  // A 16.16 coordinate inside column range 0 .. w - 1 (row range for v).
  int32_t Coord(std::mt19937& rng, int32_t n) const {
    return static_cast<int32_t>(rng() % (static_cast<uint32_t>(n) << 16));
  }
};

// A textured buffer over a source, one span per row from top: ends inside
// the source so every walk stays in it. Spans step by any amount in u and
// v, or along one texel row by at most a texel a pixel (the AVX2 row
// form); some are empty or one pixel wide.
std::vector<uint8_t> Buffer(const Source& s, int32_t top, int32_t rows, std::mt19937& rng) {
  std::vector<uint8_t> buf(RAST_TEXTURED_SPAN_BUFFER_SIZE(rows));
  RAST_TexturedSpanHeader h{};
  h.top = top;
  h.bottom = top + rows;
  h.pixels = s.pixels;
  h.format = s.format;
  h.pitch = s.pitch;
  h.maskColour = s.mask;
  std::memcpy(buf.data(), &h, sizeof h);
  auto* spans = reinterpret_cast<RAST_TexturedSpan*>(buf.data() + sizeof h);
  const int32_t x0 = Rand(rng, -5, 30);
  for (int32_t k = 0; k < rows; ++k) {
    RAST_TexturedSpan& sp = spans[k];
    sp.row = top + k;
    sp.left = x0 + Rand(rng, -6, 6);
    sp.right = sp.left + (rng() % 8 == 0 ? Rand(rng, -2, 1) : Rand(rng, 2, 70));
    const int32_t width = std::max(sp.right - sp.left, 1);
    sp.leftU = s.Coord(rng, s.w);
    sp.leftV = s.Coord(rng, s.h);
    switch (rng() % 3) {
      case 0:  // anywhere
        sp.rightU = s.Coord(rng, s.w);
        sp.rightV = s.Coord(rng, s.h);
        break;
      default: {  // along the row, at most a texel a pixel, either way
        const int64_t du = Rand(rng, -65536, 65536);
        const int64_t end = std::clamp<int64_t>(sp.leftU + du * width, 0, (int64_t{s.w} << 16) - 1);
        sp.rightU = static_cast<int32_t>(end);
        sp.rightV = sp.leftV;
      }
    }
  }
  // Now and then a row out of place, or an end record early.
  if (rows > 2 && rng() % 4 == 0) spans[Rand(rng, 0, rows - 1)].row += Rand(rng, -2, 2);
  if (rows > 2 && rng() % 6 == 0) spans[Rand(rng, 1, rows - 1)] = RAST_TexturedSpan{};
  return buf;
}

std::vector<int32_t> FilledBuffer(int32_t top, int32_t rows, std::mt19937& rng) {
  std::vector<int32_t> f(Z(3 + 3 * rows));
  f[0] = rows;
  f[1] = top;
  f[2] = top + rows;
  for (int32_t k = 0; k < rows; ++k) {
    // Rows in order mostly, sometimes anywhere (a steep line's two per row).
    f[Z(3 + 3 * k)] = rng() % 5 == 0 ? Rand(rng, top - 3, top + rows + 3) : top + k;
    f[Z(4 + 3 * k)] = Rand(rng, -10, 60);
    f[Z(5 + 3 * k)] = f[Z(4 + 3 * k)] + Rand(rng, -2, 60);
  }
  return f;
}

struct Level {
  const char* name;
  uint32_t disabled;
};
const Level kLevels[] = {{"native", 0}, {"noavx2", ov_cpu::kAvx2}, {"plain", ov_cpu::kAll}};

// Both comparisons at every level; the plain result first.
struct Results {
  int32_t textured[3], filled[3];
};
Results CompareAll(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                   const std::vector<int32_t>& f) {
  Results r{};
  for (size_t i = 0; i < 3; ++i) {
    const ov_test::CpuScope scope(ovr::Cpu(), kLevels[2 - i].disabled);
    r.textured[i] = RAST_CompareTexturedSpans(a.data(), b.data());
    r.filled[i] = RAST_CompareFilledToTexturedSpans(f.data(), a.data());
  }
  return r;
}

TEST(CollisionForms, FastFormsAgreeWithThePlainForm) {
  std::mt19937 rng(1207);
  int hitsT = 0, hitsF = 0;
  const int kTrials = 6000;
  for (int trial = 0; trial < kTrials; ++trial) {
    const int32_t fa = 1 + trial % 5, fb = 1 + (trial / 5) % 5;
    const int density = Rand(rng, 0, 60);
    const Source sa(fa, Rand(rng, 1, 40), Rand(rng, 1, 40), rng() % 2 == 0, density, rng);
    const Source sb(fb, Rand(rng, 1, 40), Rand(rng, 1, 40), rng() % 2 == 0, density, rng);
    const int32_t topA = Rand(rng, 0, 20), topB = topA + Rand(rng, -25, 25);
    const auto a = Buffer(sa, topA, Rand(rng, 0, 30), rng);
    const auto b = Buffer(sb, topB, Rand(rng, 0, 30), rng);
    const auto f = FilledBuffer(topA + Rand(rng, -20, 20), Rand(rng, 0, 30), rng);
    const Results r = CompareAll(a, b, f);
    for (size_t i = 1; i < 3; ++i) {
      ASSERT_EQ(r.textured[i], r.textured[0]) << kLevels[2 - i].name << " trial " << trial;
      ASSERT_EQ(r.filled[i], r.filled[0]) << kLevels[2 - i].name << " trial " << trial;
    }
    hitsT += r.textured[0];
    hitsF += r.filled[0];
  }
  // Both outcomes are common, so agreement is not agreement on 0.
  EXPECT_GT(hitsT, kTrials / 8);
  EXPECT_LT(hitsT, kTrials * 7 / 8);
  EXPECT_GT(hitsF, kTrials / 8);
  EXPECT_LT(hitsF, kTrials * 7 / 8);
}

// Texel offsets beyond 32 bits: a source of 2 ^ 31 + bytes (reserved, not
// committed: only the pages read are touched), read near its far end by
// runs of both kinds. The AVX2 runs leave these to the scalar ones.
TEST(CollisionForms, OffsetsBeyondThirtyTwoBitsAgree) {
  constexpr int64_t kPitch = 1 << 20, kRows = 2100;  // 2100 MiB
  void* map = mmap(nullptr, Z(kPitch * kRows), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no address space for the source";
  auto* px = static_cast<uint8_t*>(map);
  std::mt19937 rng(77);
  const int32_t firstRow = 2090;
  // Opaque texels scattered over the last rows, the rest 0 (the mask).
  for (int i = 0; i < 12; ++i) {
    const int64_t at = (firstRow + Rand(rng, 0, 9)) * kPitch + int64_t{Rand(rng, 0, 63)} * 4;
    const uint32_t v = 0xFF000000u | static_cast<uint32_t>(i + 1);
    std::memcpy(px + at, &v, 4);
  }
  int hits = 0;
  for (int trial = 0; trial < 200; ++trial) {
    auto make = [&](int32_t top, int32_t x0) {
      std::vector<uint8_t> buf(RAST_TEXTURED_SPAN_BUFFER_SIZE(10));
      RAST_TexturedSpanHeader h{};
      h.top = top;
      h.bottom = top + 10;
      h.pixels = px;
      h.format = 5;
      h.pitch = static_cast<int32_t>(kPitch);
      std::memcpy(buf.data(), &h, sizeof h);
      auto* spans = reinterpret_cast<RAST_TexturedSpan*>(buf.data() + sizeof h);
      for (int32_t k = 0; k < 10; ++k) {
        const int32_t v = (firstRow + Rand(rng, 0, 9)) << 16;
        const bool rotated = rng() % 2 == 0;
        spans[k] = {top + k,
                    x0,
                    Rand(rng, 0, 63) << 16,
                    v,
                    x0 + 64,
                    Rand(rng, 0, 63) << 16,
                    rotated ? (firstRow + Rand(rng, 0, 9)) << 16 : v};
      }
      return buf;
    };
    const auto a = make(0, 0), b = make(Rand(rng, -5, 5), Rand(rng, -40, 40));
    const auto f = FilledBuffer(Rand(rng, -3, 3), 10, rng);
    const Results r = CompareAll(a, b, f);
    for (size_t i = 1; i < 3; ++i) {
      ASSERT_EQ(r.textured[i], r.textured[0]) << kLevels[2 - i].name << " trial " << trial;
      ASSERT_EQ(r.filled[i], r.filled[0]) << kLevels[2 - i].name << " trial " << trial;
    }
    hits += r.textured[0] + r.filled[0];
  }
  munmap(map, Z(kPitch * kRows));
  EXPECT_GT(hits, 20);
  EXPECT_LT(hits, 380);
}

}  // namespace
