// The Gouraud span filler: the exact step by reciprocal, the 16.16 walk, the
// conversion per format, the top byte of the 32-bit inks, and the
// equal-colour shortcut.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rast/core/span_fill.h"
#include "span_test_target.h"

namespace {

using namespace ovr;
using span_test::Span;
using span_test::Target;

// The step by reciprocal against the integer division it replaces, for
// every channel difference the filler can meet and every length up to the
// table's bound and a little beyond (where it divides).
TEST(SpanGouraud, StepEqualsTruncatingDivisionForEveryDifferenceAndLength) {
  int wrong = 0;
  for (int32_t n = 1; n <= kStepReciprocalLimit + 64; ++n)
    for (int32_t diff = -255; diff <= 255; ++diff)
      if (ChannelStep(diff, n) != (diff * 65536) / n && ++wrong <= 5)
        ADD_FAILURE() << "diff " << diff << " n " << n << ": " << ChannelStep(diff, n);
  EXPECT_EQ(wrong, 0);
  // Lengths far beyond the table, and the span length of a full row.
  for (int32_t n : {4096, 65535, 65536, 1 << 24, 0x7FFFFFFF})
    for (int32_t diff : {-255, -1, 1, 255}) EXPECT_EQ(ChannelStep(diff, n), (diff * 65536) / n);
}

// The reciprocal quotient is exact for every numerator below 2^24, not only
// the multiples of 65536: floor(x * m / 2^40) never decreases with x, so it
// equals floor(x / n) on a whole run q * n .. q * n + n - 1 exactly when it
// does at both ends of the run. Every run of every n in the table is checked.
TEST(SpanGouraud, ReciprocalQuotientIsExactOnEveryNumeratorRun) {
  constexpr uint32_t kMax = 255u * 65536u;
  int wrong = 0;
  for (int32_t n = 1; n <= kStepReciprocalLimit; ++n) {
    const uint32_t un = static_cast<uint32_t>(n);
    for (uint32_t q = 0; q * un <= kMax; ++q) {
      const uint32_t first = q * un, last = std::min(first + un - 1, kMax);
      if ((QuotientByReciprocal(first, n) != q || QuotientByReciprocal(last, n) != q) &&
          ++wrong <= 5)
        ADD_FAILURE() << "n " << n << " run " << q;
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct WalkCase {
  int32_t format, mode, mmx;
  uint32_t left, right, dest;
  std::vector<uint32_t> expect;  // pixels left to right
};

// Worked by hand: channel i is (left * 65536 + i * step) >> 16 with step
// ((right - left) * 65536) / n truncated toward zero.
const WalkCase kWalks[] = {
    {4, 1, 0, 0xFF0000, 0x000000, 0, {0xFF0000, 0xAA0000, 0x550000}},
    // 255 / 4 per pixel: 63.75 steps, the right colour is never reached.
    {4, 1, 0, 0x000000, 0x0000FF, 0, {0x00, 0x3F, 0x7F, 0xBF}},
    {4, 1, 0, 0x0000FF, 0x000000, 0, {0xFF, 0xBF, 0x7F, 0x3F}},
    // Each channel walks on its own; the top bytes of the ends are ignored.
    {4, 1, 0, 0xFF102030, 0x7F302010, 0, {0x102030, 0x182028, 0x202020, 0x282018}},
    {5, 1, 1, 0x00204060, 0x00604020, 0, {0x204060, 0x304050, 0x404040, 0x504030}},
    // Two steps of -127.5: 5-6-5 takes the top bits of 255, 127.
    {1, 1, 0, 0xFF0000, 0x0000FF, 0, {0xF800, 0x780F}},
    {2, 1, 0, 0xFF0000, 0x0000FF, 0, {0x7C00, 0x3C0F}},
    {3, 1, 0, 0x0000FF, 0xFF0000, 0, {0x0000FF, 0x7F007F}},
    // Combining inks take the interpolated colour as c; on 32-bit targets
    // its top byte is 0, so with the switch on add and subtract keep the
    // destination's top byte while multiply and reverse subtract clear it.
    {4, 64, 0, 0x000010, 0x000030, 0x80000010, {0x00000020, 0x00000030}},
    {4, 64, 1, 0x000010, 0x000030, 0x80000010, {0x80000020, 0x80000030}},
    {4, 128, 1, 0x000010, 0x000030, 0x80000040, {0x80000030, 0x80000020}},
    {4, 2048, 1, 0x000080, 0x0000FF, 0x800000FF, {0x0000007F, 0x000000BE}},
    {4, 4096, 1, 0x000080, 0x0000FF, 0x80000010, {0x00000070, 0x000000AF}},
    {4, 32, 1, 0x000080, 0x0000FF, 0xFF0000FF, {0x000000BF, 0x000000DE}},
    {3, 64, 0, 0x000010, 0x000030, 0x000010, {0x000020, 0x000030}},
};

TEST(SpanGouraud, WalkConvertAndCombine) {
  for (const WalkCase& c : kWalks) {
    const int32_t n = static_cast<int32_t>(c.expect.size());
    for (bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "format " << c.format << " mode " << c.mode << " mmx " << c.mmx << " wide "
                   << wide << " left 0x" << std::hex << c.left);
      Target t(c.format, n + 2, 1);
      for (int32_t x = 0; x < n + 2; ++x) t.Set(x, 0, c.dest);
      gState.mmx = c.mmx;
      span_test::SetWide(wide);
      const SpanRecord span = Span(0, 1, 1 + n, c.left, c.right);
      FillGouraudSpans(&span, 1, 0xDEADBEEF, c.mode);
      for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(t.Get(1 + i, 0), c.expect[size_t(i)]) << "pixel " << i;
      EXPECT_EQ(t.Get(0, 0), c.dest);
      EXPECT_EQ(t.Get(n + 1, 0), c.dest);
    }
  }
}

// A long span walks exactly as the 16.16 formula says at every pixel, here
// checked against the formula evaluated per pixel (start + i * step).
TEST(SpanGouraud, LongSpansFollowTheFixedPointWalkAtEveryPixel) {
  const int32_t n = 1000;
  for (bool wide : {false, true}) {
    Target t(4, n, 1);
    span_test::SetWide(wide);
    const uint32_t left = 0x00FF0A00, right = 0x0000F0FF;
    const SpanRecord span = Span(0, 0, n, left, right);
    FillGouraudSpans(&span, 1, 0, 1);
    const int32_t sr = 255 * 65536, dr = ((0 - 255) * 65536) / n;
    const int32_t sg = 10 * 65536, dg = ((240 - 10) * 65536) / n;
    const int32_t db = (255 * 65536) / n;
    int wrong = 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t expect = (static_cast<uint32_t>((sr + i * dr) >> 16) << 16) |
                              (static_cast<uint32_t>((sg + i * dg) >> 16) << 8) |
                              static_cast<uint32_t>((i * db) >> 16);
      wrong += t.Get(i, 0) != expect;
    }
    EXPECT_EQ(wrong, 0) << "wide " << wide;
    // The last pixel is one step short of the right colour.
    EXPECT_NE(t.Get(n - 1, 0), right & 0xFFFFFF);
  }
}

// Ends equal at the target's precision give one colour across the span,
// on 16-bit targets also when the colour words differ below that precision.
TEST(SpanGouraud, EqualEndsFillFlat) {
  struct Row {
    int32_t format;
    uint32_t left, right, expect;
  };
  const Row rows[] = {
      {1, 0xF8FCF8, 0xFFFFFF, 0xFFFF},         {2, 0x08F800, 0x0FFF07, 0x03E0 | (1 << 10)},
      {3, 0x123456, 0x123456, 0x123456},       {4, 0xFF123456, 0xFF123456, 0x00123456},
      {5, 0x01ABCDEF, 0x02ABCDEF, 0x00ABCDEF},
  };
  for (const Row& r : rows)
    for (int32_t mmx : {0, 1}) {
      Target t(r.format, 40, 1);
      gState.mmx = mmx;
      const SpanRecord span = Span(0, 3, 37, r.left, r.right);
      FillGouraudSpans(&span, 1, 0, 2);
      for (int32_t x = 3; x < 37; ++x)
        ASSERT_EQ(t.Get(x, 0), r.expect) << "format " << r.format << " x " << x;
    }
}

}  // namespace
