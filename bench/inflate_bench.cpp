// Inflate: our zlib stream decoder against zlib and libdeflate, in MB/s of
// output, on one row per kind of stream: fixed seeded text, binary records
// and PNG image data compressed by zlib at every level and window size, by
// libdeflate, zopfli and 7-zip, stored blocks, many tiny blocks, a mixed
// 8 MB stream, and the image data of the real PNGs. The streams are made
// when their row first runs; a row whose tool or data is missing says so.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_common.h"
#include "png_data.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/reader.h"

#ifdef ORVANE_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef ORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using ov_bench::Bytes;

// Zlib streams to decode one after another, and their output sizes.
struct Streams {
  std::vector<Bytes> zlib;
  std::vector<size_t> rawSize;
  std::string missing;  // why the streams could not be made, or empty
};

constexpr size_t kSourceBytes = 2u << 20;
constexpr uint32_t kImageW = 1000, kImageH = 700;  // 2.1 MB of RGB image data

const Bytes& Text() {
  static const Bytes b = ov_bench::TextSource(kSourceBytes);
  return b;
}
const Bytes& Binary() {
  static const Bytes b = ov_bench::BinarySource(kSourceBytes);
  return b;
}
const Bytes& Image() {
  static const Bytes b =
      ov_bench::PaethRows(ov_bench::PhotoPixels(kImageW, kImageH, 3, 7), kImageW, kImageH, 3);
  return b;
}
// The mixed stream's source: text, binary records and image data, 8 MB.
const Bytes& Mixed() {
  static const Bytes b = [] {
    Bytes m;
    while (m.size() < (8u << 20)) {
      for (const Bytes* part : {&Text(), &Binary(), &Image()})
        m.insert(m.end(), part->begin(), part->end());
    }
    m.resize(8u << 20);
    return m;
  }();
  return b;
}
// zopfli is slow: it gets the first 512 KB of a source.
Bytes Head(const Bytes& b) { return Bytes(b.begin(), b.begin() + (512 << 10)); }

#ifdef ORVANE_HAVE_ZLIB
// zlib's deflate at a level and window size; with `blockBytes`, each that
// many input bytes end a block (Z_BLOCK), which makes many tiny blocks.
Bytes ZlibCompress(const Bytes& src, int level, int windowBits, size_t blockBytes = 0) {
  z_stream s{};
  deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, src.size()) + src.size() / 8 + 64);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const size_t step = blockBytes ? blockBytes : src.size();
  for (size_t at = 0; at < src.size(); at += step) {
    const size_t n = std::min(step, src.size() - at);
    s.next_in = const_cast<Bytef*>(src.data() + at);
    s.avail_in = static_cast<uInt>(n);
    deflate(&s, at + n == src.size() ? Z_FINISH : Z_BLOCK);
  }
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// A raw deflate stream inside a zlib header and the Adler-32 of its output.
Bytes ZlibWrapRaw(const uint8_t* deflate, size_t n, const Bytes& raw) {
  Bytes out = {0x78, 0xDA};
  out.insert(out.end(), deflate, deflate + n);
  const uLong a = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(a >> s));
  return out;
}

// Runs a command over `src` written to a scratch file ({in} and {out} in
// the command are replaced by the file names) and returns what it wrote.
std::optional<Bytes> RunTool(std::string cmd, const Bytes& src) {
  char dir[] = "/tmp/ov_inflate_bench_XXXXXX";
  if (!mkdtemp(dir)) return std::nullopt;
  const std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out.gz";
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(src.data(), 1, src.size(), f);
    std::fclose(f);
  }
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}})
    for (size_t at; (at = cmd.find(key)) != std::string::npos;) cmd.replace(at, key.size(), value);
  const bool ok = std::system(cmd.c_str()) == 0;
  std::optional<Bytes> result;
  if (ok) result = ov_bench::ReadFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return result;
}

// The raw deflate data of a gzip member: after the 10-byte header and its
// optional fields, before the CRC-32 and length.
std::optional<Bytes> GzipToZlib(const Bytes& gz, const Bytes& raw) {
  if (gz.size() < 18 || gz[0] != 0x1F || gz[1] != 0x8B || gz[2] != 8) return std::nullopt;
  const uint8_t flags = gz[3];
  size_t at = 10;
  if (flags & 4) at += 2 + (gz[at] | size_t{gz[at + 1]} << 8);
  for (uint8_t bit : {uint8_t{8}, uint8_t{16}})
    if (flags & bit)
      while (at < gz.size() && gz[at++] != 0) {
      }
  if (flags & 2) at += 2;
  if (at + 8 > gz.size()) return std::nullopt;
  return ZlibWrapRaw(gz.data() + at, gz.size() - 8 - at, raw);
}
#endif

#ifdef ORVANE_HAVE_LIBDEFLATE
Bytes LibdeflateCompress(const Bytes& src, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_zlib_compress_bound(c, src.size()));
  out.resize(libdeflate_zlib_compress(c, src.data(), src.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}
#endif

// One row's streams: how to make them, and what must be there to make them.
struct StreamKind {
  std::string name;
  std::function<Streams()> make;
};

Streams One(const Bytes& raw, std::optional<Bytes> zlib, const char* missing) {
  Streams s;
  if (zlib && !zlib->empty()) {
    s.zlib.push_back(std::move(*zlib));
    s.rawSize.push_back(raw.size());
  } else {
    s.missing = missing;
  }
  return s;
}

// The joined IDAT data of each real PNG, with the size of its filtered rows.
Streams RealPngStreams() {
  Streams s;
  for (const auto& path : ov_bench::RealPngPaths()) {
    const Bytes f = ov_bench::ReadFile(path);
    if (f.size() < 33) continue;
    Bytes z;
    for (size_t at = 8; at + 12 <= f.size();) {
      const uint32_t len = ovm::imageload::LoadBE32(&f[at]);
      if (len > f.size() - at - 12) break;
      if (std::memcmp(&f[at + 4], "IDAT", 4) == 0)
        z.insert(z.end(), f.begin() + static_cast<ptrdiff_t>(at + 8),
                 f.begin() + static_cast<ptrdiff_t>(at + 8 + len));
      at += 12 + len;
    }
    const uint64_t w = ovm::imageload::LoadBE32(&f[16]), h = ovm::imageload::LoadBE32(&f[20]);
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bits = static_cast<uint64_t>(kChannels[f[25] % 7]) * f[24];
    s.zlib.push_back(std::move(z));
    s.rawSize.push_back(static_cast<size_t>(h * ((w * bits + 7) / 8 + 1)));
  }
  if (s.zlib.empty()) s.missing = ov_bench::kNoRealPngs;
  return s;
}

std::vector<StreamKind> Kinds() {
  std::vector<StreamKind> k;
  k.push_back({"inflate PNG image data real corpus", RealPngStreams});
#ifdef ORVANE_HAVE_ZLIB
  struct Source {
    const char* name;
    const Bytes& (*bytes)();
  };
  const Source sources[] = {{"text", Text}, {"binary", Binary}, {"image", Image}};
  for (const Source& src : sources) {
    // Level 0 is stored blocks.
    for (int level = 0; level <= 9; ++level) {
      if (src.bytes != Image && level != 1 && level != 6 && level != 9) continue;
      k.push_back({std::string("inflate ") + src.name + " zlib-" + std::to_string(level),
                   [=] { return One(src.bytes(), ZlibCompress(src.bytes(), level, 15), ""); }});
    }
  }
  for (int window = 9; window <= 14; ++window)
    k.push_back({"inflate image zlib-9 window " + std::to_string(window),
                 [=] { return One(Image(), ZlibCompress(Image(), 9, window), ""); }});
  k.push_back({"inflate text tiny blocks",
               [] { return One(Text(), ZlibCompress(Text(), 6, 15, 200), ""); }});
  k.push_back(
      {"inflate mixed 8MB zlib-6", [] { return One(Mixed(), ZlibCompress(Mixed(), 6, 15), ""); }});
#ifdef ORVANE_HAVE_LIBDEFLATE
  for (const Source& src : sources)
    for (int level : {1, 6, 12})
      k.push_back({std::string("inflate ") + src.name + " libdeflate-" + std::to_string(level),
                   [=] { return One(src.bytes(), LibdeflateCompress(src.bytes(), level), ""); }});
#endif
  for (const Source& src : {sources[0], sources[2]}) {
    k.push_back({std::string("inflate ") + src.name + " 512K zopfli", [=] {
                   const Bytes head = Head(src.bytes());
                   return One(head, RunTool("zopfli --zlib --i5 -c {in} > {out}", head),
                              "zopfli failed");
                 }});
    k.push_back(
        {std::string("inflate ") + src.name + " 7-zip", [=] {
           const auto gz = RunTool("7z a -tgzip -mx=9 -bd -bso0 -bsp0 {out} {in}", src.bytes());
           return One(src.bytes(), gz ? GzipToZlib(*gz, src.bytes()) : std::nullopt, "7z failed");
         }});
  }
#endif
  return k;
}

// The streams of kind i, made on first use.
const Streams& StreamsOf(const std::vector<StreamKind>& kinds, size_t i) {
  static std::vector<std::unique_ptr<Streams>> made(kinds.size());
  if (!made[i]) made[i] = std::make_unique<Streams>(kinds[i].make());
  return *made[i];
}

using Decode = bool (*)(const Bytes& in, uint8_t* out, size_t size);

// Runs decode over the streams, reporting MB/s of output.
void InflateRow(benchmark::State& state, const Streams& s, Decode decode) {
  if (!s.missing.empty()) {
    ov_bench::SkipRow(state, s.missing);
    return;
  }
  size_t total = 0, most = 0;
  for (size_t n : s.rawSize) {
    total += n;
    most = std::max(most, n);
  }
  // Room for wide copies past the end, as a decoder's caller would give.
  std::unique_ptr<uint8_t[]> out(new uint8_t[most + 64]);
  for (size_t i = 0; i < s.zlib.size(); ++i)
    if (!decode(s.zlib[i], out.get(), s.rawSize[i])) {
      ov_bench::SkipRow(state, "decode failed");
      return;
    }
  for (auto _ : state) {
    for (size_t i = 0; i < s.zlib.size(); ++i) decode(s.zlib[i], out.get(), s.rawSize[i]);
    benchmark::DoNotOptimize(out.get());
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

const bool kRegistered = [] {
  static const std::vector<StreamKind> kinds = Kinds();
  if (ov_bench::RealPngFolder().empty())
    ov_bench::SkipLine("inflate PNG image data real corpus", ov_bench::kNoRealPngs);
  for (const char* tool : {"zopfli", "7z"})
    if (!ov_bench::HaveTool(tool)) ov_bench::SkipLine(std::string(tool) + " rows", "not on PATH");
#ifndef ORVANE_HAVE_ZLIB
  ov_bench::SkipLine("inflate rows of made streams", "zlib not found at build time");
#endif
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string& name = kinds[i].name;
    auto row = [i](Decode decode) {
      return [i, decode](benchmark::State& s) { InflateRow(s, StreamsOf(kinds, i), decode); };
    };
    ov_bench::OursRows(name, row(OursInflate));
#ifdef ORVANE_HAVE_ZLIB
    ov_bench::Row(name, "zlib", row(ZlibInflate));
#endif
#ifdef ORVANE_HAVE_LIBDEFLATE
    ov_bench::Row(name, "libdeflate", row(LibdeflateInflate));
#endif
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
