// A bank manager opened for each test, and helpers to make and read strings.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"

class StrTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_GE(VM_OpenMemoryManager(64), 0); }
  void TearDown() override {
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
  }

  // A new type-1 string holding text (0 bytes allowed), capacity its length.
  static int32_t S(std::string_view text) {
    const auto n = static_cast<int32_t>(text.size());
    const int32_t s = VM_NewOVStr(n);
    if (n > 0) std::memcpy(VM_StrFirstChrPtr(s), text.data(), text.size());
    VM_StrRefreshLen(s, n);
    return s;
  }

  // A bank made as the host makes one: type 1 or 2 (length word, characters,
  // 0 byte, then `spare` bytes) or type 3 (characters, 0, spare bytes).
  static int32_t HostStr(int32_t type, std::string_view text, int32_t spare = 0) {
    const auto n = static_cast<int32_t>(text.size());
    const bool counted = type != 3;
    const int32_t bank = VM_TypedAlloc(n + (counted ? 5 : 1) + spare, type, 0);
    auto* p = static_cast<uint8_t*>(VM_BankPtr(bank));
    if (counted) {
      std::memcpy(p, &n, 4);
      p += 4;
    }
    std::memcpy(p, text.data(), text.size());
    return bank;
  }

  // A plain data bank filled with `fill`.
  static int32_t DataBank(int32_t size, uint8_t fill) {
    const int32_t bank = VM_Alloc(size);
    std::memset(VM_BankPtr(bank), fill, static_cast<size_t>(size));
    return bank;
  }

  static std::string Bytes(int32_t bank) {
    const auto* p = static_cast<const char*>(VM_BankPtr(bank));
    return p ? std::string(p, static_cast<size_t>(VM_BankSize(bank))) : std::string();
  }

  // The string's characters, read through its length and first character.
  static std::string Text(int32_t s) {
    const char* p = VM_StrFirstChrPtr(s);
    return p ? std::string(p, static_cast<size_t>(VM_StrLen(s))) : std::string();
  }

  // Banks carrying the string library's scratch marker.
  static std::vector<int32_t> ScratchBanks() {
    std::vector<int32_t> out;
    for (int32_t b = 1; b < VM_MMCacheSize(); ++b) {
      const int32_t marker = VM_BankStructure(b) - ovm::kScratchStructure;
      if (VM_BankExist(b) && marker >= 0 && marker < ovm::kScratchKinds) out.push_back(b);
    }
    return out;
  }
};
