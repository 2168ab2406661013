// BMP: every bit count, row order and padding, run-length codes, refusals,
// and files that lie about their sizes.
#include "image_fixture.h"

namespace {

constexpr uint32_t kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF, kWhite = 0x00FFFFFF;

// A palette of n entries: entry i is 0x00i0i0i0 + i, so every index is distinct.
std::vector<uint32_t> Ramp(uint32_t n) {
  std::vector<uint32_t> p(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = i * 0x00010101u + 0x00100000u;
  return p;
}

}  // namespace

TEST_F(ImageTest, BmpUncompressedBitCounts) {
  const auto ramp16 = Ramp(16), ramp256 = Ramp(256);
  struct Case {
    const char* name;
    int32_t w, h;
    uint32_t bits;
    std::vector<uint32_t> palette;
    Bytes pixels;  // file rows, bottom first, padded to 4 bytes
    int32_t depth;
    Bytes expect;  // result rows, top first
  };
  auto words = [](std::initializer_list<uint32_t> ws) {
    Bytes b;
    for (uint32_t w : ws) Put32(b, w);
    return b;
  };
  const Case cases[] = {
      // 3 x 2, 24 bits: blue, green, red in the file; rows padded from 9 to 12 bytes
      {"24-bit",
       3,
       2,
       24,
       {},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0},
       24,
       {13, 12, 11, 16, 15, 14, 19, 18, 17, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
      {"1-bit",
       2,
       2,
       1,
       {0, kWhite},
       {0x40, 0, 0, 0, 0x80, 0, 0, 0},
       32,
       words({kWhite, 0, 0, kWhite})},
      // 10 pixels a row: bits beyond the width are ignored
      {"1-bit wide row",
       10,
       1,
       1,
       {kRed, kBlue},
       {0xA5, 0xC0, 0, 0},
       32,
       words({kBlue, kRed, kBlue, kRed, kRed, kBlue, kRed, kBlue, kBlue, kBlue})},
      // odd width: the last byte's high nibble
      {"4-bit", 3, 1, 4, ramp16, {0x1F, 0x70, 0, 0}, 32, words({ramp16[1], ramp16[15], ramp16[7]})},
      {"8-bit",
       2,
       2,
       8,
       ramp256,
       {0, 255, 0, 0, 7, 200, 0, 0},
       32,
       words({ramp256[7], ramp256[200], ramp256[0], ramp256[255]})},
      // 16 bits, odd width: rows of 2 * width bytes, the padding dropped
      {"16-bit", 3, 1, 16, {}, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE}, 15, {1, 2, 3, 4, 5, 6}},
      {"32-bit", 1, 2, 32, {}, {1, 2, 3, 4, 5, 6, 7, 8}, 32, {5, 6, 7, 8, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const int32_t bank = Load(MakeBmp(c.w, c.h, c.bits, 0, c.palette, c.pixels));
    ASSERT_GT(bank, 0) << c.name << ": " << Failure();
    EXPECT_EQ(BankBytes(bank), c.expect) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(0), c.w) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(1), c.h) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(2), c.depth) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(3), c.bits <= 8 ? 1 << c.bits : 0) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(7), 0);
    VM_Free(bank);
  }
}

TEST_F(ImageTest, BmpRunLength) {
  const auto ramp16 = Ramp(16), ramp256 = Ramp(256);
  struct Case {
    const char* name;
    int32_t w, h;
    uint32_t compression;
    Bytes codes;
    std::vector<int> expect;  // palette index per result pixel, top row first; -1 = untouched (0)
  };
  const Case cases[] = {
      // count 5 of 0x12: indices 1, 2, 1, 2, 1
      {"RLE4 run", 5, 1, 2, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1}},
      // literal of 5 indices: 3 bytes, padded to 4
      {"RLE4 literal", 6, 1, 2, {0, 5, 0x34, 0x56, 0x70, 0x00, 1, 0x99, 0, 1}, {3, 4, 5, 6, 7, 9}},
      // literal of 3 bytes padded to 4, then a run; end of row moves up
      {"RLE8 literal and rows",
       4,
       2,
       1,
       {0, 3, 10, 20, 30, 0, 1, 40, 0, 0, 4, 50, 0, 1},
       {50, 50, 50, 50, 10, 20, 30, 40}},
      // delta right 2 and up 1; pixels past the right edge and the top are dropped
      {"RLE8 delta and clipping",
       3,
       2,
       1,
       {1, 9, 0, 2, 2, 1, 5, 8, 0, 0, 0, 0, 3, 7, 0, 1},
       {-1, -1, -1, 9, -1, -1}},
  };
  for (const Case& c : cases) {
    const auto& palette = c.compression == 2 ? ramp16 : ramp256;
    const int32_t bank =
        Load(MakeBmp(c.w, c.h, c.compression == 2 ? 4 : 8, c.compression, palette, c.codes));
    ASSERT_GT(bank, 0) << c.name << ": " << Failure();
    std::vector<uint32_t> expect;
    for (int i : c.expect) expect.push_back(i < 0 ? 0 : palette[static_cast<size_t>(i)]);
    EXPECT_EQ(Words(bank), expect) << c.name;
    VM_Free(bank);
  }
}

TEST_F(ImageTest, BmpRefusalsAndLyingFiles) {
  const Bytes row24 = {1, 2, 3, 0};
  struct Case {
    const char* name;
    Bytes file;
    int32_t paletteSize;  // what the header read leaves in the record
  };
  Bytes shortPalette = MakeBmp(1, 1, 8, 0, Ramp(256), {0, 0, 0, 0});
  shortPalette.resize(54 + 100);
  const Case cases[] = {
      {"top-down (negative height)", MakeBmp(1, -1, 24, 0, {}, row24), 0},
      {"zero width", MakeBmp(0, 1, 24, 0, {}, row24), 0},
      {"bit count 2", MakeBmp(1, 1, 2, 0, Ramp(4), {0, 0, 0, 0}), 4},
      {"bitfields compression", MakeBmp(1, 1, 32, 3, {}, {1, 2, 3, 4}), 0},
      {"RLE8 on a 4-bit file", MakeBmp(1, 1, 4, 1, Ramp(16), {0, 1}), 16},
      {"pixel rows end early", MakeBmp(2, 3, 24, 0, {}, Bytes(20)), 0},
      {"colour table ends early", shortPalette, 256},
      {"run-length data ends before end of image", MakeBmp(4, 4, 8, 1, Ramp(256), {2, 1, 0, 0, 2}),
       256},
      {"literal runs past the file", MakeBmp(4, 1, 8, 1, Ramp(256), {0, 200, 1, 2, 3}), 256},
      // 65535 x 65535 x 4 bytes does not fit a bank, whatever the file holds
      {"size overflows a bank", MakeBmp(65535, 65535, 8, 1, Ramp(256), {0, 1}), 256},
      // a run-length header asking for 2 GB from a few bytes
      {"run-length size beyond its limit", MakeBmp(0x0FFFFFFF, 2, 4, 2, Ramp(16), {0, 1}), 16},
      {"width times height overflows", MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, {}, row24), 0},
      {"header cut short", Bytes{'B', 'M', 1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), 0) << c.name;
    EXPECT_FALSE(Failure().empty()) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(0), 0) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(2), 0) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(3), c.paletteSize) << c.name;
  }
}

TEST_F(ImageTest, BmpDataOffsetAndLargerHeaders) {
  // A 108-byte header, a 2-entry table, and pixels placed 6 bytes after it.
  Bytes b = MakeBmp(1, 1, 8, 0, {}, {});
  b[10] = 14 + 108 + 8 + 6;  // data offset
  b[14] = 108;               // header size
  b.resize(14 + 108);
  Put32(b, kGreen);
  Put32(b, kRed);
  Append(b, {0, 0, 0, 0, 0, 0});
  Append(b, {1, 0, 0, 0});
  const int32_t bank = Load(b);
  ASSERT_GT(bank, 0) << Failure();
  EXPECT_EQ(Words(bank), std::vector<uint32_t>{kRed});
  EXPECT_EQ(VM_Image_QueryLastLoad(3), 256);
}
