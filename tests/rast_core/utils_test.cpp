// Host utilities: fills, copies, comparisons, run lengths, the debug table
// and the cycle counters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orvane/ov_rast.h"

namespace {

// Checks the host utilities by comparing their results with expected bytes built independently in
// the test. The fill tests place the target area between guard bytes, build the expected buffer
// with Element, and compare the whole buffer, so a stray write on either side fails as surely as a
// wrong value. The copy, compare and run-length tests use small literal arrays, and the last tests
// cover the debug words and cycle counters, which keep state between calls.
constexpr uint8_t kGuard = 0xEE;

// A byte buffer with guard bytes on both sides of the area under test.
struct Guarded {
  // The buffer holds the n bytes under test plus one margin at each end, all preset to the guard
  // value, so untouched bytes inside the area are recognisable too.
  explicit Guarded(size_t n, size_t guard = 32) : bytes(n + 2 * guard, kGuard), margin(guard) {}
  uint8_t* data() { return bytes.data() + margin; }
  std::vector<uint8_t> bytes;
  size_t margin;
};

// The bytes of one fill element, element by element, low byte first.
std::vector<uint8_t> Element(int32_t value, int32_t size) {
  // Only the low three bits of the size select the element width: 8 + 3 and -5 both reduce to 3,
  // and 16 + 4 reduces to 4. Code 0 behaves like one byte, and codes 5 to 7 give an empty element,
  // which means nothing is written.
  static constexpr int kBytes[8] = {1, 1, 2, 3, 4, 0, 0, 0};
  std::vector<uint8_t> e;
  for (int i = 0; i < kBytes[size & 7]; ++i)
    e.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  return e;
}

TEST(FillMemory, WritesCountElementsAndNothingElse) {
  const int32_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8 + 3, 16 + 4, -5};
  const int32_t counts[] = {-3, 0, 1, 2, 3, 5, 7, 33, 1000};
  // The four bytes all differ (01, 02, 03, 9A from the low end), so a wrong byte order or width
  // shows up, and the set top bit exercises a negative value.
  const int32_t value = static_cast<int32_t>(0x9A030201u);
  for (int32_t size : sizes) {
    for (int32_t count : counts) {
      const std::vector<uint8_t> e = Element(value, size);
      Guarded buf(4 * 1000 + 8);
      FillMemory(buf.data(), count, value, size);
      std::vector<uint8_t> want(buf.bytes.size(), kGuard);
      // A zero or negative count never enters this loop, so the expected buffer stays all guard
      // bytes.
      for (int32_t i = 0; i < count; ++i) {
        std::copy(e.begin(), e.end(),
                  want.begin() + static_cast<ptrdiff_t>(buf.margin + size_t(i) * e.size()));
      }
      ASSERT_EQ(buf.bytes, want) << "size " << size << " count " << count;
    }
  }
}

TEST(FillMemory, ThreeByteElementPutsTheLowByteFirst) {
  uint8_t buf[16];
  std::memset(buf, 0, sizeof buf);
  FillMemory(buf, 5, 0x030201, 3);
  const uint8_t want[16] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 0};
  EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0);
  // Unaligned starts give the same bytes as aligned ones.
  alignas(8) uint8_t u[40] = {};
  // Nine two-byte elements from offset 1 cover u[1] to u[18], which makes u[19] the first byte
  // that must stay zero.
  FillMemory(u + 1, 9, 0xBEEF, 2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(u[1 + 2 * i], 0xEF);
    EXPECT_EQ(u[2 + 2 * i], 0xBE);
  }
  EXPECT_EQ(u[19], 0);
}

TEST(FillMemoryEx, StepsCountElementsAndMayGoBackwards) {
  struct Case {
    int32_t step, count, size;
  };
  const Case cases[] = {{-2, 3, 2}, {1, 4, 4}, {3, 5, 4},  {2, 6, 3}, {-1, 8, 1}, {5, 3, 0},
                        {0, 4, 4},  {4, 0, 1}, {4, -1, 1}, {1, 4, 5}, {1, 4, 7},  {-7, 3, 4}};
  const int32_t value = 0x44332211;
  for (const Case& c : cases) {
    Guarded buf(200, 100);
    // The start lies 200 bytes into a 400-byte buffer. The furthest backward case, step -7 with 3
    // elements of 4 bytes, begins its last element 56 bytes before it.
    uint8_t* dst = buf.data() + 100;  // room on both sides of the start
    FillMemoryEx(dst, c.step, c.count, value, c.size);
    const std::vector<uint8_t> e = Element(value, c.size);
    std::vector<uint8_t> want(buf.bytes.size(), kGuard);
    // A step of 0 is expected to write nothing at all, rather than to write the same element
    // repeatedly.
    if (c.step != 0) {
      for (int32_t i = 0; i < c.count; ++i) {
        // The step counts elements, so the byte offset is i * step * element size. The cast of
        // e.size() to a signed type keeps a negative step from turning into a huge unsigned
        // offset.
        const ptrdiff_t at =
            (dst - buf.bytes.data()) + ptrdiff_t{i} * c.step * static_cast<ptrdiff_t>(e.size());
        std::copy(e.begin(), e.end(), want.begin() + at);
      }
    }
    ASSERT_EQ(buf.bytes, want) << "step " << c.step << " count " << c.count << " size " << c.size;
  }
  // The column-fill example: the low 16 bits at dst, dst - 4 and dst - 8.
  uint16_t words[5] = {};
  FillMemoryEx(&words[4], -2, 3, 0x7FFFABCD, 2);
  EXPECT_EQ(words[4], 0xABCD);
  EXPECT_EQ(words[3], 0);
  EXPECT_EQ(words[2], 0xABCD);
  EXPECT_EQ(words[1], 0);
  EXPECT_EQ(words[0], 0xABCD);
}

TEST(CopyMemory, CopiesLenBytesAscending) {
  for (int32_t len : {0, 1, 3, 4, 5, 8, 9, 31, 64}) {
    std::vector<uint8_t> src(64), dst(80, kGuard);
    // Multiplying by the odd number 7 keeps all 64 byte values distinct, so a copy from a shifted
    // position cannot match by chance.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    EXPECT_EQ(CopyMemory(src.data(), dst.data() + 1, len), len);
    EXPECT_EQ(dst[0], kGuard);
    for (size_t i = 0; i < size_t(len); ++i) ASSERT_EQ(dst[1 + i], src[i]) << len;
    EXPECT_EQ(dst[1 + size_t(len)], kGuard) << len;
  }
  // A negative length comes back unchanged, and the null pointers must not be touched.
  EXPECT_EQ(CopyMemory(nullptr, nullptr, -4), -4);
  // dst below src inside one buffer: an ascending copy moves the bytes down.
  uint8_t b[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Source and destination overlap by six bytes. Copying upwards reads each byte before it is
  // overwritten, and the last three bytes, 9, 10 and 11, stay as they were.
  CopyMemory(b + 3, b, 9);
  const uint8_t want[12] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 9, 10, 11};
  EXPECT_EQ(std::memcmp(b, want, 12), 0);
}

TEST(CompareBytes, EqualPrefixOnly) {
  const uint8_t a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 6};
  struct Case {
    int32_t count, result;
  };
  const Case cases[] = {{4, 1}, {5, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(CompareBytes(a, b, c.count), c.result) << c.count;
  EXPECT_EQ(CompareBytes(nullptr, nullptr, 0), 1);
}

TEST(FindRunLength, SignedElementsDirectionsAndLimits) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x00};
  const uint8_t back[] = {0x00, 0xFF, 0xFF, 0xFF};
  const int16_t words[] = {7, -200, -200, -200, -200, 7};
  const uint32_t dwords[] = {0x80000000u, 0x80000000u, 1};
  struct Case {
    const void* data;
    int32_t direction, count, size, value, run;
  };
  // Where the count is larger than the array, a differing element ends the run before the array
  // does. The value 65336 is -200 read as an unsigned 16-bit number, and it must not match because
  // words are compared signed.
  const Case cases[] = {
      {bytes, 1, 10, 1, -1, 3},
      {bytes, 1, 10, 1, 255, 0},  // bytes are signed: 0xFF is -1, not 255
      {bytes, 1, 2, 1, -1, 2},    // at most count
      {bytes, 1, 0, 1, -1, 0},
      {bytes, 1, -4, 1, -1, 0},
      {back + 3, -1, 10, 1, -1, 3},  // backwards from the last byte
      {back + 3, -1, 2, 1, -1, 2},
      {bytes + 3, -1, 10, 1, 0, 1},
      {words + 1, 0, 10, 2, -200, 4},  // direction 0 walks forwards
      {words + 1, 1, 10, 2, 65336, 0},
      {words + 4, -5, 10, 2, -200, 4},
      {dwords, 1, 10, 4, static_cast<int32_t>(0x80000000u), 2},
      {dwords, 1, 10, 3, -1, 0},  // unknown sizes find nothing
      {dwords, 1, 10, 8, -1, 0},
      {dwords, 1, 10, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RAST_FindRunLength(c.data, c.direction, c.count, c.size, c.value), c.run)
        << "size " << c.size << " direction " << c.direction << " value " << c.value;
  }
  // Elements need no alignment.
  uint8_t odd[9] = {0, 0x34, 0x12, 0x34, 0x12, 0x35, 0x12, 0, 0};
  EXPECT_EQ(RAST_FindRunLength(odd + 1, 1, 10, 2, 0x1234), 2);
}

TEST(HostUtils, BankPointerPassesThrough) {
  int x = 0;
  EXPECT_EQ(RAST_BankPTR(&x), &x);
  EXPECT_EQ(RAST_BankPTR(nullptr), nullptr);
}

TEST(HostUtils, DebugTableKeepsItsWordsAndIgnoresOutsideIndices) {
  // All 510 words are written before any is read back, so a store that spills into a neighbouring
  // slot is caught by the second loop.
  for (int32_t i = 0; i < 510; ++i) ASSERT_EQ(RAST_SetDebug(i, i * 3 - 700), i * 3 - 700);
  for (int32_t i = 0; i < 510; ++i) ASSERT_EQ(RAST_GetDebug(i), i * 3 - 700);
  // An index outside 0 to 509 still returns the value passed in but stores nothing. The reads of
  // slots 509 and 0 below confirm that the ends of the table were not disturbed.
  EXPECT_EQ(RAST_SetDebug(510, 9), 9);
  EXPECT_EQ(RAST_SetDebug(-1, 9), 9);
  EXPECT_EQ(RAST_GetDebug(510), 0);
  EXPECT_EQ(RAST_GetDebug(-1), 0);
  EXPECT_EQ(RAST_GetDebug(509), 509 * 3 - 700);
  EXPECT_EQ(RAST_GetDebug(0), -700);
}

TEST(HostUtils, CycleCountersAreIndependent) {
  EXPECT_EQ(RAST_StartCC(5), 1);
  const uint32_t first = RAST_GetCCTP(5);
  // The volatile variable keeps the compiler from removing the loop, so that some cycles really
  // pass before counter 5 is read again.
  volatile uint64_t sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink + static_cast<uint64_t>(i);
  EXPECT_EQ(RAST_StartCC(6), 1);
  EXPECT_EQ(RAST_StartCC(127), 1);
  const uint32_t later = RAST_GetCCTP(5);
  EXPECT_GT(later, 0u);
  EXPECT_GE(later, first);  // starting other counters left counter 5 alone
  // Counter 6 was started only after the loop, so it has run for a shorter time than counter 5.
  EXPECT_LE(RAST_GetCCTP(6), later);
  EXPECT_EQ(RAST_StartCC(128), 0);
  EXPECT_EQ(RAST_StartCC(-1), 0);
  EXPECT_EQ(RAST_GetCCTP(128), 0u);
}

}  // namespace
