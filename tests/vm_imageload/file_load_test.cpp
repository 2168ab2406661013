// VM_Image_Load on real files: the same result as the in-memory decode,
// missing files, and only the result bank left behind.
#include <unistd.h>

#include <cstdio>

#include "image_fixture.h"

namespace {

// Gives each test its own folder under /tmp. Write records every path it creates, so that TearDown
// can empty the folder again.
class FileLoadTest : public ImageTest {
 public:
  void SetUp() override {
    ImageTest::SetUp();
    // A writable array, because mkdtemp replaces the X's in place with the name it picked.
    char dir[] = "/tmp/ov_imageload_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // Files go first: rmdir removes only an empty folder.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
    ImageTest::TearDown();
  }
  // Writes bytes to a file in the test folder; returns a string bank of its path.
  int32_t Write(const char* name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files_.push_back(path);
    // The caller gets a live bank, so a bank count must be taken after this call. The path banks
    // last until TearDown frees them all.
    return VM_NewStrFromPtr(path.c_str());
  }
  int32_t Missing() { return VM_NewStrFromPtr((dir_ + "/missing.png").c_str()); }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

}  // namespace

TEST_F(FileLoadTest, LoadsEachFormatFromItsFile) {
  const struct {
    const char* name;
    Bytes bytes;
    int32_t depth;
  } files[] = {
      {"a.bmp", MakeBmp(3, 2, 24, 0, {}, Bytes(24, 7)), 24},
      {"b.tga", MakeTga(2, 2, 1, 16, 0, 0, 0, {1, 2, 3, 4}), 15},
      {"c.png", MakePng(Ihdr(1, 1, 8, 6), {0, 0x10, 0x20, 0x30, 0x80}), 32},
  };
  for (const auto& f : files) {
    const int32_t path = Write(f.name, f.bytes);
    // The in-memory decode gives the expected bytes; its bank is freed here, before the count
    // below.
    const Bytes expect = [&] {
      const int32_t b = Load(f.bytes);
      Bytes out = BankBytes(b);
      VM_Free(b);
      return out;
    }();
    // The path bank is already counted, so the load may add exactly one bank, its result.
    const int32_t before = VM_UsedBankQuantity();
    const int32_t bank = VM_Image_Load(path);
    ASSERT_GT(bank, 0) << f.name << ": " << Failure();
    EXPECT_EQ(VM_UsedBankQuantity(), before + 1) << f.name << ": a scratch bank survived";
    EXPECT_EQ(BankBytes(bank), expect) << f.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(2), f.depth) << f.name;
    VM_Free(bank);
  }
}

TEST_F(FileLoadTest, FailuresLeaveAZeroRecordAndNoBanks) {
  // A good load first, so that the record has something to reset.
  const int32_t good = VM_Image_Load(Write("good.bmp", MakeBmp(1, 1, 32, 0, {}, {1, 2, 3, 4})));
  ASSERT_GT(good, 0);
  VM_Free(good);
  const int32_t paths[] = {
      Missing(),
      Write("empty.png", {}),
      Write("topdown.bmp", MakeBmp(2, -2, 24, 0, {}, Bytes(16))),
      Write("text.txt", {'h', 'e', 'l', 'l', 'o'}),
  };
  for (int32_t path : paths) {
    const int32_t before = VM_UsedBankQuantity();
    EXPECT_EQ(VM_Image_Load(path), 0);
    EXPECT_EQ(VM_UsedBankQuantity(), before);
    // Width, height, depth and palette size. The last is 0 for topdown.bmp only because it is
    // 24-bit: a refused 8-bit BMP can leave 256 there.
    for (int what = 0; what < 4; ++what) EXPECT_EQ(VM_Image_QueryLastLoad(what), 0) << what;
  }
  EXPECT_EQ(VM_Image_Load(0), 0);
}
