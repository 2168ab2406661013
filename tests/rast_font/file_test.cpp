// The font file: golden bytes, seeded round trips, truncation at every byte
// and malformed files refused without leaks.
#include <fstream>
#include <iterator>

#include "tests/rast_font/font_fixture.h"

namespace font_test {
namespace {

// Fonts travel from memory through the writer into one file in the test's folder and back through
// the reader, and the tests judge the outcome by bytes, file position and the number of banks in
// use. The fixture's helpers move that file between disk and byte vectors, and each write replaces
// what the step before left there. Malformed input comes from patching a hand-built image in
// place. The small put helpers copy values in host byte order without a bounds check, so an offset
// must lie inside the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Add32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}

class FontFile : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    // Needs the base SetUp first: the string is made by the memory manager and its path uses the
    // temporary folder.
    name_ = Name("font.crf");
  }

  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(Path("font.crf"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void SetFileBytes(const std::vector<uint8_t>& b) const {
    // Truncating matters when a shorter image follows a longer one, whose tail would otherwise
    // remain.
    std::ofstream out(Path("font.crf"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::vector<uint8_t> Written(CRF_FontRecord* f) {
    CRF_Save(f, name_);
    return FileBytes();
  }
  // Reads a font at offset of the bytes; *pos is the position afterwards.
  CRF_FontRecord* ReadAt(const std::vector<uint8_t>& b, int32_t offset, int32_t* pos = nullptr) {
    SetFileBytes(b);
    void* file = VM_FileRead(name_);
    // A helper that returns a value cannot use ASSERT_NE, so a failed open is only recorded here.
    EXPECT_NE(file, nullptr);
    VM_FileSetPos(file, offset);
    CRF_FontRecord* f = CRF_Read(file);
    // Must be asked before the close; it shows whether a refused read went back to its start.
    if (pos) *pos = VM_FilePos(file);
    VM_FileClose(file);
    return f;
  }

  // The two-character font of the golden file: character 0 has only
  // metrics, character 1 the 3 x 2 bitmap.
  CRF_FontRecord* SmallFont() {
    CRF_FontRecord* f = CRF_Alloc(2);
    CRF_SetMaxChrSize(f, 3, 2);
    CRF_SetChrDepth(f, 8);
    CRF_DrawMode(f, 1);
    f->info[0] = CRF_ChrInfo{0, 3, 1, {7, 8, 9, 10, 11}};
    f->info[1] = CRF_ChrInfo{-1, 4, 2, {0, 0, 0, 0, -1}};
    // Mask value 0 makes the middle pixel of each row a gap, leaving 10 and 20 as two runs of one
    // pixel; the equal rows share their run data and pixels.
    CRF_SetChrBmp(f, 1, Compress(RawImage{3, 2, 8, 0, {10, 0, 20, 10, 0, 20}}));
    return f;
  }

  // The bytes read into a font whose characters i and j hold one block, the
  // font's only one: record, info, bitmap array and that block are its banks,
  // and freeing the font returns all four.
  void ExpectOneSharedBlock(const std::vector<uint8_t>& b, int32_t i, int32_t j) {
    const int32_t before = VM_UsedBankQuantity();
    CRF_FontRecord* g = ReadAt(b, 0);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->bitmaps[i], nullptr);
    EXPECT_EQ(g->bitmaps[i], g->bitmaps[j]);
    EXPECT_EQ(VM_UsedBankQuantity(), before + 4);
    CRF_Free(g);
    EXPECT_EQ(VM_UsedBankQuantity(), before);
  }

  // VM string of the same file that FileBytes and SetFileBytes open by path; 0 until SetUp has
  // run.
  int32_t name_ = 0;
};

// The image has 172 bytes: 8 of magic, 35 words and 24 single bytes. The first word, at offset 8,
// counts what follows the magic, 172 - 8 = 164.
std::vector<uint8_t> SmallFontBytes() {
  std::vector<uint8_t> b = {'O', 'R', 'V', 'A', 'C', 'R', 'F', 0};
  // By offset: header up to 39, two info records of 32 bytes from 40, character 0's empty word at
  // 104, then character 1's block at 108, whose length of 60 ends it at 168. Its run and pixel
  // tables start at block offsets 32 and 50. Both rows have run offset 8, so they use the same
  // list at 32 + 8 = 40.
  for (uint32_t v :
       {164u, 1u,  3u,  2u,  8u,          2u, 1u, 0xFF000000u, 0u,  3u, 1u, 7u,
        8u,   9u,  10u, 11u, 0xFFFFFFFFu, 4u, 2u, 0u,          0u,  0u, 0u, 0xFFFFFFFFu,
        0u,   60u, 3u,  2u,  8u,          0u, 2u, 32u,         50u, 8u, 8u})
    Add32(b, v);
  // A run count of 2, then start and length pairs (0, 1) and (2, 1); pixel offsets 8 and 8,
  // counted from the pixel table; the pixels 10 and 20; last a 16-bit sharing entry for each
  // character, both 0 for no sharing.
  for (int v : {2, 0, 0, 0, 1, 0, 2, 0, 1, 0, 8, 0, 0, 0, 8, 0, 0, 0, 10, 20, 0, 0, 0, 0})
    b.push_back(static_cast<uint8_t>(v));
  return b;
}

TEST_F(FontFile, SmallFontGoldenBytesAndBack) {
  CRF_FontRecord* f = SmallFont();
  const std::vector<uint8_t> want = SmallFontBytes();
  EXPECT_EQ(Written(f), want);
  int32_t pos = 0;
  CRF_FontRecord* g = ReadAt(want, 0, &pos);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pos, static_cast<int32_t>(want.size()));
  EXPECT_EQ(g->count, 2);
  EXPECT_EQ(g->drawMode, 1);
  EXPECT_EQ(CRF_GetMaxChrSize(g, 0), 3);
  EXPECT_EQ(CRF_GetBackdropColour(g), 0xFF000000u);
  EXPECT_EQ(std::memcmp(g->info, f->info, 64), 0);
  EXPECT_EQ(CRF_GetChrBmp(g, 0), nullptr);
  EXPECT_EQ(BlockBytes(g->bitmaps[1]), BlockBytes(f->bitmaps[1]));
  CRF_Free(g);
  // ReadAt left exactly the golden bytes in the file, so this loads them by name.
  CRF_FontRecord* h = CRF_Load(name_);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Written(h), want);
  CRF_Free(h);
  CRF_Free(f);
}

TEST_F(FontFile, SharedBitmapsAreWrittenOnceAndLoadShared) {
  CRF_FontRecord* f = CRF_Alloc(12);
  CRF_SetChrDepth(f, 8);
  const RawImage im{2, 2, 8, 0, {1, 2, 3, 4}};
  // Two compressions give two blocks with equal bytes, so the sharing has to be found by content,
  // not by pointer.
  CRF_SetChrBmp(f, 5, Compress(im));
  CRF_SetChrBmp(f, 9, Compress(im));
  const std::vector<uint8_t> b = Written(f);
  // Header 40, info 384, eleven empty words, one block, the sharing table.
  const int32_t blockSize = Word(f->bitmaps[5], 0);
  // Character 9's word is empty as well, since 5 carries the block: ten characters without a
  // bitmap plus this one make eleven.
  ASSERT_EQ(b.size(), size_t(40 + 384 + 44 + blockSize + 24));
  // Entries take two bytes, so character 9's begins at 9 * 2 = 18 in the table.
  EXPECT_EQ(b[b.size() - 24 + 18], 5);
  ExpectOneSharedBlock(b, 5, 9);
  CRF_Free(f);
}

// A random font: random settings and info words, bitmaps of its depth,
// some characters without, some sharing a pointer or equal bytes.
CRF_FontRecord* RandomFont(std::mt19937& rng, uint8_t* (*compress)(const RawImage&)) {
  const auto count = static_cast<int32_t>(1 + rng() % 40);
  const int32_t depth = rng() % 2 ? 8 : 32;
  CRF_FontRecord* f = CRF_Alloc(count);
  CRF_SetChrDepth(f, depth);
  CRF_SetMaxChrSize(f, static_cast<int32_t>(rng() % 50), static_cast<int32_t>(rng() % 50));
  CRF_DrawMode(f, static_cast<int32_t>(rng() % 3));
  CRF_BackdropColour(f, static_cast<uint32_t>(rng()));
  for (int32_t i = 0; i < count; ++i) {
    auto* words = reinterpret_cast<uint32_t*>(&f->info[i]);
    // Arbitrary bits in the record's eight words reveal a reader or writer that alters info
    // values.
    for (int k = 0; k < 8; ++k) words[k] = static_cast<uint32_t>(rng());
    const auto pick = static_cast<uint32_t>(rng() % 5);
    if (pick == 0) continue;
    // The earlier pointer may itself be null, which leaves this character without a bitmap too.
    if (pick == 1 && i > 0) {
      CRF_SetChrBmp(f, i, f->bitmaps[rng() % static_cast<uint32_t>(i)]);
    } else if (pick == 2 && i > 0 && f->bitmaps[i - 1]) {
      // Equal bytes in a bank of their own; the block's first word is its length and gives the
      // size to allocate and copy.
      const uint8_t* prev = f->bitmaps[i - 1];
      const int32_t bank = VM_Alloc(Word(prev, 0));
      std::memcpy(VM_BankPtr(bank), prev, static_cast<size_t>(Word(prev, 0)));
      CRF_SetChrBmp(f, i, VM_BankPtr(bank));
    } else {
      // Picks 1 and 2 also end here when there is no predecessor to use, as for character 0.
      CRF_SetChrBmp(f, i, compress(RandomImage(rng, depth, 12, 12)));
    }
  }
  return f;
}

TEST_F(FontFile, SeededRoundTripsAtAnOffsetAndBackToBack) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    // Compress is a protected member of the fixture, so it is handed to the free function from
    // here.
    CRF_FontRecord* a = RandomFont(rng, &FontTest::Compress);
    CRF_FontRecord* b = RandomFont(rng, &FontTest::Compress);
    // Junk, then the two fonts.
    void* out = VM_FileWrite(name_);
    // Five bytes put the first font at an odd offset, so aligned file positions cannot be relied
    // on.
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    VM_FileWriteMem(out, -1, junk, junk + 5);
    CRF_Write(a, out);
    const int32_t second = VM_FilePos(out);
    CRF_Write(b, out);
    const int32_t end = VM_FilePos(out);
    VM_FileClose(out);
    const std::vector<uint8_t> bytes = FileBytes();

    void* in = VM_FileRead(name_);
    VM_FileSetPos(in, 5);
    CRF_FontRecord* ra = CRF_Read(in);
    // The first read must stop exactly where the second font starts, because the next read begins
    // there without a seek.
    EXPECT_EQ(VM_FilePos(in), second) << "seed " << seed;
    CRF_FontRecord* rb = CRF_Read(in);
    EXPECT_EQ(VM_FilePos(in), end) << "seed " << seed;
    VM_FileClose(in);
    ASSERT_NE(ra, nullptr) << "seed " << seed;
    ASSERT_NE(rb, nullptr) << "seed " << seed;
    for (auto [orig, read] : {std::pair{a, ra}, std::pair{b, rb}}) {
      ASSERT_EQ(read->count, orig->count);
      EXPECT_EQ(read->depth, orig->depth);
      EXPECT_EQ(read->maxWidth, orig->maxWidth);
      EXPECT_EQ(read->maxHeight, orig->maxHeight);
      EXPECT_EQ(read->drawMode, orig->drawMode);
      EXPECT_EQ(read->backdropColour, orig->backdropColour);
      EXPECT_EQ(std::memcmp(read->info, orig->info, size_t(orig->count) * 32), 0)
          << "seed " << seed;
      std::vector<int32_t> table(size_t(orig->count), 0);
      // An entry names an earlier character with the same bitmap and 0 means none. A duplicate of
      // character 0 therefore gets only the byte comparison below, not the pointer one.
      CRF_Find_Duplicate_Chr_Buffers(orig, table.data());
      for (int32_t i = 0; i < orig->count; ++i) {
        ASSERT_EQ(read->bitmaps[i] == nullptr, orig->bitmaps[i] == nullptr) << "seed " << seed;
        if (!orig->bitmaps[i]) continue;
        EXPECT_EQ(BlockBytes(read->bitmaps[i]), BlockBytes(orig->bitmaps[i])) << "seed " << seed;
        if (table[size_t(i)]) {
          EXPECT_EQ(read->bitmaps[i], read->bitmaps[table[size_t(i)]]);
        }
      }
    }
    // Written again, the read fonts give the same bytes.
    out = VM_FileWrite(name_);
    VM_FileWriteMem(out, -1, junk, junk + 5);
    CRF_Write(ra, out);
    CRF_Write(rb, out);
    VM_FileClose(out);
    EXPECT_EQ(FileBytes(), bytes) << "seed " << seed;
    for (CRF_FontRecord* f : {a, b, ra, rb}) CRF_Free(f);
  }
}

TEST_F(FontFile, TruncatedAtEveryByteFailsCleanly) {
  std::mt19937 rng(7);
  CRF_FontRecord* f = RandomFont(rng, &FontTest::Compress);
  // Ensures a block in the file whatever the seed gave, so that some cuts fall inside bitmap data.
  CRF_SetChrBmp(f, 0, Compress(RawImage{2, 1, f->depth, 0, {1, 2}}));
  void* out = VM_FileWrite(name_);
  const uint8_t junk[3] = {9, 9, 9};
  VM_FileWriteMem(out, -1, junk, junk + 3);
  CRF_Write(f, out);
  VM_FileClose(out);
  const std::vector<uint8_t> whole = FileBytes();
  // Taken while f is alive, so a change in the loop comes from the refused reads.
  const int32_t banks = VM_UsedBankQuantity();
  // The first cut keeps the junk alone and the last lacks a single byte.
  for (size_t n = 3; n < whole.size(); ++n) {
    int32_t pos = -1;
    CRF_FontRecord* g =
        ReadAt(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)), 3, &pos);
    EXPECT_EQ(g, nullptr) << "cut at " << n;
    EXPECT_EQ(pos, 3) << "cut at " << n;
    EXPECT_EQ(VM_UsedBankQuantity(), banks) << "cut at " << n;
  }
  // The uncut file has to load, or the refusals above would prove nothing.
  CRF_FontRecord* g = ReadAt(whole, 3);
  EXPECT_NE(g, nullptr);
  CRF_Free(g);
  CRF_Free(f);
}

TEST_F(FontFile, MalformedFilesAreRefused) {
  // Patches of the golden file: block at 108, run data at 148, pixel
  // table at 158, sharing table at 168.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    // Bytes to patch, 4 or 2; another width would leave the golden file intact and the read would
    // succeed.
    int width;
  } cases[] = {
      {"count 0", 28, 0, 4},
      {"count 65537", 28, 65537, 4},
      {"count -1", 28, 0xFFFFFFFF, 4},
      {"count above the info present", 28, 40, 4},
      {"block length 31", 108, 31, 4},
      {"block length 4", 108, 4, 4},
      {"block length 2^31", 108, 0x80000000u, 4},
      {"block length 2^31 - 1, file short", 108, 0x7FFFFFFF, 4},
      {"size field", 108, 61, 4},
      {"depth other than the font's", 120, 32, 4},
      {"depth 16", 120, 16, 4},
      {"top above bottom", 124, 3, 4},
      {"bottom beyond height", 128, 3, 4},
      {"negative top", 124, 0xFFFFFFFF, 4},
      {"run table beyond the block", 132, 56, 4},
      {"run table in the header", 132, 8, 4},
      {"pixel table beyond the block", 136, 55, 4},
      {"row run data beyond the block", 140, 100, 4},
      {"run count beyond the block", 148, 9, 2},
      {"run beyond the width", 156, 2, 2},
      {"width below the runs", 112, 2, 4},
      {"row pixels beyond the block", 158, 9, 4},
      {"sharing index = count", 170, 2, 2},
  };
  // Worked limits for some cases: a run table at 56 needs 8 bytes and ends at 64 in a block of 60;
  // pixels at 50 + 9 take 2 bytes and end at 61; a run from 2 of length 2 ends at 4 in a width of
  // 3. Nine runs of 4 bytes from file offset 150 end at 186, past the block's end at 168.
  const int32_t banks = VM_UsedBankQuantity();
  for (const Case& c : cases) {
    std::vector<uint8_t> b = SmallFontBytes();
    if (c.width == 4) Put32(b, c.at, c.value);
    // These fields are 16 bits wide. Four bytes at 156 would also change the pixel table at 158,
    // and four at 170 would run past the end at 172.
    if (c.width == 2) Put16(b, c.at, static_cast<uint16_t>(c.value));
    int32_t pos = -1;
    EXPECT_EQ(ReadAt(b, 0, &pos), nullptr) << c.what;
    EXPECT_EQ(pos, 0) << c.what;
    EXPECT_EQ(VM_UsedBankQuantity(), banks) << c.what;
  }
  // Bad magic, the last byte included: position kept.
  std::vector<uint8_t> b = SmallFontBytes();
  b[7] = 'X';
  int32_t pos = -1;
  EXPECT_EQ(ReadAt(b, 0, &pos), nullptr);
  EXPECT_EQ(pos, 0);
  // Another version: refused after the header.
  b = SmallFontBytes();
  Put32(b, 12, 2);
  EXPECT_EQ(ReadAt(b, 0, &pos), nullptr);
  // 40 is the header's size; the refusals above go back to the start instead.
  EXPECT_EQ(pos, 40);
  EXPECT_EQ(VM_UsedBankQuantity(), banks);
}

TEST_F(FontFile, UnalignedOffsetsAndSelfSharesRead) {
  // The block rebuilt with one pad byte after the header: every table and
  // row sits at an odd offset.
  std::vector<uint8_t> b = SmallFontBytes();
  // The header words patched next lie before the insertion at 140, so their offsets hold; the
  // sharing table moves by one and is addressed from the end.
  b.insert(b.begin() + 108 + 32, 0xEE);
  Put32(b, 108, 61);
  // The tables move from 32 to 33 and from 50 to 51, while the row offsets stay 8 because they
  // count from their tables.
  Put32(b, 108 + 24, 33);
  Put32(b, 108 + 28, 51);
  Put16(b, b.size() - 2, 1);  // character 1 shares itself
  Put32(b, 8, static_cast<uint32_t>(Word(b.data(), 8) + 1));
  CRF_FontRecord* f = ReadAt(b, 0);
  ASSERT_NE(f, nullptr);
  // A self-share must not make the reader drop the character's only block.
  ASSERT_NE(f->bitmaps[1], nullptr);
  // Still 33, so the block was kept as read and not repacked.
  EXPECT_EQ(Word(f->bitmaps[1], 24), 33);
  CRF_Free(f);
}

TEST_F(FontFile, ASharedIndexDropsTheBlockTheCharacterCarried) {
  CRF_FontRecord* f = CRF_Alloc(3);
  CRF_SetChrDepth(f, 8);
  CRF_SetChrBmp(f, 1, Compress(RawImage{1, 1, 8, 0, {1}}));
  CRF_SetChrBmp(f, 2, Compress(RawImage{1, 1, 8, 0, {2}}));
  std::vector<uint8_t> b = Written(f);
  // The last entry is character 2's. It now names 1 although 2's own, different block is still in
  // the file, so the reader has to release that one.
  Put16(b, b.size() - 2, 1);
  ExpectOneSharedBlock(b, 1, 2);
  CRF_Free(f);
}

TEST_F(FontFile, SaveAndLoadOfNothing) {
  SetFileBytes(SmallFontBytes());
  CRF_Save(nullptr, name_);
  // Saving a null font must not even empty the existing file.
  EXPECT_EQ(FileBytes(), SmallFontBytes());
  CRF_FontRecord* f = SmallFont();
  CRF_Save(f, 0);
  EXPECT_EQ(CRF_Load(0), nullptr);
  EXPECT_EQ(CRF_Load(Name("missing.crf")), nullptr);
  EXPECT_EQ(CRF_Read(nullptr), nullptr);
  CRF_Write(nullptr, nullptr);
  CRF_Free(f);
}

}  // namespace
}  // namespace font_test
