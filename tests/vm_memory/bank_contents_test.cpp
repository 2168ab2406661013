// Fills, copies, clones, typed peeks and pokes and the array accessors.
#include <numeric>

#include "tests/vm_memory/bank_fixture.h"

namespace {

TEST_F(BankTest, ClearSetsEveryByteToTheLow8Bits) {
  const int32_t b = Pattern(50, 3);
  VM_ClearBank(b, 0x1A5);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(50, 0xA5));
}

TEST_F(BankTest, FillCoversTheSmallerToTheLargerBoundWithinTheBank) {
  struct Case {
    int32_t start, end, from, to;  // bytes from .. to - 1 expected set
  } cases[] = {{10, 4, 4, 10},
               {4, 10, 4, 10},
               {5, 5, 0, 0},
               {-5, 3, 0, 3},
               {90, 200, 90, 100},
               {150, 120, 0, 0},
               {INT32_MIN, INT32_MAX, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << ", " << c.end);
    const int32_t b = VM_Alloc(100);
    VM_FillBank(b, c.start, c.end, 0x3FF);
    const std::vector<uint8_t> got = Bytes(b);
    for (int32_t i = 0; i < 100; ++i) {
      ASSERT_EQ(got[size_t(i)], i >= c.from && i < c.to ? 0xFF : 0) << "byte " << i;
    }
    VM_Free(b);
  }
}

TEST_F(BankTest, CopyBankBytesClipsTheSourceAndTheDestination) {
  // Expected: the result and, when bytes move, where they come from and go.
  struct Case {
    int32_t srcSize, dstSize, start, end, dstOffset, result, srcAt, dstAt;
  } cases[] = {
      {100, 100, 0, 10, 0, 10, 0, 0},     // plain copy
      {100, 100, 30, 20, 5, 10, 20, 5},   // bounds in either order
      {100, 100, -4, 8, 0, 8, 0, 4},      // part before the source skipped on both sides
      {100, 100, 90, 150, 0, 10, 90, 0},  // source end clipped
      {100, 100, 100, 120, 0, 0, 0, 0},   // lo == size: nothing to copy
      {100, 100, 101, 120, 0, -1, 0, 0},  // lo past the source
      {100, 100, -9, -1, 0, -1, 0, 0},    // hi before the source
      {100, 100, 0, 10, -1, -1, 0, 0},    // destination offset below 0
      {100, 100, 0, 10, 100, -1, 0, 0},   // destination offset at its end
      {100, 10, 0, 50, 4, 6, 0, 4},       // longer than the room left: clipped
      {100, 10, -20, 50, 0, -1, 0, 0},    // skipped part pushes the offset out
      {8, 100, 0, INT32_MAX, INT32_MAX, -1, 0, 0},
      {100, 100, INT32_MIN, 10, INT32_MAX, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << " end " << c.end << " at "
                                      << c.dstOffset << " dst size " << c.dstSize);
    const int32_t src = Pattern(c.srcSize, 1);
    const int32_t dst = VM_Alloc(c.dstSize);
    VM_ClearBank(dst, 0xEE);
    EXPECT_EQ(VM_CopyBankBytes(src, c.start, c.end, dst, c.dstOffset), c.result);
    const std::vector<uint8_t> got = Bytes(dst);
    const int32_t moved = c.result > 0 ? c.result : 0;
    for (int32_t i = 0; i < c.dstSize; ++i) {
      const bool inside = i >= c.dstAt && i < c.dstAt + moved;
      ASSERT_EQ(got[size_t(i)], inside ? static_cast<uint8_t>(1 + c.srcAt + (i - c.dstAt)) : 0xEE)
          << "byte " << i;
    }
    VM_Free(src);
    VM_Free(dst);
  }
}

TEST_F(BankTest, CopyBankBytesWithInvalidBanks) {
  const int32_t b = Pattern(10, 0);
  EXPECT_EQ(VM_CopyBankBytes(b, 0, 4, 7, 0), -1);  // invalid destination
  EXPECT_EQ(VM_CopyBankBytes(7, 1, 4, b, 0), -1);  // invalid source: size 0
  EXPECT_EQ(VM_CopyBankBytes(7, 0, 4, b, 0), 0);   // clipped to nothing
  EXPECT_EQ(VM_PeekByte(b, 3), 3);
}

TEST_F(BankTest, CopyWithinOneBankBehavesAsMemmove) {
  struct Case {
    int32_t start, end, at;
  } cases[] = {{0, 40, 10}, {10, 50, 0}, {0, 64, 1}, {1, 64, 0}, {5, 15, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " to " << c.at);
    const int32_t b = Pattern(64, 9);
    std::vector<uint8_t> expect = Bytes(b);
    const int32_t n = std::min(c.end - c.start, 64 - c.at);
    std::memmove(expect.data() + c.at, expect.data() + c.start, size_t(n));
    EXPECT_EQ(VM_CopyBankBytes(b, c.start, c.end, b, c.at), n);
    EXPECT_EQ(Bytes(b), expect);
    VM_Free(b);
  }
}

TEST_F(BankTest, CloneCopiesTheBytesIntoAPlainBank) {
  const int32_t b = Pattern(300, 4, 3, 7);
  const int32_t c = VM_CloneBank(b);
  ASSERT_GT(c, 0);
  EXPECT_NE(c, b);
  EXPECT_EQ(Bytes(c), Bytes(b));
  EXPECT_NE(VM_BankPtr(c), VM_BankPtr(b));
  EXPECT_EQ(VM_BankType(c), 0);
  EXPECT_EQ(VM_BankStructure(c), 0);
  EXPECT_EQ(VM_CloneBank(0), 0);
  const int32_t fromInvalid = VM_CloneBank(8);
  EXPECT_GT(fromInvalid, 0);
  EXPECT_EQ(VM_BankSize(fromInvalid), 0);
}

TEST_F(BankTest, CloneWhileTheTableGrows) {
  for (int32_t k = 1; k < kTableSize - 1; ++k) VM_Alloc(1);
  const int32_t last = Pattern(5000, 77);  // takes the last free number
  const int32_t c = VM_CloneBank(last);
  EXPECT_EQ(VM_MMCacheSize(), kTableSize + 10000);
  EXPECT_EQ(Bytes(c), Bytes(last));
}

// Each width: the value poked, what a peek of it reads back.
struct Width {
  const char* name;
  int32_t bytes;
  void (*poke)(int32_t, int32_t, int32_t);
  int32_t (*peek)(int32_t, int32_t);
};
const Width kWidths[] = {{"byte", 1, VM_PokeByte, VM_PeekByte},
                         {"word", 2, VM_PokeWord, VM_PeekWord},
                         {"int", 4, VM_PokeInt, VM_PeekInt}};

TEST_F(BankTest, PeeksReadBackTheLowBitsOfPokesZeroExtended) {
  const int32_t b = VM_Alloc(16);
  for (const Width& w : kWidths) {
    SCOPED_TRACE(w.name);
    const uint32_t mask = w.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * w.bytes)) - 1;
    for (int32_t v : {0, 1, -1, 0x7F, 0x80, 0x1234, -30000, 0x12345678, INT32_MIN}) {
      for (int32_t offset : {0, 3, 16 - w.bytes}) {  // unaligned and last places
        w.poke(b, offset, v);
        EXPECT_EQ(static_cast<uint32_t>(w.peek(b, offset)), static_cast<uint32_t>(v) & mask)
            << v << " at " << offset;
      }
    }
  }
  VM_PokeInt(b, 4, 0x11223344);  // least significant byte first
  EXPECT_EQ(VM_PeekByte(b, 4), 0x44);
  EXPECT_EQ(VM_PeekWord(b, 6), 0x1122);
  VM_PokeFloat(b, 9, -2.75f);
  EXPECT_EQ(VM_PeekFloat(b, 9), -2.75f);
}

TEST_F(BankTest, AccessesThatDoNotFitInTheBankDoNothing) {
  const int32_t b = VM_Alloc(8);
  VM_ClearBank(b, 0x55);
  for (const Width& w : kWidths) {
    SCOPED_TRACE(w.name);
    for (int32_t offset : {-1, 8 - w.bytes + 1, 8, INT32_MAX, INT32_MIN}) {
      w.poke(b, offset, 0);
      EXPECT_EQ(w.peek(b, offset), 0) << offset;
    }
  }
  VM_PokeFloat(b, 5, 1.0f);
  EXPECT_EQ(VM_PeekFloat(b, 5), 0.0f);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(8, 0x55));
}

TEST_F(BankTest, PokeBankRefHoldsTheReferencedBank) {
  const int32_t holder = VM_Alloc(16);
  const int32_t held = VM_Alloc(4);
  VM_PokeBankRef(holder, 0, held);
  VM_PokeBankRef(holder, 4, held);
  EXPECT_EQ(VM_PeekInt(holder, 0), held);
  EXPECT_EQ(VM_PeekInt(holder, 4), held);
  EXPECT_EQ(VM_BankRef(held), 2);
  VM_Free(held);
  EXPECT_EQ(VM_BankExist(held), 1);
  VM_Free(held);
  EXPECT_EQ(VM_BankExist(held), 0);
  // An invalid reference writes 0 and touches no count.
  VM_PokeInt(holder, 8, -1);
  VM_PokeBankRef(holder, 8, held);
  EXPECT_EQ(VM_PeekInt(holder, 8), 0);
  // An offset outside the holder takes no reference.
  const int32_t other = VM_Alloc(4);
  VM_PokeBankRef(holder, 14, other);
  EXPECT_EQ(VM_BankRef(other), 0);
}

TEST_F(BankTest, ArrayElementsFollowThe104ByteHeader) {
  const int32_t b = VM_Alloc(104 + 4 * 5);
  for (int32_t i = 0; i < 5; ++i) VM_PokeArrayInt(b, i, 1000 * i - 7);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(VM_PeekArrayInt(b, i), 1000 * i - 7);
    EXPECT_EQ(VM_PeekInt(b, 104 + 4 * i), 1000 * i - 7);
  }
  // Elements that do not lie inside the bank are neither written nor read.
  const std::vector<uint8_t> before = Bytes(b);
  for (int32_t i : {-27, 5, INT32_MAX, INT32_MIN}) {
    VM_PokeArrayInt(b, i, 99);
    EXPECT_EQ(VM_PeekArrayInt(b, i), 0) << i;
  }
  EXPECT_EQ(Bytes(b), before);
}

}  // namespace
