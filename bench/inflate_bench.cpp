// Inflate and PNG decoding: our inflate against zlib and libdeflate on the
// same zlib streams (the image data of real PNGs, and a large mixed file),
// in MB/s of output; the whole PNG load against libpng and stb_image on the
// real PNG corpus, in megapixels per second.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_vm.h"
#include "tests/cpu_level.h"
#include "vm/imageload/image_load.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/reader.h"
#include "vm/memory/cpu.h"

#ifdef ORVANE_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef ORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef ORVANE_HAVE_LIBPNG
#include <png.h>
#endif
#if __has_include(<stb/stb_image.h>)
#define ORVANE_HAVE_STB_IMAGE 1
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The shared test data folder: $ORVANE_SHARED, or ../shared beside the checkout.
fs::path RealPngFolder() {
  std::vector<fs::path> tries;
  if (const char* s = std::getenv("ORVANE_SHARED")) tries.emplace_back(s);
  tries.emplace_back("../shared");
  tries.emplace_back(fs::read_symlink("/proc/self/exe").parent_path() / "../../../shared");
  for (const fs::path& t : tries)
    if (fs::is_directory(t / "testdata/realpng")) return t / "testdata/realpng";
  return {};
}

struct Png {
  Bytes file;
  Bytes zlib;  // the joined IDAT data
  size_t rawSize = 0;
  uint64_t pixels = 0;
};

// The corpus, with each file's image data joined into one zlib stream.
const std::vector<Png>& Corpus() {
  static const std::vector<Png> corpus = [] {
    std::vector<Png> out;
    const fs::path dir = RealPngFolder();
    if (dir.empty()) return out;
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
      Png png;
      png.file = ReadFile(p);
      const Bytes& f = png.file;
      for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t len = ovm::imageload::LoadBE32(&f[at]);
        if (std::memcmp(&f[at + 4], "IDAT", 4) == 0)
          png.zlib.insert(png.zlib.end(), f.begin() + static_cast<ptrdiff_t>(at + 8),
                          f.begin() + static_cast<ptrdiff_t>(at + 8 + len));
        at += 12 + len;
      }
      const uint32_t w = ovm::imageload::LoadBE32(&f[16]);
      const uint32_t h = ovm::imageload::LoadBE32(&f[20]);
      png.pixels = uint64_t{w} * h;
      static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
      const uint64_t bits = static_cast<uint64_t>(kChannels[f[25] % 7]) * f[24];
      png.rawSize = static_cast<size_t>(h * ((w * bits + 7) / 8 + 1));
      out.push_back(std::move(png));
    }
    return out;
  }();
  return corpus;
}

// A mixed file of about 8 MB (machine code, text and image data), compressed
// with zlib at level 6. Empty without zlib.
struct Mixed {
  Bytes raw, zlib;
};
const Mixed& MixedFile() {
  static const Mixed mixed = [] {
    Mixed m;
#ifdef ORVANE_HAVE_ZLIB
    const Bytes exe = ReadFile("/proc/self/exe");
    std::string text;
    for (int i = 0; i < 20000; ++i)
      text += "row " + std::to_string(i * 7919 % 10007) +
              ": the quick brown fox jumps over the lazy dog\n";
    while (m.raw.size() < (8u << 20)) {
      m.raw.insert(m.raw.end(), exe.begin(), exe.end());
      m.raw.insert(m.raw.end(), text.begin(), text.end());
      for (const Png& p : Corpus()) m.raw.insert(m.raw.end(), p.file.begin(), p.file.end());
    }
    uLongf n = compressBound(m.raw.size());
    m.zlib.resize(n);
    compress2(m.zlib.data(), &n, m.raw.data(), m.raw.size(), 6);
    m.zlib.resize(n);
#endif
    return m;
  }();
  return mixed;
}

// One zlib stream to decode: input and the size of its output.
struct Stream {
  const Bytes* in;
  size_t outSize;
};
std::vector<Stream> Streams(bool mixed) {
  std::vector<Stream> s;
  if (mixed) {
    if (!MixedFile().zlib.empty()) s.push_back({&MixedFile().zlib, MixedFile().raw.size()});
  } else {
    for (const Png& p : Corpus()) s.push_back({&p.zlib, p.rawSize});
  }
  return s;
}

// Runs decode(in, out) over every stream, reporting MB/s of output.
template <class Decode>
void InflateRows(benchmark::State& state, bool mixed, Decode decode) {
  const std::vector<Stream> streams = Streams(mixed);
  if (streams.empty()) {
    state.SkipWithError("no input streams (corpus or zlib missing)");
    return;
  }
  size_t total = 0, most = 0;
  for (const Stream& s : streams) {
    total += s.outSize;
    most = std::max(most, s.outSize);
  }
  Bytes out(most);
  for (auto _ : state) {
    for (const Stream& s : streams) {
      if (!decode(*s.in, out.data(), s.outSize)) {
        state.SkipWithError("decode failed");
        return;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  ov_bench::SetRate(state, static_cast<double>(total), 1e6, "MB/s");
}

bool OursInflate(const Bytes& in, uint8_t* out, size_t size) {
  const auto r = ovm::imageload::InflateZlib(in.data(), in.size(), out, size);
  return r.status == ovm::imageload::InflateStatus::Ok && r.outWritten == size;
}
#ifdef ORVANE_HAVE_ZLIB
bool ZlibInflate(const Bytes& in, uint8_t* out, size_t size) {
  uLongf n = size;
  return uncompress(out, &n, in.data(), in.size()) == Z_OK && n == size;
}
#endif
#ifdef ORVANE_HAVE_LIBDEFLATE
bool LibdeflateInflate(const Bytes& in, uint8_t* out, size_t size) {
  static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  size_t n = 0;
  return libdeflate_zlib_decompress(d, in.data(), in.size(), out, size, &n) == LIBDEFLATE_SUCCESS &&
         n == size;
}
#endif

// Runs decode(file) over the corpus, reporting megapixels per second.
template <class Decode>
void PngRows(benchmark::State& state, Decode decode) {
  const auto& corpus = Corpus();
  if (corpus.empty()) {
    state.SkipWithError("real PNG corpus not found (set ORVANE_SHARED)");
    return;
  }
  uint64_t pixels = 0;
  for (const Png& p : corpus) pixels += p.pixels;
  for (auto _ : state)
    for (const Png& p : corpus)
      if (!decode(p.file)) {
        state.SkipWithError("decode failed");
        return;
      }
  ov_bench::SetRate(state, static_cast<double>(pixels), 1e6, "Mpix/s");
}

bool OursPng(const Bytes& file) {
  static const bool opened = VM_OpenMemoryManager(64) >= 0;
  (void)opened;
  const int32_t bank = ovm::imageload::LoadImageFromMemory(file.data(), file.size());
  if (bank <= 0) return false;
  VM_Free(bank);
  return true;
}
#ifdef ORVANE_HAVE_LIBPNG
bool LibpngPng(const Bytes& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
#endif
#ifdef ORVANE_HAVE_STB_IMAGE
bool StbPng(const Bytes& file) {
  int w, h, n;
  stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
  stbi_image_free(p);
  return p != nullptr;
}
#endif

const bool kRegistered = [] {
  for (bool mixed : {false, true}) {
    const std::string name = mixed ? "inflate mixed 8MB" : "inflate PNG image data";
    ov_bench::Row(name, "ours",
                  [mixed](benchmark::State& s) { InflateRows(s, mixed, OursInflate); });
    ov_bench::Row(name, "ours-plain", [mixed](benchmark::State& s) {
      const ov_test::CpuScope plain(ovm::Cpu(), ov_cpu::kAll);
      InflateRows(s, mixed, OursInflate);
    });
#ifdef ORVANE_HAVE_ZLIB
    ov_bench::Row(name, "zlib",
                  [mixed](benchmark::State& s) { InflateRows(s, mixed, ZlibInflate); });
#endif
#ifdef ORVANE_HAVE_LIBDEFLATE
    ov_bench::Row(name, "libdeflate",
                  [mixed](benchmark::State& s) { InflateRows(s, mixed, LibdeflateInflate); });
#endif
  }
  ov_bench::Row("inflate+PNG decode real corpus", "ours",
                [](benchmark::State& s) { PngRows(s, OursPng); });
  ov_bench::Row("inflate+PNG decode real corpus", "ours-plain", [](benchmark::State& s) {
    const ov_test::CpuScope plain(ovm::Cpu(), ov_cpu::kAll);
    PngRows(s, OursPng);
  });
#ifdef ORVANE_HAVE_LIBPNG
  ov_bench::Row("inflate+PNG decode real corpus", "libpng",
                [](benchmark::State& s) { PngRows(s, LibpngPng); });
#endif
#ifdef ORVANE_HAVE_STB_IMAGE
  ov_bench::Row("inflate+PNG decode real corpus", "stb_image",
                [](benchmark::State& s) { PngRows(s, StbPng); });
#endif
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
