// The texel effects: one case per code over a row, with a guard pixel after
// it, and the empty codes of the table.
#include <gtest/gtest.h>

#include <vector>

#include "rast/core/span_fill.h"

namespace {

using namespace ovr;

struct EffectCase {
  int32_t code;
  uint32_t src, dst, colour;
  int32_t alpha;
  uint32_t colour2, expect;
};

// Worked by hand per byte, all four bytes, alpha included.
const EffectCase kEffects[] = {
    {1, 0xFF804020, 0x11111111, 0x80808080, 0, 0, 0x7F402010},  // (s * k) >> 8
    {1, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0xFEFEFEFE},
    {2, 0x80F01020, 0, 0x90201010, 0, 0, 0xFFFF2030},      // min(255, s + k)
    {3, 0x80102030, 0, 0x90201010, 0, 0, 0x00001020},      // max(0, s - k)
    {4, 0xFFFFFFFF, 0, 0x00000000, 255, 0, 0xFEFEFEFE},    // (s * 255 + k) >> 8
    {4, 0x12345678, 0, 0x9ABCDEF0, 0, 0, 0x9ABCDEF0},      // alpha 0: k
    {4, 0xFF00FF00, 0, 0x00FF00FF, 0x180, 0, 0x7F7F7F7F},  // low byte 0x80 only
    {5, 0xFFFF0101, 0x01FF0301, 0, 0, 0, 0x7FFE0100},      // (t >> 1) + (s >> 1)
    {6, 0x80F01020, 0x90201010, 0, 0, 0, 0xFFFF2030},      // min(255, t + s)
    {7, 0x80FF8010, 0x80808080, 0, 0, 0, 0x407F4008},      // (t * s) >> 8
    {10, 0xFFFFFFFF, 0, 0x12345678, 0, 0, 0x12345678},
    {11, 0xF0F0F0F0, 0, 0x0FF00FF0, 0, 0, 0x00F000F0},
    {12, 0xF0F0F0F0, 0, 0x0FF00FF0, 0, 0, 0xFFF0FFF0},
    {15, 0x00FF00FF, 0, 0x00FF00FF, 0, 0xABCDEF01, 0xABCDEF01},  // the key is replaced
    {15, 0x00FF00FE, 0, 0x00FF00FF, 0, 0xABCDEF01, 0x00FF00FE},  // others are copied
};

TEST(TexelEffects, EachCodeOverARowAndNoFurther) {
  InitSpanTables();
  constexpr int32_t kCount = 6;
  constexpr uint32_t kGuard = 0x5A5A5A5A;
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " src 0x" << std::hex << c.src);
    ASSERT_NE(gTexelEffects[c.code], nullptr);
    std::vector<uint32_t> src(kCount + 1, c.src), dst(kCount + 1, c.dst);
    src[kCount] = c.src;
    dst[kCount] = kGuard;
    const TexelEffect e{c.code,     src.data(),
                        dst.data(), static_cast<int32_t>(c.colour),
                        c.alpha,    static_cast<int32_t>(c.colour2),
                        0};
    gTexelEffects[c.code](&e, kCount);
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(dst[i], c.expect) << "pixel " << i;
    EXPECT_EQ(dst[kCount], kGuard);
    for (uint32_t s : src) EXPECT_EQ(s, c.src);
  }
}

// Effects that read the destination take it pixel by pixel, and the
// source may be the destination row itself.
TEST(TexelEffects, DestinationEffectsWorkPixelByPixelAndInPlace) {
  InitSpanTables();
  std::vector<uint32_t> src = {0x10203040, 0xFFFFFFFF, 0x00000000};
  std::vector<uint32_t> dst = {0x01010101, 0x80808080, 0xFFFFFFFF};
  TexelEffect e{6, src.data(), dst.data(), 0, 0, 0, 0};
  gTexelEffects[6](&e, 3);
  EXPECT_EQ(dst, (std::vector<uint32_t>{0x11213141, 0xFFFFFFFF, 0xFFFFFFFF}));
  e = {7, dst.data(), dst.data(), 0, 0, 0, 0};
  gTexelEffects[7](&e, 3);  // t * t >> 8
  EXPECT_EQ(dst, (std::vector<uint32_t>{0x01040910, 0xFEFEFEFE, 0xFEFEFEFE}));
}

TEST(TexelEffects, TableHasExactlyTheElevenEffects) {
  InitSpanTables();
  const std::vector<int32_t> empty = {0, 8, 9, 13, 14};
  for (int32_t code = 0; code < 16; ++code) {
    const bool isEmpty = std::find(empty.begin(), empty.end(), code) != empty.end();
    EXPECT_EQ(gTexelEffects[code] == nullptr, isEmpty) << "code " << code;
  }
  // A count of 0 writes nothing.
  uint32_t s = 1, d = 2;
  const TexelEffect e{10, &s, &d, 7, 0, 0, 0};
  gTexelEffects[10](&e, 0);
  EXPECT_EQ(d, 2u);
}

}  // namespace
