// The font record: allocation, settings, the drop rule, the duplicate
// search and the services it needs.
#include "tests/rast_font/font_fixture.h"

namespace font_test {
namespace {

using FontModel = FontTest;

// The cap of 65536 characters fits the 16-bit indices of the file's sharing table, 0 to 65535. A
// larger request is cut down to it, while zero or less gives no font.
TEST_F(FontModel, AllocCapsTheCountAndStartsEmpty) {
  EXPECT_EQ(CRF_Alloc(0), nullptr);
  EXPECT_EQ(CRF_Alloc(-5), nullptr);
  const int32_t before = VM_UsedBankQuantity();
  CRF_FontRecord* big = CRF_Alloc(70000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->count, 65536);
  // One bank each for the record, the info array and the bitmap array.
  EXPECT_EQ(VM_UsedBankQuantity(), before + 3);
  CRF_Free(big);
  EXPECT_EQ(VM_UsedBankQuantity(), before);

  CRF_FontRecord* f = CRF_Alloc(3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(CRF_GetBackdropColour(f), 0xFF000000u);
  EXPECT_EQ(CRF_GetDrawMode(f), 0);
  EXPECT_EQ(CRF_GetMaxChrSize(f, 0), 0);
  EXPECT_EQ(CRF_GetMaxChrSize(f, 1), 0);
  // Depth starts at 0, neither of the bitmap depths used here, until CRF_SetChrDepth is called.
  EXPECT_EQ(f->depth, 0);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(CRF_GetChrBmp(f, i), nullptr);
    const CRF_ChrInfo* info = CRF_GetChrInfoPtr(f, i);
    ASSERT_NE(info, nullptr);
    for (int32_t w : info->extra) EXPECT_EQ(w, 0);
  }
  CRF_Free(f);
}

TEST_F(FontModel, SettingsAndAccessorsTolerateNullAndBadIndices) {
  CRF_FontRecord* f = CRF_Alloc(4);
  CRF_SetChrDepth(f, 32);
  CRF_SetMaxChrSize(f, 11, 17);
  CRF_DrawMode(f, 2);
  CRF_BackdropColour(f, 0x80123456u);
  EXPECT_EQ(f->depth, 32);
  EXPECT_EQ(CRF_GetMaxChrSize(f, 0), 11);
  // Selector 0 gives the width; 7 shows that the height does not depend on the selector being
  // exactly 1.
  EXPECT_EQ(CRF_GetMaxChrSize(f, 7), 17);
  EXPECT_EQ(CRF_GetDrawMode(f), 2);
  EXPECT_EQ(CRF_GetBackdropColour(f), 0x80123456u);
  // The RFCI calls get the info array without its count, so keeping the index in range is up to
  // the caller.
  RFCI_SetChrUnderHang(f->info, 3, -2);
  RFCI_SetChrWidth(f->info, 3, 9);
  RFCI_SetChrOverHang(f->info, 3, 1);
  EXPECT_EQ(RFCI_GetChrUnderHang(f->info, 3), -2);
  EXPECT_EQ(RFCI_GetChrWidth(f->info, 3), 9);
  EXPECT_EQ(RFCI_GetChrOverHang(f->info, 3), 1);
  EXPECT_EQ(CRF_GetChrInfoPtr(f, 3)->width, 9);
  // With four characters the valid indices are 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(CRF_GetChrInfoPtr(f, 4), nullptr);
  EXPECT_EQ(CRF_GetChrInfoPtr(f, -1), nullptr);
  EXPECT_EQ(RFCI_GetChrWidth(nullptr, 0), 0);
  RFCI_SetChrWidth(nullptr, 0, 1);

  uint8_t* b = Compress(RawImage{1, 1, 32, 0, {5}});
  // A refused call does not take over the block, which is why the test frees b itself further
  // down.
  CRF_SetChrBmp(f, 4, b);
  CRF_SetChrBmp(f, -1, b);
  EXPECT_EQ(CRF_GetChrBmp(f, 4), nullptr);
  CRF_SetChrBmp(nullptr, 0, b);
  EXPECT_EQ(CRF_GetChrBmp(nullptr, 0), nullptr);
  CRF_SetChrDepth(nullptr, 8);
  CRF_SetMaxChrSize(nullptr, 1, 1);
  CRF_DrawMode(nullptr, 1);
  CRF_BackdropColour(nullptr, 1);
  EXPECT_EQ(CRF_GetMaxChrSize(nullptr, 0), 0);
  EXPECT_EQ(CRF_GetDrawMode(nullptr), 0);
  EXPECT_EQ(CRF_GetBackdropColour(nullptr), 0u);
  EXPECT_EQ(CRF_GetChrInfoPtr(nullptr, 0), nullptr);
  CRF_Free(nullptr);
  VM_FreeFromPtr(b);
  CRF_Free(f);
}

TEST_F(FontModel, DropRuleKeepsSharedBlocksAndFreesEachOnce) {
  const int32_t before = VM_UsedBankQuantity();
  CRF_FontRecord* f = CRF_Alloc(12);
  uint8_t* a = Compress(RawImage{2, 1, 8, 0, {1, 2}});
  uint8_t* b = Compress(RawImage{2, 1, 8, 0, {3, 4}});
  CRF_SetChrBmp(f, 5, a);
  CRF_SetChrBmp(f, 9, a);
  // Five banks more than before: three for the font and one each for a and b, though b is not set
  // yet.
  const int32_t held = VM_UsedBankQuantity();
  // The same pointer again changes nothing and frees nothing.
  CRF_SetChrBmp(f, 5, a);
  EXPECT_EQ(CRF_GetChrBmp(f, 5), a);
  EXPECT_EQ(VM_UsedBankQuantity(), held);
  // Replacing 5 keeps 9's block alive; replacing 9 too frees it.
  CRF_SetChrBmp(f, 5, b);
  EXPECT_EQ(CRF_GetChrBmp(f, 9), a);
  // 48 is 32 for the header, 4 for the row's run offset, 6 for a count and one run, 4 for the
  // pixel offset and 2 pixels.
  EXPECT_EQ(Word(a, 0), 48);  // still readable
  EXPECT_EQ(VM_UsedBankQuantity(), held);
  CRF_SetChrBmp(f, 9, nullptr);
  EXPECT_EQ(VM_UsedBankQuantity(), held - 1);
  CRF_SetChrBmp(f, 9, b);
  CRF_SetChrBmp(f, 0, b);
  // Characters 0, 5 and 9 now hold b, which is one bank and must be released once.
  CRF_Free(f);
  EXPECT_EQ(VM_UsedBankQuantity(), before);
}

TEST_F(FontModel, DuplicateSearchMarksTheFirstEqualCharacter) {
  CRF_FontRecord* f = CRF_Alloc(8);
  const RawImage x{2, 2, 8, 0, {1, 2, 3, 4}}, y{2, 2, 8, 0, {1, 2, 3, 5}};
  uint8_t* x1 = Compress(x);
  CRF_SetChrBmp(f, 0, Compress(y));
  CRF_SetChrBmp(f, 2, x1);
  CRF_SetChrBmp(f, 3, Compress(y));  // equal only to character 0: stays 0
  CRF_SetChrBmp(f, 4, Compress(x));  // equal bytes
  CRF_SetChrBmp(f, 5, x1);           // same pointer
  CRF_SetChrBmp(f, 7, Compress(x));
  std::vector<int32_t> table(8, 0);
  CRF_Find_Duplicate_Chr_Buffers(f, table.data());
  // Each entry names the first equal character, so 7 gets 2 rather than 4 or 5. Zero covers three
  // cases alike: no bitmap (1 and 6), nothing equal before it (0 and 2) and equal only to
  // character 0 (3).
  EXPECT_EQ(table, (std::vector<int32_t>{0, 0, 0, 0, 2, 2, 0, 2}));
  CRF_Find_Duplicate_Chr_Buffers(f, nullptr);
  CRF_Find_Duplicate_Chr_Buffers(nullptr, table.data());
  CRF_Free(f);
}

TEST_F(FontModel, WithoutServicesEverythingFailsSoftly) {
  CRF_FontRecord* f = CRF_Alloc(2);
  uint8_t* b = Compress(RawImage{1, 1, 8, 0, {9}});
  CRF_SetChrBmp(f, 0, b);
  const int32_t held = VM_UsedBankQuantity();
  // From here the rasteriser has no service table, while the test's own VM calls still work
  // because they go to OV_VM directly.
  GCF_Retrieve(nullptr);
  EXPECT_EQ(CRF_Alloc(4), nullptr);
  EXPECT_EQ(CRF_CompressChr(RawImage{1, 1, 8, 0, {9}}.Bytes().data()), 0);
  CRF_SetChrBmp(f, 0, nullptr);  // would need VM_FreeFromPtr: refused
  EXPECT_EQ(CRF_GetChrBmp(f, 0), b);
  // Without services this releases nothing, so f stays valid for the save below and for the second
  // CRF_Free.
  CRF_Free(f);
  EXPECT_EQ(CRF_Load(Name("none.crf")), nullptr);
  CRF_Save(f, Name("none.crf"));
  EXPECT_FALSE(std::filesystem::exists(Path("none.crf")));
  // The held count includes the font and its block, so a bank released by the first CRF_Free would
  // show here.
  EXPECT_EQ(VM_UsedBankQuantity(), held + 2);  // the two names only
  // The services must be back before the last CRF_Free, or the font's banks would stay in use.
  GCF_Retrieve(GCF_INIT());
  CRF_Free(f);
}

}  // namespace
}  // namespace font_test
