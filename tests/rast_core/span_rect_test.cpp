// The rectangle fillers of the wide sets against the plain span fillers:
// every format x operation x top-byte rule, random rectangles (widths from
// one pixel to several vectors, misaligned rows, spare bytes per row) on
// random pixels, must give identical bytes. A failing case prints its seed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ink_modes.h"
#include "rast/core/span_fill.h"
#include "span_test_target.h"

namespace {

using namespace ovr;
using span_test::FindRow;

struct RectCase {
  uint32_t seed;
  int32_t format, op;
  bool top;
};

// Draws one random rectangle with `rect` (or spans through `flat` where rect
// is null) on a random buffer built from the seed; returns the buffer.
std::vector<uint8_t> Draw(const RectCase& c, FlatSpanFn flat, FlatRectFn rect) {
  std::mt19937 rng(c.seed);
  const int32_t bpp = BytesPerPixel(c.format);
  const int32_t width = 1 + int32_t(rng() % 90), height = 1 + int32_t(rng() % 12);
  const int offset = int(rng() % 8), slack = int(rng() % 9);
  const int32_t pitch = width * bpp + slack;
  std::vector<uint8_t> bytes(size_t(offset + pitch * height + 32));
  for (auto& b : bytes) b = uint8_t(rng());
  const int32_t left = int32_t(rng() % uint32_t(width)),
                right = left + 1 + int32_t(rng() % uint32_t(width - left));
  const int32_t top = int32_t(rng() % uint32_t(height)),
                bottom = top + 1 + int32_t(rng() % uint32_t(height - top));
  const uint32_t value = uint32_t(rng()) & (bpp == 2 ? 0xFFFFu : (bpp == 3 ? 0xFFFFFFu : ~0u));
  const FillJob job{bytes.data() + offset, pitch, uint32_t(rng() % 256), c.top};
  FillRectWith(flat, rect, job, left, top, right, bottom, value);
  return bytes;
}

TEST(SpanRect, WideRectanglesMatchPlainSpans) {
  std::vector<FillerRows> sets;
#if defined(__x86_64__)
  sets.push_back(Sse2FillerRows());
  if (Cpu().probed & ov_cpu::kAvx2) sets.push_back(Avx2FillerRows());
#endif
  const FillerRows plain = PlainFillerRows();
  int checked = 0;
  for (const FillerRows& set : sets)
    for (int32_t format = 1; format <= 5; ++format)
      for (int32_t op = 0; op < kOpCount; ++op)
        for (bool top : {false, true}) {
          const FillerRow* wide = FindRow(set, format, op, top);
          const FillerRow* ref = FindRow(plain, format, op, top);
          ASSERT_NE(ref, nullptr);
          if (!wide || !wide->rect) continue;
          for (uint32_t k = 0; k < 60; ++k) {
            const RectCase c{0x9E37u * (uint32_t(format) * 131u + uint32_t(op) * 7u + top) + k,
                             format, op, top};
            ASSERT_EQ(Draw(c, wide->flat, wide->rect), Draw(c, ref->flat, nullptr))
                << "seed " << c.seed << " format " << format << " op " << op << " top " << top;
            ++checked;
          }
        }
#if defined(__x86_64__)
  EXPECT_GT(checked, 0);  // the wide sets have rectangle forms
#endif
}

// FillRect draws what FillSpans draws with one span per row, in every ink
// mode (mode 16 at alphas that take each of its paths) and format.
TEST(SpanRect, FillRectMatchesFillSpans) {
  const std::vector<int32_t> kModes = ov_test::InkModes({3, 0});
  constexpr int32_t kAlphas[] = {0, 10, 16, 17, 128, 239, 240, 255};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    span_test::Target restore(kFormatX888, 1, 1);  // puts the render state back
    std::mt19937 rng(seed);
    const int32_t format = 1 + int32_t(rng() % 5), mode = kModes[rng() % kModes.size()];
    const int32_t w = 40, h = 9, pitch = w * BytesPerPixel(format);
    gState.inkAlpha = kAlphas[rng() % std::size(kAlphas)];
    gState.mmx = int32_t(rng() % 2);
    span_test::SetWide(rng() % 2 != 0);
    std::vector<uint8_t> a(size_t(pitch * h)), b;
    for (auto& x : a) x = uint8_t(rng());
    b = a;
    const int32_t left = int32_t(rng() % uint32_t(w)),
                  right = left + int32_t(rng() % uint32_t(w - left + 1));
    const int32_t top = int32_t(rng() % uint32_t(h)),
                  bottom = top + int32_t(rng() % uint32_t(h - top + 1));
    const uint32_t value = uint32_t(rng());
    gState.dest = {a.data(), pitch, format};
    FillRect(left, top, right, bottom, value, mode);
    std::vector<SpanRecord> spans;
    for (int32_t y = top; y < bottom; ++y) spans.push_back({y, left, 0, 0, 0, right, 0, 0, 0});
    gState.dest = {b.data(), pitch, format};
    FillSpans(spans.data(), int32_t(spans.size()), value, mode);
    ASSERT_EQ(a, b) << "seed " << seed;
  }
}

}  // namespace
