// A bank manager per test, builders for small BMP, TGA, PNG and deflate
// files, and zlib and libpng reached at run time (tests that need them skip
// when the libraries are missing).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cpu_level.h"
#include "orvane/ov_vm.h"
#include "vm/imageload/image_load.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/png_filters.h"
#include "vm/memory/cpu.h"

using Bytes = std::vector<uint8_t>;

// OV_VM's wide forms (every feature the processor has) or the plain ones.
// A test that calls it holds a WideGuard, which puts the run's level back.
inline void SetWide(bool wide) { ovm::Cpu().disabled = ov_test::LevelMask(wide); }
struct WideGuard {
  const ov_test::CpuScope level{ovm::Cpu(), ovm::Cpu().disabled};
};

class ImageTest : public ::testing::Test {
 public:
  void SetUp() override { VM_OpenMemoryManager(64); }
  void TearDown() override {
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
  }

  // Loads a file held in memory. Every scratch bank must be gone afterwards:
  // only the result (if any) is left.
  static int32_t Load(const Bytes& file) {
    const int32_t before = VM_UsedBankQuantity();
    const int32_t bank = ovm::imageload::LoadImageFromMemory(file.data(), file.size());
    EXPECT_EQ(VM_UsedBankQuantity(), before + (bank > 0 ? 1 : 0)) << "a scratch bank survived";
    return bank;
  }
  static std::string Failure() {
    const char* f = ovm::imageload::g_loadFailure;
    return f ? f : "";
  }
  static std::vector<uint32_t> Words(int32_t bank) {
    std::vector<uint32_t> w(static_cast<size_t>(VM_BankSize(bank)) / 4);
    std::memcpy(w.data(), VM_BankPtr(bank), w.size() * 4);
    return w;
  }
  static Bytes BankBytes(int32_t bank) {
    const auto* p = static_cast<const uint8_t*>(VM_BankPtr(bank));
    return Bytes(p, p + VM_BankSize(bank));
  }
};

// Little- and big-endian appenders.
inline void Put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& b, uint32_t v) {
  Put8(b, v);
  Put8(b, v >> 8);
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
inline void Put32BE(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) Put8(b, v >> s);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A BMP with a 40-byte info header: the colour table and the pixel bytes as given.
inline Bytes MakeBmp(int32_t width, int32_t height, uint32_t bits, uint32_t compression,
                     const std::vector<uint32_t>& palette, const Bytes& pixels) {
  Bytes b;
  Put16(b, 0x4D42);
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
  Put32(b, offset + static_cast<uint32_t>(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  for (uint32_t c : palette) Put32(b, c);
  Append(b, pixels);
  return b;
}

// A TGA header (no image ID) followed by the given bytes.
inline Bytes MakeTga(uint32_t type, uint32_t width, uint32_t height, uint32_t pixelBits,
                     uint32_t mapType, uint32_t mapLength, uint32_t mapBits, const Bytes& rest,
                     uint32_t descriptor = 0) {
  Bytes b;
  Put8(b, 0);
  Put8(b, mapType);
  Put8(b, type);
  Put16(b, 0);
  Put16(b, mapLength);
  Put8(b, mapBits);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, width);
  Put16(b, height);
  Put8(b, pixelBits);
  Put8(b, descriptor);
  Append(b, rest);
  return b;
}

// Bitwise CRC-32 and Adler-32, written independently of the decoder's.
inline uint32_t TestCrc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
inline uint32_t TestAdler(const Bytes& d) {
  uint32_t a = 1, s = 0;
  for (uint8_t v : d) {
    a = (a + v) % 65521;
    s = (s + a) % 65521;
  }
  return (s << 16) | a;
}

// Deflate data as stored blocks of at most `block` bytes.
inline Bytes StoredDeflate(const Bytes& data, size_t block = 65535) {
  Bytes b;
  size_t pos = 0;
  do {
    const size_t n = std::min(block, data.size() - pos);
    Put8(b, pos + n == data.size() ? 1 : 0);
    Put16(b, static_cast<uint32_t>(n));
    Put16(b, static_cast<uint32_t>(~n & 0xFFFF));
    b.insert(b.end(), data.begin() + static_cast<ptrdiff_t>(pos),
             data.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < data.size());
  return b;
}
// A zlib stream around deflate data whose decoded bytes are `plain`.
inline Bytes ZlibWrap(const Bytes& deflate, const Bytes& plain) {
  // Sized first: growing a two-byte vector trips a false -Warray-bounds of
  // g++ 12 at -O3.
  Bytes b;
  b.reserve(deflate.size() + 6);
  b.push_back(0x78);
  b.push_back(0x01);
  Append(b, deflate);
  Put32BE(b, TestAdler(plain));
  return b;
}

// A raw deflate stream decoded into `cap` bytes of room: the status, the
// bytes written (those past the count are scratch: wide copies may
// overshoot) and the input used.
struct Decoded {
  ovm::imageload::InflateStatus status;
  Bytes out;
  size_t inUsed;
};
inline Decoded Raw(const uint8_t* in, size_t size, size_t cap) {
  Bytes out(cap);
  const auto r = ovm::imageload::InflateRaw(in, size, out.data(), out.size());
  out.resize(r.outWritten);
  return {r.status, out, r.inUsed};
}
inline Decoded Raw(const Bytes& in, size_t cap = 1 << 16) { return Raw(in.data(), in.size(), cap); }

// Writes deflate bit fields, least significant bit first.
class BitWriter {
 public:
  void Bits(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
  }
  // A Huffman code of n bits, sent first bit first.
  void Code(uint32_t code, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Fixed-code literal or length symbol, and fixed distance symbol.
  void FixedSymbol(uint32_t sym) {
    if (sym < 144)
      Code(0x30 + sym, 8);
    else if (sym < 256)
      Code(0x190 + sym - 144, 9);
    else if (sym < 280)
      Code(sym - 256, 7);
    else
      Code(0xC0 + sym - 280, 8);
  }
  void FixedDistance(uint32_t sym) { Code(sym, 5); }
  Bytes Done() {
    if (n_) out_.push_back(cur_);
    n_ = 0;
    cur_ = 0;
    return out_;
  }

 private:
  void Bit(uint32_t b) {
    cur_ = static_cast<uint8_t>(cur_ | (b << n_));
    if (++n_ == 8) {
      out_.push_back(cur_);
      n_ = 0;
      cur_ = 0;
    }
  }
  Bytes out_;
  uint8_t cur_ = 0;
  int n_ = 0;
};

// A PNG chunk with its CRC.
inline void PngChunk(Bytes& png, const char* type, const Bytes& data) {
  Put32BE(png, static_cast<uint32_t>(data.size()));
  const size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  Append(png, data);
  Put32BE(png, TestCrc(png.data() + at, png.size() - at));
}
inline Bytes PngSignature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }
inline Bytes Ihdr(uint32_t w, uint32_t h, uint32_t depth, uint32_t colourType,
                  uint32_t interlace = 0) {
  Bytes d;
  Put32BE(d, w);
  Put32BE(d, h);
  Put8(d, depth);
  Put8(d, colourType);
  Put8(d, 0);
  Put8(d, 0);
  Put8(d, interlace);
  return d;
}
// A PNG of the given header, optional PLTE/tRNS, and filtered rows (each with
// its filter byte) in `idatParts` IDAT chunks of stored deflate blocks.
inline Bytes MakePng(const Bytes& ihdr, const Bytes& filteredRows, const Bytes& plte = {},
                     const Bytes& trns = {}, int idatParts = 1) {
  Bytes png = PngSignature();
  PngChunk(png, "IHDR", ihdr);
  if (!plte.empty()) PngChunk(png, "PLTE", plte);
  if (!trns.empty()) PngChunk(png, "tRNS", trns);
  const Bytes z = ZlibWrap(StoredDeflate(filteredRows), filteredRows);
  const size_t parts = static_cast<size_t>(idatParts);
  const size_t part = (z.size() + parts - 1) / parts;
  for (size_t at = 0; at < z.size(); at += part)
    PngChunk(png, "IDAT",
             Bytes(z.begin() + static_cast<ptrdiff_t>(at),
                   z.begin() + static_cast<ptrdiff_t>(std::min(z.size(), at + part))));
  PngChunk(png, "IEND", {});
  return png;
}

// zlib's compress2, when libz can be loaded.
class Zlib {
 public:
  Zlib() {
    lib_ = dlopen("libz.so.1", RTLD_NOW);
    if (lib_) {
      compress2_ = reinterpret_cast<Compress2>(dlsym(lib_, "compress2"));
      bound_ = reinterpret_cast<Bound>(dlsym(lib_, "compressBound"));
    }
  }
  bool Ok() const { return compress2_ && bound_; }
  Bytes Compress(const Bytes& data, int level) const {
    unsigned long n = bound_(data.size());
    Bytes out(n);
    compress2_(out.data(), &n, data.data(), data.size(), level);
    out.resize(n);
    return out;
  }

 private:
  using Compress2 = int (*)(uint8_t*, unsigned long*, const uint8_t*, unsigned long, int);
  using Bound = unsigned long (*)(unsigned long);
  void* lib_ = nullptr;
  Compress2 compress2_ = nullptr;
  Bound bound_ = nullptr;
};

// The zlib image data of w x h RGBA or RGB pixels with random filter types
// per row (rows are flat, gradients or noise, so every filter sees work).
inline Bytes RandomImageData(std::mt19937& rng, const Zlib& zlib, uint32_t w, uint32_t h,
                             uint32_t channels) {
  const size_t rowBytes = size_t{w} * channels;
  std::vector<Bytes> rows(h, Bytes(rowBytes));
  for (uint32_t y = 0; y < h; ++y) {
    const int kind = static_cast<int>(rng() % 3);
    for (size_t i = 0; i < rowBytes; ++i)
      rows[y][i] = kind == 0   ? static_cast<uint8_t>(y)
                   : kind == 1 ? static_cast<uint8_t>(i + y)
                               : static_cast<uint8_t>(rng());
  }
  Bytes filtered;
  for (uint32_t y = 0; y < h; ++y) {
    const auto type = static_cast<uint8_t>(rng() % 5);
    filtered.push_back(type);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= channels ? rows[y][i - channels] : 0, b = y ? rows[y - 1][i] : 0;
      const int c = (i >= channels && y) ? rows[y - 1][i - channels] : 0;
      const int pred = type == 0   ? 0
                       : type == 1 ? a
                       : type == 2 ? b
                       : type == 3 ? (a + b) / 2
                                   : ovm::imageload::PaethPredict(a, b, c);
      filtered.push_back(static_cast<uint8_t>(rows[y][i] - pred));
    }
  }
  return zlib.Compress(filtered, static_cast<int>(rng() % 10));
}

// A PNG of w x h 8-bit pixels of the colour type around one IDAT of image data.
inline Bytes PngOf(uint32_t w, uint32_t h, uint32_t colourType, const Bytes& imageData) {
  Bytes png = PngSignature();
  PngChunk(png, "IHDR", Ihdr(w, h, 8, colourType));
  PngChunk(png, "IDAT", imageData);
  PngChunk(png, "IEND", {});
  return png;
}
