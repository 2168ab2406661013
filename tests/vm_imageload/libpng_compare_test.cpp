// PngSuite and real-world PNGs decoded by libpng (loaded at run time) and by
// our loader: identical colour words, with alpha 0 for grey and RGB images;
// interlaced, 16-bit and corrupt files must give no image.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "image_fixture.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// The libpng entry points the oracle uses.
struct Libpng {
// clang-format off
#define OV_LIBPNG_FUNCS(X) \
  X(png_create_read_struct) \
  X(png_create_info_struct) \
  X(png_destroy_read_struct) \
  X(png_set_longjmp_fn) \
  X(png_init_io) \
  X(png_read_info) \
  X(png_get_IHDR) \
  X(png_get_valid) \
  X(png_set_palette_to_rgb) \
  X(png_set_expand_gray_1_2_4_to_8) \
  X(png_set_tRNS_to_alpha) \
  X(png_set_gray_to_rgb) \
  X(png_set_bgr) \
  X(png_set_filler) \
  X(png_read_update_info) \
  X(png_read_image) \
  X(png_read_end) \
  X(png_get_rowbytes)
// clang-format on
#define OV_LIBPNG_MEMBER(f) decltype(&::f) f = nullptr;
  OV_LIBPNG_FUNCS(OV_LIBPNG_MEMBER)
  bool ok = false;
  // The pointer types come from png.h, but the functions are looked up by name at run time, so a
  // machine without the library skips the comparison. One missing symbol leaves ok false. The
  // handle stays open because the pointers lead into the library.
  Libpng() {
    void* lib = dlopen("libpng16.so.16", RTLD_NOW);
    if (!lib) return;
    ok = true;
#define OV_LIBPNG_LOAD(f)                               \
  f = reinterpret_cast<decltype(&::f)>(dlsym(lib, #f)); \
  ok = ok && f != nullptr;
    OV_LIBPNG_FUNCS(OV_LIBPNG_LOAD)
  }
};

struct Reference {
  uint32_t width = 0, height = 0;
  int colourType = 0;
  std::vector<uint32_t> words;  // bytes blue, green, red, alpha = colour words
};

// Decodes to 8-bit BGRA without any gamma change; false when libpng refuses.
bool DecodeWithLibpng(const Libpng& L, const char* path, Reference* ref) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  png_structp png = L.png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = L.png_create_info_struct(png);
  // rows and ok are set up before setjmp, so a jump out of libpng skips no destructor and finds ok
  // still false: it turns true only after the last decoding call.
  std::vector<png_bytep> rows;
  bool ok = false;
  // libpng reports an error by jumping back here with a non-zero value, which passes over the
  // block to the clean-up below.
  if (setjmp(*L.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf))) == 0) {
    L.png_init_io(png, f);
    L.png_read_info(png, info);
    png_uint_32 w, h;
    int depth, type, interlace;
    L.png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    ref->width = w;
    ref->height = h;
    ref->colourType = type;
    if (type == PNG_COLOR_TYPE_PALETTE) {
      L.png_set_palette_to_rgb(png);
      // Without tRNS a palette image has no alpha of its own and takes the 0xFF filler set below.
      if (L.png_get_valid(png, info, PNG_INFO_tRNS)) L.png_set_tRNS_to_alpha(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) L.png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
      L.png_set_gray_to_rgb(png);
    L.png_set_bgr(png);
    // The filler goes only to pixels that have no alpha yet, so each format ends as four bytes a
    // pixel and a row fills exactly w words. This relies on a depth of at most 8; Compare passes
    // no 16-bit file here.
    L.png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    L.png_read_update_info(png, info);
    ref->words.assign(size_t{w} * h, 0);
    rows.resize(h);
    // libpng writes through these pointers straight into ref->words, so the vector must not be
    // resized before the reading is done.
    for (uint32_t y = 0; y < h; ++y)
      rows[y] = reinterpret_cast<png_bytep>(&ref->words[size_t{y} * w]);
    L.png_read_image(png, rows.data());
    // Reads on to IEND, so an error after the pixels also counts as a refusal.
    L.png_read_end(png, nullptr);
    ok = true;
  }
  L.png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class LibpngCompare : public ImageTest {
 public:
  void CompareBothForms(const char* folder) {
    for (bool wide : {true, false}) {
      SCOPED_TRACE(wide ? "wide forms" : "plain forms");
      const ov_test::CpuScope level(ovm::Cpu(), ov_test::LevelMask(wide));
      Compare(folder);
      // An ASSERT or a skip inside Compare returns from Compare alone, so the loop has to ask for
      // both before it goes on to the plain forms.
      if (HasFatalFailure() || IsSkipped()) return;
    }
  }
  void Compare(const char* folder) {
    const fs::path dir = fs::path(ov_test::SharedDir()) / "testdata" / folder;
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no " << dir << " (shared test data absent)";
    static const Libpng libpng;
    if (!libpng.ok) GTEST_SKIP() << "libpng16.so.16 not found";
    int compared = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".png") continue;
      const std::string name = entry.path().filename().string();
      const Bytes file = ReadFile(entry.path());
      const int32_t bank = Load(file);
      // Interlaced and 16-bit files, and the corrupt x* files, give no image.
      const bool corrupt = name[0] == 'x';
      // The signature takes 8 bytes and the chunk length and type 8 more, so IHDR data starts at
      // 16: its depth is file byte 24 and its interlace method byte 28, hence the 29 bytes needed.
      const bool unsupported = file.size() >= 29 && (file[24] == 16 || file[28] != 0);
      if (corrupt || unsupported) {
        EXPECT_EQ(bank, 0) << name;
        ++refused;
        continue;
      }
      Reference ref;
      ASSERT_TRUE(DecodeWithLibpng(libpng, entry.path().c_str(), &ref))
          << name << ": libpng refused it";
      ASSERT_GT(bank, 0) << name << ": " << Failure();
      EXPECT_EQ(VM_Image_QueryLastLoad(0), static_cast<int32_t>(ref.width)) << name;
      EXPECT_EQ(VM_Image_QueryLastLoad(1), static_cast<int32_t>(ref.height)) << name;
      EXPECT_EQ(VM_Image_QueryLastLoad(2), 32) << name;
      // Grey and RGB pixels load with alpha 0, whatever tRNS says.
      const bool noAlpha =
          ref.colourType == PNG_COLOR_TYPE_GRAY || ref.colourType == PNG_COLOR_TYPE_RGB;
      // The filler gave these pixels alpha 0xFF, so 0xFF102030 becomes 0x00102030 before the
      // comparison.
      if (noAlpha)
        for (uint32_t& w : ref.words) w &= 0x00FFFFFF;
      const std::vector<uint32_t> ours = Words(bank);
      ASSERT_EQ(ours.size(), ref.words.size()) << name;
      size_t firstDiff = 0;
      while (firstDiff < ours.size() && ours[firstDiff] == ref.words[firstDiff]) ++firstDiff;
      // The message indexes both vectors at firstDiff. That stays in range because gtest builds it
      // only on failure, when firstDiff is below the size.
      EXPECT_EQ(firstDiff, ours.size())
          << name << ": first difference at pixel " << firstDiff << std::hex << " ours 0x"
          << ours[firstDiff] << " libpng 0x" << ref.words[firstDiff];
      VM_Free(bank);
      ++compared;
    }
    // Keeps a folder that holds nothing but refused files from passing.
    EXPECT_GT(compared, 0) << "no PNG file compared in " << dir;
    std::printf("%s: %d files compared with libpng, %d refused as expected\n", folder, compared,
                refused);
  }
};

}  // namespace

// Every file through the wide forms, then through every plain form.
TEST_F(LibpngCompare, PngSuite) { CompareBothForms("pngsuite"); }
// The name rule in Compare holds here too: a file whose name begins with x is expected to be
// refused.
TEST_F(LibpngCompare, RealWorldPngs) { CompareBothForms("realpng"); }
