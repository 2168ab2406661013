// The decoders take their banks with the bytes left unset, so each must
// write every byte it hands back. Every file is decoded again over freed
// blocks of the sizes the decoder asks for, left holding one pattern and
// then another: a byte not written would differ between the decodes.
#include <random>

#include "image_fixture.h"
#include "vm/memory/banks.h"

namespace {

// The address sanitizer holds freed blocks back and fills new ones itself,
// so under it the freed blocks do not come back to the decoders.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedBlocksComeBack = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedBlocksComeBack = false;
#else
constexpr bool kFreedBlocksComeBack = true;
#endif
#else
constexpr bool kFreedBlocksComeBack = true;
#endif

// Allocates blocks of the given sizes, fills them with `pattern` and frees
// them, newest first, so that the allocator hands them out again. Returns
// their addresses.
std::vector<const void*> LeaveFreedBlocks(const std::vector<uint64_t>& sizes, uint8_t pattern) {
  std::vector<int32_t> banks;
  std::vector<const void*> at;
  for (uint64_t size : sizes) {
    const int32_t bank = ovm::AllocBankForOverwrite(static_cast<int32_t>(size));
    if (bank <= 0) continue;
    std::memset(VM_BankPtr(bank), pattern, size);
    banks.push_back(bank);
    at.push_back(VM_BankPtr(bank));
  }
  for (auto b = banks.rbegin(); b != banks.rend(); ++b) VM_Free(*b);
  return at;
}

struct File {
  std::string name;
  Bytes bytes;
  std::vector<uint64_t> sizes;  // the banks its decoder asks for, in order
};

// Random filtered rows of a PNG at a colour type and bit depth, stored in
// one to three IDAT chunks.
File RandomStoredPng(std::mt19937& rng, uint32_t colourType, uint32_t depth) {
  static const uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const auto w = static_cast<uint32_t>(1 + rng() % 60), h = static_cast<uint32_t>(1 + rng() % 40);
  const uint64_t rowBytes = (uint64_t{w} * kChannels[colourType] * depth + 7) / 8;
  Bytes rows;
  for (uint32_t y = 0; y < h; ++y) {
    rows.push_back(static_cast<uint8_t>(rng() % 5));
    for (uint64_t i = 0; i < rowBytes; ++i) rows.push_back(static_cast<uint8_t>(rng()));
  }
  Bytes plte;
  for (int i = 0; i < 3 * 16; ++i) plte.push_back(static_cast<uint8_t>(rng()));
  const int parts = static_cast<int>(1 + rng() % 3);
  File f{"stored PNG type " + std::to_string(colourType) + " depth " + std::to_string(depth),
         MakePng(Ihdr(w, h, depth, colourType), rows, colourType == 3 ? plte : Bytes{}, {}, parts),
         {}};
  const uint64_t filtered = h * (rowBytes + 1);
  f.sizes = {filtered + 64, filtered, 2 * rowBytes, uint64_t{w} * h * 4};
  return f;
}

// Random TGA pixels, raw or run-length, true colour or mapped, in one of
// the four row orders.
File RandomTga(std::mt19937& rng) {
  const auto w = static_cast<uint32_t>(1 + rng() % 50), h = static_cast<uint32_t>(1 + rng() % 30);
  const bool mapped = rng() % 3 == 0, rle = rng() % 2 == 0;
  const uint32_t bits = mapped ? 8 : 16 + 8 * static_cast<uint32_t>(rng() % 3);
  const uint32_t in = bits / 8, out = mapped ? 4 : in;
  Bytes rest;
  if (mapped)
    for (int i = 0; i < 3 * 256; ++i) rest.push_back(static_cast<uint8_t>(rng()));
  const uint64_t pixels = uint64_t{w} * h;
  for (uint64_t done = 0; done < pixels;) {
    const uint32_t n = static_cast<uint32_t>(1 + rng() % 128);
    const bool run = rle && rng() % 2 == 0;
    if (rle) rest.push_back(static_cast<uint8_t>((run ? 0x80 : 0) | (n - 1)));
    const uint32_t stored = rle ? (run ? 1 : n) : 1;
    for (uint32_t i = 0; i < stored * in; ++i) rest.push_back(static_cast<uint8_t>(rng()));
    done += rle ? n : 1;
  }
  const uint32_t type = (mapped ? 1u : 2u) + (rle ? 8u : 0u);
  return {"TGA type " + std::to_string(type) + " depth " + std::to_string(bits),
          MakeTga(type, w, h, bits, mapped, mapped ? 256 : 0, mapped ? 24 : 0, rest,
                  static_cast<uint32_t>(rng() % 4) << 4),
          {pixels * out}};
}

}  // namespace

TEST_F(ImageTest, DecodersWriteEveryByteOfTheirBanks) {
  Zlib zlib;
  std::vector<File> files;
  const uint32_t kFormats[][2] = {{6, 8}, {2, 8}, {0, 8}, {4, 8}, {0, 2}, {3, 1}, {3, 4}, {3, 8}};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const auto* format = kFormats[seed % std::size(kFormats)];
    files.push_back(RandomStoredPng(rng, format[0], format[1]));
    files.push_back(RandomTga(rng));
    if (zlib.Ok()) {
      const auto w = static_cast<uint32_t>(1 + rng() % 120),
                 h = static_cast<uint32_t>(1 + rng() % 80);
      const uint32_t channels = seed % 2 ? 4 : 3;
      const uint64_t filtered = h * (uint64_t{w} * channels + 1);
      files.push_back(
          {"compressed PNG",
           PngOf(w, h, channels == 4 ? 6 : 2, RandomImageData(rng, zlib, w, h, channels)),
           {filtered, 2 * uint64_t{w} * channels, uint64_t{w} * h * 4}});
    }
  }
  size_t reused = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    const int32_t fresh = Load(f.bytes);
    ASSERT_GT(fresh, 0) << f.name << " (file " << i << "): " << Failure();
    const Bytes want = BankBytes(fresh);
    VM_Free(fresh);
    for (const uint8_t pattern : {uint8_t{0xA5}, uint8_t{0x5A}}) {
      const std::vector<const void*> blocks = LeaveFreedBlocks(f.sizes, pattern);
      const int32_t bank = Load(f.bytes);
      ASSERT_GT(bank, 0) << f.name << " (file " << i << "): " << Failure();
      reused += std::count(blocks.begin(), blocks.end(), VM_BankPtr(bank)) > 0;
      EXPECT_EQ(BankBytes(bank), want) << f.name << " (file " << i << ") over " << int{pattern};
      VM_Free(bank);
    }
  }
  // The decoders did get the freed blocks, so the patterns were seen.
  if (kFreedBlocksComeBack) {
    EXPECT_GT(reused, files.size() / 2);
  }
}
