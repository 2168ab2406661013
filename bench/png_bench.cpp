// PNG decoding, the whole load from the file in memory to 32-bit pixels,
// in megapixels per second: ours against libpng, stb_image and libspng on
// each real PNG, on the real corpus as a whole, and on photo-like
// 4000 x 3000 RGB and RGBA images written by libpng at its default
// settings (made from a fixed seed when their row first runs).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_vm.h"
#include "png_data.h"
#include "vm/imageload/image_load.h"

#ifdef ORVANE_HAVE_LIBPNG
#include <png.h>
#endif
#ifdef ORVANE_HAVE_SPNG
#include <spng.h>
#endif
#if __has_include(<stb/stb_image.h>)
// Set here, when the header is found, so that the stb_image decoder and its rows further down
// compile only then. The next define makes this source file hold the stb_image function bodies, so
// no other source linked into the program may define it as well.
#define ORVANE_HAVE_STB_IMAGE 1
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#endif

namespace {

using ov_bench::Bytes;

struct PngSet {
  std::vector<Bytes> files;
  uint64_t pixels = 0;
  std::string missing;  // why there are no files, or empty
};

// The width and height are big-endian words at bytes 16 and 20: an 8-byte signature, then the IHDR
// chunk's 4-byte length and 4-byte type come first. A file under 24 bytes counts as 0 pixels.
// Widening the width to 64 bits keeps the product from wrapping; 4000 x 3000 gives 12,000,000.
uint64_t PixelsOf(const Bytes& f) {
  return f.size() < 24
             ? 0
             : uint64_t{ovm::imageload::LoadBE32(&f[16])} * ovm::imageload::LoadBE32(&f[20]);
}

// The pixels are summed before the files are moved away, since the parameter can't be relied on
// afterwards.
PngSet SetOf(std::vector<Bytes> files, const char* missing) {
  PngSet s;
  for (const Bytes& f : files) s.pixels += PixelsOf(f);
  s.files = std::move(files);
  if (s.files.empty()) s.missing = missing;
  return s;
}

#ifdef ORVANE_HAVE_LIBPNG
// A PNG of the pixels written by libpng with its default compression and
// filter choices.
Bytes LibpngWrite(const Bytes& px, uint32_t w, uint32_t h, uint32_t channels) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back to this point, so a
  // failure in any later call ends in the cleanup and an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, &px[size_t{y} * w * channels]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
#endif

// The sets of rows: each real PNG, the real corpus, the two photos.
struct SetKind {
  std::string name;
  PngSet (*make)(size_t index);
  // What this means depends on make: a position in the sorted paths for RealOne, the channel count
  // (3 or 4) for Photo, and nothing for RealAll.
  size_t index;
};

PngSet RealOne(size_t i) {
  const auto paths = ov_bench::RealPngPaths();
  return SetOf(
      i < paths.size() ? std::vector<Bytes>{ov_bench::ReadFile(paths[i])} : std::vector<Bytes>{},
      ov_bench::kNoRealPngs);
}
PngSet RealAll(size_t) {
  std::vector<Bytes> files;
  for (const auto& p : ov_bench::RealPngPaths()) files.push_back(ov_bench::ReadFile(p));
  return SetOf(std::move(files), ov_bench::kNoRealPngs);
}
// The seed depends on the channel count, 43 for RGB and 44 for RGBA, so the two photos differ in
// more than their alpha.
PngSet Photo(size_t channels) {
#ifdef ORVANE_HAVE_LIBPNG
  const uint32_t w = 4000, h = 3000, c = static_cast<uint32_t>(channels);
  return SetOf({LibpngWrite(ov_bench::PhotoPixels(w, h, c, 40 + c), w, h, c)}, "libpng failed");
#else
  (void)channels;
  return SetOf({}, "libpng not found at build time (it writes the photos)");
#endif
}

std::vector<SetKind> Kinds() {
  std::vector<SetKind> k;
  const auto paths = ov_bench::RealPngPaths();
  for (size_t i = 0; i < paths.size(); ++i)
    k.push_back({"PNG decode " + paths[i].filename().string(), RealOne, i});
  k.push_back({"PNG decode real corpus", RealAll, 0});
  k.push_back({"PNG decode photo 4000x3000 RGB", Photo, 3});
  k.push_back({"PNG decode photo 4000x3000 RGBA", Photo, 4});
  return k;
}

// The cache is sized by the first call and keyed by position alone, so every call must pass the
// same list. All decoders of one kind then read the same bytes, which stay in memory until the
// program ends.
const PngSet& SetOfKind(const std::vector<SetKind>& kinds, size_t i) {
  static std::vector<std::unique_ptr<PngSet>> made(kinds.size());
  if (!made[i]) made[i] = std::make_unique<PngSet>(kinds[i].make(kinds[i].index));
  return *made[i];
}

using Decode = bool (*)(const Bytes& file);

void PngRow(benchmark::State& state, const PngSet& set, Decode decode) {
  if (!set.missing.empty()) {
    ov_bench::SkipRow(state, set.missing);
    return;
  }
  // An untimed pass first checks every file, so a decoder that fails on one reports an error
  // instead of a rate. The timed loop can then ignore the results.
  for (const Bytes& f : set.files)
    if (!decode(f)) {
      ov_bench::SkipRow(state, "decode failed");
      return;
    }
  for (auto _ : state)
    for (const Bytes& f : set.files) decode(f);
  ov_bench::SetRate(state, static_cast<double>(set.pixels), 1e6, "Mpix/s");
}

bool OursPng(const Bytes& file) {
  // The static makes the memory manager open once, on the first decode, which falls in the untimed
  // pass of PngRow.
  static const bool opened = VM_OpenMemoryManager(64) >= 0;
  (void)opened;
  const int32_t bank = ovm::imageload::LoadImageFromMemory(file.data(), file.size());
  if (bank <= 0) return false;
  // Each decoded bank is freed at once, so banks don't pile up over the iterations; the time of
  // the free is part of the measurement.
  VM_Free(bank);
  return true;
}
#ifdef ORVANE_HAVE_LIBPNG
// The simplified reader to 32-bit BGRA words, the layout of ours.
bool LibpngPng(const Bytes& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_BGRA;
  // The buffer size follows from image.format, so the format must be set first: BGRA takes 4 bytes
  // a pixel, 48,000,000 for a 4000 x 3000 photo.
  std::unique_ptr<uint8_t[]> out(new uint8_t[PNG_IMAGE_SIZE(image)]);
  const bool ok = png_image_finish_read(&image, nullptr, out.get(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
#endif
#ifdef ORVANE_HAVE_STB_IMAGE
bool StbPng(const Bytes& file) {
  int w, h, n;
  // The final 4 asks for four channels whatever the file holds, so RGB files also become 32-bit
  // pixels.
  stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
  stbi_image_free(p);
  return p != nullptr;
}
#endif
#ifdef ORVANE_HAVE_SPNG
bool SpngPng(const Bytes& file) {
  spng_ctx* ctx = spng_ctx_new(0);
  size_t size = 0;
  // The chain stops at the first failure, so a null context is never used and size is read only
  // once it has been set.
  bool ok = ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    ok = spng_decode_image(ctx, out.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
  }
  spng_ctx_free(ctx);
  return ok;
}
#endif

// Initialising this constant registers the rows before main starts. The list is static because the
// row lambdas use it later, when the benchmarks run; they capture only the index and the decoder.
const bool kRegistered = [] {
  static const std::vector<SetKind> kinds = Kinds();
  if (ov_bench::RealPngFolder().empty())
    ov_bench::SkipLine("PNG decode real corpus and each real PNG", ov_bench::kNoRealPngs);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string& name = kinds[i].name;
    auto row = [i](Decode decode) {
      return [i, decode](benchmark::State& s) { PngRow(s, SetOfKind(kinds, i), decode); };
    };
    ov_bench::OursRows(name, row(OursPng));
#ifdef ORVANE_HAVE_LIBPNG
    ov_bench::Row(name, "libpng", row(LibpngPng));
#endif
#ifdef ORVANE_HAVE_STB_IMAGE
    ov_bench::Row(name, "stb_image", row(StbPng));
#endif
#ifdef ORVANE_HAVE_SPNG
    ov_bench::Row(name, "libspng", row(SpngPng));
#endif
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
