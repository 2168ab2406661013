// A bank manager of ten entries opened for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane/ov_vm.h"

class BankTest : public ::testing::Test {
 protected:
  static constexpr int32_t kTableSize = 10;

  void SetUp() override { ASSERT_EQ(VM_OpenMemoryManager(kTableSize), 0); }
  void TearDown() override {
    // Banks whose count was raised need more than one pass to go.
    while (VM_UsedBankQuantity() > 0) VM_FreeALLBanks();
    VM_CloseMemoryManager();
  }

  // A bank of `size` bytes holding (seed + i) & 0xFF at byte i.
  static int32_t Pattern(int32_t size, int32_t seed, int32_t type = 0, int32_t structure = 0) {
    const int32_t bank = VM_TypedAlloc(size, type, structure);
    auto* p = static_cast<uint8_t*>(VM_BankPtr(bank));
    for (int32_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(seed + i);
    return bank;
  }

  static std::vector<uint8_t> Bytes(int32_t bank) {
    const auto* p = static_cast<const uint8_t*>(VM_BankPtr(bank));
    return p ? std::vector<uint8_t>(p, p + VM_BankSize(bank)) : std::vector<uint8_t>{};
  }
};
