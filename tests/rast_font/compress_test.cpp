// CRF_CompressChr: golden bytes, an independent decoder over random images,
// the solid rule and the refusals.
#include "tests/rast_font/font_fixture.h"

namespace font_test {
namespace {

using CompressChr = FontTest;

// Checks the compressed character block from both directions: byte for byte against hand-built
// blocks, and by decoding random images back to their pixels. Words and Append assemble the
// expected blocks, with 32-bit values stored low byte first. Decode reads only the block's own
// header and tables, so it shares no code with the compressor and can serve as a second opinion.
// Other tests cover images without opaque pixels and input that must be refused without leaving a
// bank allocated.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words)
    for (int s = 0; s < 32; s += 8)
      out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> s));
  return out;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST_F(CompressChr, ThreeByTwoGoldenSharesBothRowsData) {
  // Two equal rows with nothing packed before the second: both share offset 0.
  RawImage im{3, 2, 8, 0, {10, 0, 20, 10, 0, 20}};
  const int32_t bank = CRF_CompressChr(im.Bytes().data());
  ASSERT_GT(bank, 0);
  EXPECT_EQ(VM_BankSize(bank), 60);
  const auto* b = static_cast<const uint8_t*>(VM_BankPtr(bank));
  // The eight header words are size, width, height, depth, top, bottom, run table offset and pixel
  // table offset. The run table starts at 32 with one word per row, and both rows point 8 bytes
  // in, to a shared 10-byte record of two runs. That puts the pixel table at 32 + 8 + 10 = 50, and
  // its two words and two pixel bytes end the block at 60.
  std::vector<uint8_t> want = Words({60, 3, 2, 8, 0, 2, 32, 50, 8, 8});
  Append(want, {2, 0, 0, 0, 1, 0, 2, 0, 1, 0});
  Append(want, {8, 0, 0, 0, 8, 0, 0, 0, 10, 20});
  EXPECT_EQ(BlockBytes(b), want);
}

TEST_F(CompressChr, EmptyRowsAndSolidDepth8) {
  // Rows 0 and 3 empty, all opaque pixels 255: no pixel table; top 1, bottom 3.
  RawImage im{4, 4, 8, 7, {7, 7, 7, 7, 255, 255, 7, 255, 7, 7, 7, 7, 7, 7, 7, 7}};
  im.px[9] = 255;  // row 2: one run at x 1
  const uint8_t* b = Compress(im);
  ASSERT_NE(b, nullptr);
  // Only rows 1 and 2 get table entries. Row 1 has runs at x 0 (length 2) and x 3 (length 1),
  // which take 10 bytes, so row 2's record starts at 8 + 10 = 18.
  std::vector<uint8_t> want = Words({32 + 8 + 10 + 6, 4, 4, 8, 1, 3, 32, 0, 8, 18});
  Append(want, {2, 0, 0, 0, 2, 0, 3, 0, 1, 0});
  Append(want, {1, 0, 1, 0, 1, 0});
  EXPECT_EQ(BlockBytes(b), want);
}

TEST_F(CompressChr, EmptyImageIsAHeaderOnly) {
  for (const RawImage& im : {RawImage{5, 3, 8, 9, std::vector<uint32_t>(15, 9)},
                             RawImage{0, 4, 32, 0, {}}, RawImage{6, 0, 8, 0, {}}}) {
    const uint8_t* b = Compress(im);
    ASSERT_NE(b, nullptr);
    // With no opaque pixel, top is 0, bottom is the full height, and both table offsets are 0.
    EXPECT_EQ(BlockBytes(b), Words({32, im.width, im.height, im.depth, 0, im.height, 0, 0}));
  }
}

TEST_F(CompressChr, RefusesWhatItCannotStore) {
  const int32_t before = VM_UsedBankQuantity();
  // Runs store x and length in 16 bits, so width 65536 is refused even with no rows, while 65535
  // is accepted below.
  for (RawImage im :
       {RawImage{1, 1, 16, 0, {}}, RawImage{1, 1, 0, 0, {}}, RawImage{65536, 0, 8, 0, {}},
        RawImage{-1, 1, 8, 0, {}}, RawImage{1, -2, 8, 0, {}}, RawImage{0, 0x10000000, 8, 0, {}}}) {
    const std::vector<uint8_t> raw = im.Bytes();
    EXPECT_EQ(CRF_CompressChr(raw.data()), 0) << im.width << "x" << im.height << " d" << im.depth;
  }
  EXPECT_EQ(CRF_CompressChr(nullptr), 0);
  // The widest storable image.
  RawImage wide{65535, 1, 8, 0, std::vector<uint32_t>(65535, 3)};
  EXPECT_NE(Compress(wide), nullptr);
  // Only the wide image may have added a bank; the refused ones must leave none behind.
  EXPECT_EQ(VM_UsedBankQuantity(), before + 1);
  GCF_Retrieve(nullptr);
  EXPECT_EQ(CRF_CompressChr(wide.Bytes().data()), 0);
}

// Decodes a block independently of the compressor: every run's pixels onto a
// canvas of mask values, with the header checked against the image.
std::vector<uint32_t> Decode(const uint8_t* b, uint32_t mask, int32_t* topOut, int32_t* bottomOut) {
  const int32_t w = Word(b, 4), h = Word(b, 8), depth = Word(b, 12);
  const int32_t top = Word(b, 16), bottom = Word(b, 20), runs = Word(b, 24), pix = Word(b, 28);
  *topOut = top;
  *bottomOut = bottom;
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), mask);
  // A run table offset of 0 marks an image without opaque pixels, so the canvas of mask values is
  // already the answer.
  if (runs == 0) return out;
  for (int32_t r = top; r < bottom; ++r) {
    // Row offsets count from the start of the run table, not of the block. An offset of 0 would
    // point at the table itself, so it is free to mark an empty row.
    const int32_t ro = Word(b, static_cast<size_t>(runs + 4 * (r - top)));
    if (ro == 0) continue;
    const uint8_t* rd = b + runs + ro;
    // Pixel offsets count from the pixel table in the same way. Without that table the character
    // is solid, and each covered pixel decodes to 255.
    const uint8_t* pd = pix ? b + pix + Word(b, static_cast<size_t>(pix + 4 * (r - top))) : nullptr;
    const int n = rd[0] | rd[1] << 8;
    for (int i = 0; i < n; ++i) {
      const int x = rd[2 + 4 * i] | rd[3 + 4 * i] << 8, len = rd[4 + 4 * i] | rd[5 + 4 * i] << 8;
      for (int k = 0; k < len; ++k) {
        uint32_t v = 255;
        if (pd && depth == 8) v = *pd++;
        if (pd && depth == 32) {
          std::memcpy(&v, pd, 4);
          pd += 4;
        }
        out[static_cast<size_t>(r * w + x + k)] = v;
      }
    }
  }
  return out;
}

TEST_F(CompressChr, RandomImagesDecodeBackToThemselves) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const int32_t depth = seed % 2 ? 8 : 32;
    const RawImage im = RandomImage(rng, depth, 40, 20);
    const std::vector<uint8_t> raw = im.Bytes();
    const int32_t bank = CRF_CompressChr(raw.data());
    ASSERT_GT(bank, 0) << "seed " << seed;
    const auto* b = static_cast<const uint8_t*>(VM_BankPtr(bank));
    ASSERT_EQ(Word(b, 0), VM_BankSize(bank)) << "seed " << seed;
    int32_t top, bottom;
    EXPECT_EQ(Decode(b, im.mask, &top, &bottom), im.px) << "seed " << seed;

    // Top, bottom and solidity are worked out again from the source pixels, because a decoder that
    // trusts the header could not notice rows that are needlessly included.
    int32_t first = -1, last = -1;
    bool all255 = true;
    for (int32_t i = 0; i < im.width * im.height; ++i) {
      if (im.px[static_cast<size_t>(i)] == im.mask) continue;
      if (first < 0) first = i / im.width;
      last = i / im.width;
      all255 = all255 && im.px[static_cast<size_t>(i)] == 255;
    }
    EXPECT_EQ(top, first < 0 ? 0 : first) << "seed " << seed;
    EXPECT_EQ(bottom, first < 0 ? im.height : last + 1) << "seed " << seed;
    // Only depth 8 may drop the pixel table for being all 255. A depth-32 image with that same
    // value in all its pixels must still store it.
    EXPECT_EQ(Word(b, 28) == 0, first < 0 || (depth == 8 && all255)) << "seed " << seed;
    VM_Free(bank);
  }
}

}  // namespace
}  // namespace font_test
