// The string fixture's bank manager and string helpers, plus a fresh
// temporary folder for each test and helpers to put and read whole files.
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
#include "tests/vm_strings/str_fixture.h"

class FileTest : public StrTest {
 public:
  void SetUp() override {
    StrTest::SetUp();
    if (HasFatalFailure()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "ov_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    StrTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Path(std::string_view name) const { return (dir_ / name).string(); }
  // A string bank naming file `name` in the test's folder.
  int32_t Name(std::string_view name) const { return S(Path(name)); }

  void Put(std::string_view name, std::string_view bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
