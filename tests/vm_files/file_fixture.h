// A bank manager and a fresh temporary folder for each test, with helpers to
// make string banks and to put and read whole files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "orvane/ov_vm.h"

class FileTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_GE(VM_OpenMemoryManager(64), 0);
    std::string tmpl = (std::filesystem::temp_directory_path() / "ov_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new type-1 string holding text (0 bytes allowed), capacity its length.
  static int32_t S(std::string_view text) {
    const auto n = static_cast<int32_t>(text.size());
    const int32_t s = VM_NewOVStr(n);
    if (n > 0) std::memcpy(VM_StrFirstChrPtr(s), text.data(), text.size());
    VM_StrRefreshLen(s, n);
    return s;
  }

  static std::string Text(int32_t s) {
    const char* p = VM_StrFirstChrPtr(s);
    return p ? std::string(p, static_cast<size_t>(VM_StrLen(s))) : std::string();
  }

  std::string Path(std::string_view name) const { return (dir_ / name).string(); }
  // A string bank naming file `name` in the test's folder.
  int32_t Name(std::string_view name) const { return S(Path(name)); }

  void Put(std::string_view name, std::string_view bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(bytes.data(),
                                                      static_cast<std::streamsize>(bytes.size()));
  }
  std::string Get(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }

  // Puts bytes into file `name` and opens it for reading and writing.
  void* OpenWith(std::string_view name, std::string_view bytes) const {
    Put(name, bytes);
    return VM_FileOpen(Name(name));
  }

 protected:
  std::filesystem::path dir_;
};

// The low `width` bytes of value, least significant first.
inline std::string LittleEndian(uint32_t value, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s.push_back(static_cast<char>(value >> (8 * i)));
  return s;
}
