// Plain memory blocks and the pointer peeks and pokes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane/ov_vm.h"

namespace {

// Checks the raw memory calls through their observable results: returned pointers, reported sizes
// and the bytes in the block. Read copies a byte range into a vector so that whole buffers can be
// compared at once. The allocation tests release what they obtain with OV_FreeMem, while the copy
// and pointer tests work on stack arrays, since those calls take plain addresses.
std::vector<uint8_t> Read(const void* p, int32_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

TEST(RawMemory, AllocatedBlocksAreZeroedAndKnowTheirSize) {
  // Size 0 must still give a real pointer, and 15, 16 and 17 lie around the 16-byte alignment
  // checked below.
  for (int32_t size : {0, 1, 15, 16, 17, 4096}) {
    void* p = OV_AllocMem(size);
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(OV_MemSize(p), size);
    EXPECT_EQ(Read(p, size), std::vector<uint8_t>(size_t(size), 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    OV_FreeMem(p);
  }
  EXPECT_EQ(OV_AllocMem(-1), nullptr);
  EXPECT_EQ(OV_MemSize(nullptr), 0);
  OV_FreeMem(nullptr);
}

TEST(RawMemory, ResizeKeepsTheSmallerPrefixAndZeroesGrowth) {
  struct Case {
    int32_t from, to;
  } cases[] = {{10, 100}, {100, 10}, {10, 10}, {0, 5}, {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    auto* p = static_cast<uint8_t*>(OV_AllocMem(c.from));
    for (int32_t i = 0; i < c.from; ++i) p[i] = static_cast<uint8_t>(i + 1);
    auto* q = static_cast<uint8_t*>(OV_ResizeMem(p, c.to));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(OV_MemSize(q), c.to);
    // The fill starts at 1, so kept bytes differ from zeroed growth: for 10 -> 100, bytes 0 to 9
    // hold 1 to 10 and the rest hold 0.
    for (int32_t i = 0; i < c.to; ++i) EXPECT_EQ(q[i], i < c.from ? i + 1 : 0) << "byte " << i;
    OV_FreeMem(q);
  }
}

TEST(RawMemory, ResizeOfNullAllocatesAndAFailedResizeKeepsTheBlock) {
  void* p = OV_ResizeMem(nullptr, 12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(OV_MemSize(p), 12);
  static_cast<uint8_t*>(p)[3] = 9;
  // A null result here does not release p, so the caller still owns the block and must free it.
  EXPECT_EQ(OV_ResizeMem(p, -5), nullptr);
  EXPECT_EQ(OV_MemSize(p), 12);
  EXPECT_EQ(static_cast<uint8_t*>(p)[3], 9);
  OV_FreeMem(p);
}

TEST(RawMemory, CopyMemoryTakesTheSourceFirstAndHandlesOverlap) {
  struct Case {
    int32_t from, to, length;
  } cases[] = {{0, 32, 16}, {0, 4, 40}, {4, 0, 40}, {10, 10, 5}, {0, 1, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " x" << c.length);
    uint8_t buf[64], expect[64];
    // Multiples of 7 are distinct modulo 256 for these 64 positions, so a byte copied to the wrong
    // place shows up.
    for (int i = 0; i < 64; ++i) buf[i] = expect[i] = static_cast<uint8_t>(i * 7);
    std::memmove(expect + c.to, expect + c.from, size_t(c.length));
    EXPECT_EQ(OV_CopyMemory(buf + c.from, buf + c.to, c.length), c.length);
    EXPECT_EQ(Read(buf, 64), Read(expect, 64));
  }
  uint8_t a[4] = {1, 2, 3, 4}, b[4] = {};
  EXPECT_EQ(OV_CopyMemory(a, b, -3), 0);
  EXPECT_EQ(Read(b, 4), std::vector<uint8_t>(4, 0));
}

TEST(RawMemory, PointerPokesWriteTheLowBitsAndPeeksZeroExtend) {
  uint8_t buf[24] = {};
  OV_PokeIntRect(buf + 1, 1, -2, 0x7FFFFFFF, INT32_MIN);  // unaligned
  EXPECT_EQ(OV_PeekINT(buf + 1), 1);
  EXPECT_EQ(OV_PeekINT(buf + 5), -2);
  EXPECT_EQ(OV_PeekINT(buf + 9), 0x7FFFFFFF);
  EXPECT_EQ(OV_PeekINT(buf + 13), INT32_MIN);
  struct Case {
    void (*poke)(void*, int32_t);
    int32_t (*peek)(const void*);
    uint32_t mask;
  } cases[] = {{OVp_PokeINT, OV_PeekINT, 0xFFFFFFFFu},
               {OV_PokeWord, OV_PeekWord, 0xFFFFu},
               {OV_PokeByte, OV_PeekByte, 0xFFu}};
  for (const Case& c : cases) {
    for (int32_t v : {0, -1, 0x1234, 0x12345678, -129}) {
      std::memset(buf, 0xAA, sizeof buf);
      c.poke(buf + 3, v);
      // For -129 (0xFFFFFF7F) the byte peek must give 127 and the word peek 65407, with no sign
      // extension.
      EXPECT_EQ(static_cast<uint32_t>(c.peek(buf + 3)), static_cast<uint32_t>(v) & c.mask) << v;
      EXPECT_EQ(buf[2], 0xAA);  // nothing written before the address
    }
  }
  OVp_PokeINT(buf, 0x0A0B0C0D);  // least significant byte first
  EXPECT_EQ(buf[0], 0x0D);
  EXPECT_EQ(OV_PeekWord(buf + 2), 0x0A0B);
}

}  // namespace
