// The wide span fillers against the plain ones: every format x operation x
// top-byte rule x span shape (length, left edge, row alignment and, for
// Gouraud, the kind of end colours), on random pixels, must give identical
// bytes.
// A failing case prints its seed and shape, from which MakeCase rebuilds it
// exactly; ORVANE_SEED=<n> changes the base seed of the whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ink_modes.h"
#include "rast/core/span_fill.h"
#include "span_test_target.h"

namespace {

using namespace ovr;
using span_test::FindRow;
using span_test::Span;

struct WideSet {
  const char* name;
  FillerRows rows;
};

std::vector<WideSet> WideSets() {
  std::vector<WideSet> sets;
#if defined(__x86_64__)
  sets.push_back({"sse2", Sse2FillerRows()});
  if (Cpu().probed & ov_cpu::kAvx2) sets.push_back({"avx2", Avx2FillerRows()});
#endif
  return sets;
}

uint32_t BaseSeed() {
  const char* env = std::getenv("ORVANE_SEED");
  return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 0)) : 0x5EED0005u;
}

// One random case: two copies of a random buffer, a few spans on it, the
// same value, alpha and rule for both forms.
struct Case {
  int32_t format, op;
  bool top;
  int offset, slack, width, height;
  std::vector<SpanRecord> spans;
  uint32_t value, alpha;
  std::vector<uint8_t> pixels;
};

// The right end of a Gouraud span from its left end and a random word, by
// kind: 0, 1 random; 2 the same word; 3 equal at 16-bit precision only (the
// bits below 5-5-5 and 5-6-5 differ), so the 16-bit forms fill flat; 4 the
// far corner of the colour cube, the largest steps either way; 5 one bit
// apart, which a format keeps or drops.
uint32_t RightEnd(uint32_t left, uint32_t random, uint32_t kind) {
  switch (kind) {
    case 2:
      return left;
    case 3:
      return left ^ (random & 0xFF030303u);
    case 4:
      return ~left;
    case 5:
      return left ^ (1u << (random % 24));
    default:
      return random;
  }
}

// Span lengths: every length from 0 to 70 and some long runs.
constexpr int kLongRuns[] = {127, 128, 129, 255, 333, 1024, 1921};

Case MakeCase(uint32_t seed, int32_t format, int32_t op, bool top, int length, int leftParity) {
  std::mt19937 rng(seed);
  Case c{format, op, top, static_cast<int>(rng() % 16), static_cast<int>(rng() % 8), 0, 4, {},
         0,      0,  {}};
  c.width = length + 12;
  for (int32_t y = 0; y < c.height; ++y) {
    if (y == 2) continue;  // a row left alone
    int32_t left = static_cast<int32_t>(rng() % 5) * 2 + leftParity;
    int32_t len = y == 0 ? length : static_cast<int32_t>(rng() % static_cast<uint32_t>(length + 1));
    c.spans.push_back(
        Span(y, left, left + len, static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())));
    c.spans.back().rightColour = static_cast<int32_t>(RightEnd(
        static_cast<uint32_t>(c.spans.back().leftColour),
        static_cast<uint32_t>(c.spans.back().rightColour), static_cast<uint32_t>(rng() % 6)));
  }
  c.value = static_cast<uint32_t>(rng());
  if (BytesPerPixel(format) == 2) c.value &= 0xFFFF;
  if (BytesPerPixel(format) == 3) c.value &= 0xFFFFFF;
  c.alpha = rng() % 256;
  const int bpp = BytesPerPixel(format);
  c.pixels.resize(static_cast<size_t>(c.offset + (c.width * bpp + c.slack) * c.height + 64));
  for (auto& b : c.pixels) b = static_cast<uint8_t>(rng());
  return c;
}

std::string Describe(uint32_t seed, const char* set, const Case& c, int length, int parity,
                     bool gouraud) {
  return std::string(set) + (gouraud ? " gouraud" : " flat") + " format " +
         std::to_string(c.format) + " op " + std::to_string(c.op) + " top " +
         std::to_string(c.top) + " length " + std::to_string(length) + " parity " +
         std::to_string(parity) + " offset " + std::to_string(c.offset) + " seed " +
         std::to_string(seed);
}

// Runs fn on a copy of the case's pixels and returns them.
template <class Fn>
std::vector<uint8_t> Run(const Case& c, Fn fn) {
  std::vector<uint8_t> px = c.pixels;
  const int bpp = BytesPerPixel(c.format);
  const FillJob job{px.data() + c.offset, c.width * bpp + c.slack, c.alpha, c.top};
  fn(job);
  return px;
}

void CompareSet(const WideSet& set, bool gouraud) {
  const FillerRows plain = PlainFillerRows();
  uint32_t seed = BaseSeed();
  std::vector<int> lengths;
  for (int n = 0; n <= 70; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), std::begin(kLongRuns), std::end(kLongRuns));
  int compared = 0;
  for (int32_t format = 1; format <= 5; ++format)
    for (int32_t op = 0; op < kOpCount; ++op) {
      if (gouraud && !OpIsGouraud(op)) continue;
      for (bool top : {false, true}) {
        const FillerRow* w = FindRow(set.rows, format, op, top);
        const FillerRow* p = FindRow(plain, format, op, top);
        ASSERT_TRUE(w && p && p->flat);
        if (gouraud && !w->gouraud) continue;  // this set leaves it to the plain form
        for (int length : lengths)
          for (int parity : {0, 1}) {
            ++seed;
            const Case c = MakeCase(seed, format, op, top, length, parity);
            const int32_t n = static_cast<int32_t>(c.spans.size());
            std::vector<uint8_t> a, b;
            if (gouraud) {
              a = Run(c, [&](const FillJob& j) { w->gouraud(j, c.spans.data(), n); });
              b = Run(c, [&](const FillJob& j) { p->gouraud(j, c.spans.data(), n); });
            } else {
              a = Run(c, [&](const FillJob& j) { w->flat(j, c.spans.data(), n, c.value); });
              b = Run(c, [&](const FillJob& j) { p->flat(j, c.spans.data(), n, c.value); });
            }
            ++compared;
            if (a != b) {
              ADD_FAILURE() << "wide and plain differ: "
                            << Describe(seed, set.name, c, length, parity, gouraud);
              return;
            }
          }
      }
    }
  EXPECT_GT(compared, 0);
}

TEST(SpanWide, FlatFillersMatchPlainOnRandomSpans) {
  for (const WideSet& set : WideSets()) CompareSet(set, false);
}

TEST(SpanWide, GouraudFillersMatchPlainOnRandomSpans) {
  for (const WideSet& set : WideSets()) CompareSet(set, true);
}

// The whole path through FillSpans and FillGouraudSpans, with the switch on
// and off and the wide forms selected or not, for every mode code.
TEST(SpanWide, PublicFillersGiveTheSameBytesWideAndPlain) {
  const std::vector<int32_t> modes = ov_test::InkModes({0, 3, 17, 8192});
  uint32_t seed = BaseSeed() ^ 0xABCDu;
  for (int32_t format = 0; format <= 6; ++format)
    for (int32_t mode : modes)
      for (int32_t mmx : {0, 1})
        for (bool gouraud : {false, true})
          for (int length : {1, 7, 33, 70, 641}) {
            ++seed;
            std::mt19937 rng(seed);
            const int32_t f = ValidFormat(format) ? format : 4;  // buffer layout only
            const Case c = MakeCase(seed, f, 0, false, length, static_cast<int>(rng() % 2));
            const int32_t alpha = static_cast<int32_t>(rng() % 256);
            std::vector<uint8_t> out[2];
            for (bool wide : {false, true}) {
              span_test::Target t(format, 1, 1);
              out[wide] = c.pixels;
              gState.dest = {out[wide].data() + c.offset, c.width * BytesPerPixel(f) + c.slack,
                             format};
              gState.mmx = mmx;
              gState.inkAlpha = alpha;
              span_test::SetWide(wide);
              const int32_t n = static_cast<int32_t>(c.spans.size());
              if (gouraud)
                FillGouraudSpans(c.spans.data(), n, c.value, mode);
              else
                FillSpans(c.spans.data(), n, c.value, mode);
            }
            ASSERT_EQ(out[0], out[1]) << "format " << format << " mode " << mode << " mmx " << mmx
                                      << (gouraud ? " gouraud" : " flat") << " alpha " << alpha
                                      << " length " << length << " seed " << seed;
          }
}

}  // namespace
