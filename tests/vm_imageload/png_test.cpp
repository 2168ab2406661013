// PNG: colour types and bit depths, the filters and the Paeth predictor,
// palettes and transparency, image data split over chunks, and files that
// are corrupt, unsupported or lie about their sizes.
#include <random>

#include "image_fixture.h"
#include "vm/imageload/png_filters.h"

using ovm::imageload::PaethPredict;
using ovm::imageload::UnfilterRow;

TEST(PngFilters, PaethPredictor) {
  struct Case {
    int a, b, c, expect;
  };
  // a is the byte to the left, b the one above and c the one above left. The predictor estimates a
  // + b - c and returns the neighbour nearest to it; da, db and dc are the distances. In the last
  // case the estimate is 100 + 100 - 200 = 0, so a and b tie at distance 100 and beat c at 200.
  const Case cases[] = {
      {10, 20, 12, 20},  // da 8, db 2, dc 6
      {10, 20, 15, 15},  // da 5, db 5, dc 0
      {10, 20, 10, 20},  // da 10, db 0
      {20, 10, 10, 20},  // da 0: left wins ties
      {0, 0, 0, 0},     {255, 0, 255, 0}, {100, 100, 200, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaethPredict(c.a, c.b, c.c), c.expect) << c.a << " " << c.b << " " << c.c;
}

TEST(PngFilters, EachFilterInvertsItsEncoding) {
  // Encode random rows with each filter by the textbook formula, then undo.
  std::mt19937 rng(11);
  for (size_t bpp : {1u, 2u, 3u, 4u}) {
    for (uint8_t type = 0; type <= 4; ++type) {
      // Gives 7, 12, 17 and 22 bytes. At 3 and 4 bytes a pixel the row ends inside a pixel, so the
      // tail after the whole pixels is checked as well.
      const size_t n = 5 * bpp + 2;
      Bytes above(n), row(n);
      for (auto& v : above) v = static_cast<uint8_t>(rng());
      for (auto& v : row) v = static_cast<uint8_t>(rng());
      for (bool first : {false, true}) {
        Bytes enc(n);
        for (size_t i = 0; i < n; ++i) {
          // Neighbours outside the image count as 0. In a first row b and c are both 0, so the
          // Paeth estimate is a itself and the filter acts like Sub.
          const int a = i >= bpp ? row[i - bpp] : 0, b = first ? 0 : above[i];
          const int c = (i >= bpp && !first) ? above[i - bpp] : 0;
          // Predicts from the plain row, not from enc, because a decoder has already restored the
          // bytes to the left when it needs them. The average is taken in int: 255 and 255 give
          // 255, where an 8-bit sum would wrap.
          const int pred = type == 0   ? 0
                           : type == 1 ? a
                           : type == 2 ? b
                           : type == 3 ? (a + b) / 2
                                       : PaethPredict(a, b, c);
          // The difference wraps modulo 256: 3 - 5 is stored as 254, and adding 5 gives 3 again.
          enc[i] = static_cast<uint8_t>(row[i] - pred);
        }
        // Decodes enc in place; the null pointer stands for a row of zeros above.
        UnfilterRow(type, enc.data(), first ? nullptr : above.data(), n, bpp);
        EXPECT_EQ(enc, row) << "filter " << int(type) << " bpp " << bpp << " first row " << first;
      }
    }
  }
  Bytes row = {1, 2, 3};
  UnfilterRow(9, row.data(), nullptr, row.size(), 1);  // unknown filter: left as it is
  EXPECT_EQ(row, (Bytes{1, 2, 3}));
}

namespace {

// Filtered rows with filter byte 0 from plain rows.
Bytes Unfiltered(const std::vector<Bytes>& rows) {
  Bytes out;
  for (const Bytes& r : rows) {
    out.push_back(0);
    Append(out, r);
  }
  return out;
}

}  // namespace

TEST_F(ImageTest, PngColourTypesAndDepths) {
  Bytes plte = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // four entries
  struct Case {
    const char* name;
    uint32_t w, h, depth, colourType;
    std::vector<Bytes> rows;
    Bytes plte, trns;
    std::vector<uint32_t> expect;
  };
  // Expected words are alpha, red, green, blue from the top byte down. Samples below 8 bits are
  // read from the high bits first: 0xA5 is 1 0 1 0 0 1 0 1, and the ninth pixel is the top bit of
  // 0x80. Grey samples are scaled to 0..255, so 0x1B (0, 1, 2, 3) gives 0, 0x55, 0xAA, 0xFF.
  // Palette indices are not scaled: 0xE4 holds 3, 2, 1 and a padding 0. Each row starts on a new
  // byte, so the low half of 0x30 is padding.
  const Case cases[] = {
      {"RGB", 1, 1, 8, 2, {{0x10, 0x20, 0x30}}, {}, {}, {0x00102030}},
      {"RGBA", 1, 1, 8, 6, {{0x10, 0x20, 0x30, 0x80}}, {}, {}, {0x80102030}},
      {"grey", 2, 1, 8, 0, {{0x00, 0x7F}}, {}, {}, {0x00000000, 0x007F7F7F}},
      {"grey and alpha", 1, 1, 8, 4, {{0x40, 0xC0}}, {}, {}, {0xC0404040}},
      // two tRNS entries: those two get alpha, the rest stay opaque
      {"palette with tRNS",
       3,
       1,
       8,
       3,
       {{0, 1, 3}},
       plte,
       {0x00, 0x80},
       {0x00010203, 0x80040506, 0xFF0A0B0C}},
      // index 200 lies beyond the palette: opaque black
      {"palette index beyond PLTE", 2, 1, 8, 3, {{200, 2}}, plte, {}, {0xFF000000, 0xFF070809}},
      {"grey 1-bit",
       9,
       1,
       1,
       0,
       {{0xA5, 0x80}},
       {},
       {},
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}},
      {"grey 2-bit", 4, 1, 2, 0, {{0x1B}}, {}, {}, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}},
      {"grey 4-bit", 2, 1, 4, 0, {{0x5F}}, {}, {}, {0x555555, 0xFFFFFF}},
      {"palette 2-bit", 3, 1, 2, 3, {{0xE4}}, plte, {}, {0xFF0A0B0C, 0xFF070809, 0xFF040506}},
      {"palette 4-bit over two rows",
       3,
       2,
       4,
       3,
       {{0x12, 0x30}, {0x01, 0x00}},
       plte,
       {},
       {0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF010203, 0xFF040506, 0xFF010203}},
  };
  for (const Case& c : cases) {
    const int32_t bank =
        Load(MakePng(Ihdr(c.w, c.h, c.depth, c.colourType), Unfiltered(c.rows), c.plte, c.trns));
    ASSERT_GT(bank, 0) << c.name << ": " << Failure();
    EXPECT_EQ(Words(bank), c.expect) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(0), static_cast<int32_t>(c.w)) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(1), static_cast<int32_t>(c.h)) << c.name;
    // The depth reported is that of the loaded words, even for a 1-bit file.
    EXPECT_EQ(VM_Image_QueryLastLoad(2), 32) << c.name;
    VM_Free(bank);
  }
}

TEST_F(ImageTest, PngFiltersAcrossRowsAndSplitImageData) {
  // 2 x 3 RGB: Sub, Up and Paeth rows built from known pixels.
  const Bytes r0 = {10, 20, 30, 15, 25, 35}, r1 = {12, 22, 32, 20, 20, 20},
              r2 = {0, 0, 0, 255, 255, 255};
  // The second pixel adds the one before it: 10 + 5, 20 + 5, 30 + 5 give 15, 25, 35.
  Bytes rows = {1, 10, 20, 30, 5, 5, 5};    // Sub
  // Up adds the row above modulo 256: 15 + 5, 25 + 251 and 35 + 241 all come to 20.
  Append(rows, {2, 2, 2, 2, 5, 251, 241});  // Up
  rows.push_back(4);  // Paeth: first pixel predicts from above, then the predictor
  // The first byte has a = c = 0, so it predicts 12 from above and stores 0 - 12 = 244. At i = 3,
  // a = 0, b = 20 and c = 12 estimate 8; c is nearest, and 255 - 12 = 243 is stored. At i = 4 the
  // estimate is 0 + 20 - 22 = -2, so the arithmetic has to be signed.
  for (size_t i = 0; i < 6; ++i) {
    const int a = i >= 3 ? r2[i - 3] : 0, b = r1[i], c = i >= 3 ? r1[i - 3] : 0;
    rows.push_back(static_cast<uint8_t>(r2[i] - PaethPredict(a, b, c)));
  }
  const std::vector<uint32_t> expect = {0x000A141E, 0x000F1923, 0x000C1620,
                                        0x00141414, 0,          0x00FFFFFF};
  for (int parts : {1, 3, 7}) {
    const int32_t bank = Load(MakePng(Ihdr(2, 3, 8, 2), rows, {}, {}, parts));
    ASSERT_GT(bank, 0) << parts << " IDAT chunks: " << Failure();
    EXPECT_EQ(Words(bank), expect) << parts << " IDAT chunks";
    VM_Free(bank);
  }
  // A chunk between two IDAT chunks ends the image data: the stream is cut.
  Bytes png = MakePng(Ihdr(2, 3, 8, 2), rows, {}, {}, 2);
  // Signature 8, IHDR chunk 25, then 12 bytes of length, type and CRC around the IDAT data. Only
  // the low byte of the big-endian length is read, so the first IDAT must stay below 256 bytes, as
  // it does for these 21 bytes of rows.
  const size_t second = 8 + 25 + 12 + (png[8 + 25 + 3] | 0);  // after the first IDAT
  Bytes split(png.begin(), png.begin() + static_cast<ptrdiff_t>(second));
  PngChunk(split, "tEXt", {'a', 0, 'b'});
  split.insert(split.end(), png.begin() + static_cast<ptrdiff_t>(second), png.end());
  EXPECT_EQ(Load(split), 0);
  EXPECT_EQ(Failure(), "input ends inside the stream");
}

TEST_F(ImageTest, PngRefusalsAndCorruptFiles) {
  const Bytes rgbRow = Unfiltered({{1, 2, 3}});
  const Bytes good = MakePng(Ihdr(1, 1, 8, 2), rgbRow);
  auto withByte = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  Bytes noIdat = PngSignature();
  PngChunk(noIdat, "IHDR", Ihdr(1, 1, 8, 2));
  PngChunk(noIdat, "IEND", {});
  Bytes idatFirst = PngSignature();
  PngChunk(idatFirst, "IDAT", ZlibWrap(StoredDeflate(rgbRow), rgbRow));
  Bytes lyingLength = good;
  // This byte of the big-endian length counts in units of 256, so 0x7F claims at least 32512
  // bytes, far beyond the end of the file.
  lyingLength[8 + 25 + 2] = 0x7F;  // the IDAT length claims megabytes
  // A 4-byte row claims 20000 x 20000 RGBA pixels (1.6 GB, which fits a bank).
  Bytes lyingSize = MakePng(Ihdr(20000, 20000, 8, 6), Unfiltered({{1, 2, 3, 4}}));
  // The pixels would take 2^64 - 2^34 + 4 bytes. Cut to 32 bits that is 4, so a size computed too
  // narrowly would pass for a tiny image.
  Bytes tooLarge = MakePng(Ihdr(0x7FFFFFFF, 0x7FFFFFFF, 8, 6), rgbRow);
  // Two RGB rows of two pixels need 2 * (1 + 6) = 14 filtered bytes, and the stream holds 4.
  Bytes shortData = MakePng(Ihdr(2, 2, 8, 2), rgbRow);
  // One grey pixel needs 2 filtered bytes, and the stream holds 4.
  Bytes longData = MakePng(Ihdr(1, 1, 8, 0), rgbRow);
  Bytes badStored = good;
  // Past the signature, IHDR chunk, IDAT length and type, zlib header, block header byte and LEN.
  // The chunk CRC is left as it was, so the expected failure is the CRC and not the stored length.
  badStored[8 + 25 + 8 + 2 + 3] ^= 0xFF;  // the stored block's NLEN
  const struct Case {
    const char* name;
    Bytes file;
    const char* failure;
  } cases[] = {
      {"signature", withByte(1, 'Q'), "not a PNG file"},
      {"16-bit", MakePng(Ihdr(1, 1, 16, 2), Unfiltered({Bytes(6)})),
       "unsupported header: colour type or bit depth"},
      {"interlaced", MakePng(Ihdr(1, 1, 8, 2, 1), rgbRow),
       "unsupported header: compression, filter or interlace"},
      {"colour type 1", MakePng(Ihdr(1, 1, 8, 1), rgbRow),
       "unsupported header: colour type or bit depth"},
      {"colour type 5", MakePng(Ihdr(1, 1, 8, 5), rgbRow),
       "unsupported header: colour type or bit depth"},
      {"colour type 7", MakePng(Ihdr(1, 1, 8, 7), rgbRow),
       "unsupported header: colour type or bit depth"},
      {"RGB at 4 bits", MakePng(Ihdr(1, 1, 4, 2), rgbRow),
       "unsupported header: colour type or bit depth"},
      {"bit depth 3", MakePng(Ihdr(1, 1, 3, 0), rgbRow),
       "unsupported header: colour type or bit depth"},
      {"zero width", MakePng(Ihdr(0, 1, 8, 2), rgbRow), "unsupported header: size"},
      {"no IDAT before IEND", noIdat, "no image data before IEND"},
      {"IDAT before IHDR", idatFirst, "IDAT before IHDR"},
      {"palette image without PLTE", MakePng(Ihdr(1, 1, 8, 3), Unfiltered({{0}})),
       "palette image without PLTE"},
      {"IHDR CRC", withByte(8 + 8 + 3, 2), "chunk CRC mismatch"},
      {"lying chunk length", lyingLength, "chunk runs past the file"},
      {"lying image size", lyingSize, "image data too short for the header"},
      {"size beyond a bank", tooLarge, "image too large"},
      {"image data too short", shortData, "image data does not fill the image"},
      {"image data too long", longData, "output runs past the buffer"},
      {"stored block length check", badStored, "chunk CRC mismatch"},
      {"file cut in the image data", Bytes(good.begin(), good.begin() + 50),
       "chunk runs past the file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), 0) << c.name;
    EXPECT_EQ(Failure(), c.failure) << c.name;
    // A refused file reports width 0, not the width its header claimed.
    EXPECT_EQ(VM_Image_QueryLastLoad(0), 0) << c.name;
  }
}
