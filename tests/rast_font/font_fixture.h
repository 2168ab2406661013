// A font test's world: OV_VM's bank manager open, its service table handed
// to the rasteriser, helpers for raw character images, files and blocks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

namespace font_test {

// A raw character image: width, height, depth, mask value, then the rows.
struct RawImage {
  int32_t width = 0, height = 0, depth = 8;
  uint32_t mask = 0;
  std::vector<uint32_t> px;  // row-major values (bytes at depth 8)

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(16);
    std::memcpy(out.data(), &width, 4);
    std::memcpy(out.data() + 4, &height, 4);
    std::memcpy(out.data() + 8, &depth, 4);
    std::memcpy(out.data() + 12, &mask, 4);
    for (uint32_t v : px) {
      if (depth == 8) {
        out.push_back(static_cast<uint8_t>(v));
      } else {
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(out.data() + at, &v, 4);
      }
    }
    return out;
  }
};

// A random image: about a third of the pixels masked, values from a small
// set so that rows repeat.
inline RawImage RandomImage(std::mt19937& rng, int32_t depth, int32_t maxW, int32_t maxH) {
  RawImage im;
  im.depth = depth;
  im.width = static_cast<int32_t>(rng() % static_cast<uint32_t>(maxW + 1));
  im.height = static_cast<int32_t>(rng() % static_cast<uint32_t>(maxH + 1));
  im.mask = depth == 8 ? 0x37u : 0x00FF00FFu;
  const bool solid = rng() % 4 == 0;
  for (int32_t i = 0; i < im.width * im.height; ++i) {
    if (rng() % 3 == 0) {
      im.px.push_back(im.mask);
    } else if (depth == 8) {
      im.px.push_back(solid ? 255u : static_cast<uint32_t>(rng() % 4 == 0 ? 255 : rng() % 256));
    } else {
      im.px.push_back(solid ? 0xFFFFFFFFu : static_cast<uint32_t>(rng()));
    }
  }
  return im;
}

inline int32_t Word(const uint8_t* p, size_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(VM_OpenMemoryManager(4096), 0);
    GCF_Retrieve(GCF_INIT());
    dir_ = (std::filesystem::temp_directory_path() / "ov_font_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    GCF_Retrieve(nullptr);
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new bitmap block of the image, as a pointer; null when refused.
  static uint8_t* Compress(const RawImage& im) {
    const std::vector<uint8_t> raw = im.Bytes();
    const int32_t bank = CRF_CompressChr(raw.data());
    return bank > 0 ? static_cast<uint8_t*>(VM_BankPtr(bank)) : nullptr;
  }
  static std::vector<uint8_t> BlockBytes(const uint8_t* b) {
    return std::vector<uint8_t>(b, b + Word(b, 0));
  }

  // An OV_VM string naming a file in the test's folder.
  int32_t Name(const std::string& file) {
    const std::string path = dir_ + "/" + file;
    const int32_t s = VM_NewOVStr(0);
    VM_PeekMemToStr(s, path.c_str(), static_cast<int32_t>(path.size()));
    return s;
  }
  std::string Path(const std::string& file) const { return dir_ + "/" + file; }

  std::string dir_;
};

}  // namespace font_test
