// Typed reads and writes, the positioned-access rule for every transfer,
// reads past the end of a file and calls with no file.
#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/vm_files/file_fixture.h"

namespace {

// One integer width: its writer, its reader and how the reader widens.
struct IntKind {
  const char* name;
  int width;
  // The value is always passed as 32 bits; the writer stores just the low `width` bytes of it.
  int32_t (*write)(void*, int32_t, int32_t);
  int32_t (*read)(void*, int32_t);
  int32_t (*expect)(int32_t);  // the value read back from what was written
};

const IntKind kIntKinds[] = {
    {"byte", 1, VM_FileWriteB, VM_FileReadB, [](int32_t v) { return v & 0xFF; }},
    {"word", 2, VM_FileWriteW, VM_FileReadW, [](int32_t v) { return v & 0xFFFF; }},
    {"long", 4, VM_FileWriteL, VM_FileReadL, [](int32_t v) { return v; }},
};

// The values sit around the sign bit of each width, to tell zero-extension from sign-extension: -1
// must come back as 255 from a byte and 65535 from a word. 258 has the unequal low bytes 2 and 1,
// which makes a wrong byte order visible.
const int32_t kIntValues[] = {0,    1,      258,        -1,        0x7F,     0x80,
                              0xFF, 0x8000, 0x12345678, INT32_MIN, INT32_MAX};

TEST_F(FileTest, IntegersAreWrittenLeastSignificantByteFirstAndReadBack) {
  for (const IntKind& k : kIntKinds) {
    SCOPED_TRACE(k.name);
    void* w = VM_FileWrite(Name("ints"));
    ASSERT_NE(w, nullptr);
    std::string expected;
    for (int32_t v : kIntValues) {
      EXPECT_EQ(k.write(w, -1, v), 0);
      // The expected file is built without the writers, so a writer and a reader that share the
      // same wrong order cannot hide each other's mistake.
      expected += LittleEndian(static_cast<uint32_t>(v), k.width);
    }
    EXPECT_EQ(VM_FileClose(w), 0);
    ASSERT_EQ(Get("ints"), expected);

    void* r = VM_FileRead(Name("ints"));
    for (size_t i = 0; i < std::size(kIntValues); ++i) {
      const int32_t v = kIntValues[i];
      // Once in sequence and once by position.
      EXPECT_EQ(k.read(r, -1), k.expect(v)) << v;
      // Value i starts at i * width, so the third word is at offset 4. The sequential read of the
      // next round also depends on this call leaving the current position alone.
      EXPECT_EQ(k.read(r, static_cast<int32_t>(i) * k.width), k.expect(v)) << v;
    }
    VM_FileClose(r);
  }
}

TEST_F(FileTest, NarrowReadsSeeTheBytesOfWiderValues) {
  void* h = VM_FileWrite(Name("mix"));
  // The file becomes 02 01 00 00 FF FF FF FF; the narrow reads below pick single bytes and pairs
  // out of it.
  VM_FileWriteL(h, -1, 258);
  VM_FileWriteL(h, -1, -1);
  VM_FileClose(h);
  EXPECT_EQ(Get("mix").substr(0, 4), std::string("\x02\x01\x00\x00", 4));
  h = VM_FileRead(Name("mix"));
  EXPECT_EQ(VM_FileReadW(h, 0), 258);
  EXPECT_EQ(VM_FileReadB(h, 1), 1);
  EXPECT_EQ(VM_FileReadW(h, 4), 65535);  // zero-extended, not -1
  EXPECT_EQ(VM_FileReadB(h, 7), 255);
  VM_FileClose(h);
}

TEST_F(FileTest, FloatsRoundTripBitForBit) {
  // Beside ordinary numbers these are the cases a conversion could alter: negative zero, the
  // infinities, a NaN with payload bits and the smallest subnormal number.
  const float values[] = {0.0f,
                          -0.0f,
                          1.5f,
                          -3.25e-20f,
                          3.4e38f,
                          INFINITY,
                          -INFINITY,
                          std::bit_cast<float>(0x7FC01234u),
                          std::bit_cast<float>(1u)};
  void* w = VM_FileWrite(Name("floats"));
  std::string expected;
  for (float f : values) {
    VM_FileWriteF(w, -1, f);
    expected += LittleEndian(std::bit_cast<uint32_t>(f), 4);
  }
  VM_FileClose(w);
  EXPECT_EQ(Get("floats"), expected);
  void* r = VM_FileRead(Name("floats"));
  for (float f : values) {
    // The bits are compared because a NaN is unequal to itself and -0.0f equals 0.0f, so a float
    // comparison would fail on the one and overlook a change in the other.
    EXPECT_EQ(std::bit_cast<uint32_t>(VM_FileReadF(r, -1)), std::bit_cast<uint32_t>(f));
  }
  VM_FileClose(r);
}

// Every transfer, as a call at a position, with the bytes it moves at the
// current position in the test file below.
struct Transfer {
  const char* name;
  bool writes;
  // These counts hold for a start at offset 12 of the test text. ReadStr, for instance, takes the
  // ten bytes from 12 to 21 and the line end at 22 and 23, which makes 12.
  int64_t advance;   // bytes the current position moves for a negative position
  const char* none;  // what the call gives with no file: nothing read, nothing changed
  // A write gives an empty string here; its effect is judged by comparing the files.
  std::function<std::string(void* h, int32_t position)> run;  // what a read gave
};

// 30 bytes: lines of ten characters from offset 0, 12 and 24, and a 0 byte
// at offset 17 for the zero-terminated reader.
const std::string kText = std::string("0123456789\r\nABCDE\0GHIJ\r\nklmnop", 30);

// The calls keep the bank number and the pointer to mem, not copies of their contents, so both
// must outlive the returned list, and mem needs room for at least six bytes.
std::vector<Transfer> AllTransfers(int32_t str, std::vector<uint8_t>* mem) {
  auto str_text = [str] { return FileTest::Text(str); };
  // Static, so that the WriteMem call can use the bytes without capturing them and they still
  // exist after this function has returned.
  static const uint8_t kBytes[5] = {'v', 'w', 'x', 'y', 'z'};
  return {
      {"ReadB", false, 1, "0",
       [](void* h, int32_t p) { return std::to_string(VM_FileReadB(h, p)); }},
      {"ReadW", false, 2, "0",
       [](void* h, int32_t p) { return std::to_string(VM_FileReadW(h, p)); }},
      {"ReadL", false, 4, "0",
       [](void* h, int32_t p) { return std::to_string(VM_FileReadL(h, p)); }},
      {"ReadF", false, 4, "0",
       [](void* h, int32_t p) {
         // The bits are turned into text rather than the float, so two reads agree only if all 32
         // bits do.
         return std::to_string(std::bit_cast<uint32_t>(VM_FileReadF(h, p)));
       }},
      {"ReadStr", false, 12, "keep",
       [=](void* h, int32_t p) {
         VM_FileReadStr(h, p, str);
         return str_text();
       }},
      {"ReadCHR count", false, 7, "keep",
       [=](void* h, int32_t p) {
         VM_FileReadCHR(h, p, str, 7);
         return str_text();
       }},
      {"ReadCHR text", false, 6, "keep",  // from offset 12 the 0 byte is the sixth
       [=](void* h, int32_t p) {
         VM_FileReadCHR(h, p, str, 0);
         return str_text();
       }},
      {"ReadMem", false, 6, "",
       [=](void* h, int32_t p) {
         // Only the bytes reported as read go into the result, so a call with no file gives an
         // empty string and not the old contents of mem.
         const int32_t n = VM_FileReadMem(h, p, mem->data(), 6);
         return std::string(mem->begin(), mem->begin() + n);
       }},
      {"ReadValueL", false, 12, "0",
       [](void* h, int32_t p) { return std::to_string(VM_FileReadValueL(h, p)); }},
      {"ReadValueF", false, 12, "0.000000",
       [](void* h, int32_t p) { return std::to_string(VM_FileReadValueF(h, p)); }},
      {"WriteB", true, 1, "",
       [](void* h, int32_t p) {
         // The value is wider than a byte on purpose: only 2B is stored, and the position moves by
         // one.
         VM_FileWriteB(h, p, 0x1A2B);
         return "";
       }},
      {"WriteW", true, 2, "",
       [](void* h, int32_t p) {
         VM_FileWriteW(h, p, 0x1A2B);
         return "";
       }},
      {"WriteL", true, 4, "",
       [](void* h, int32_t p) {
         VM_FileWriteL(h, p, -2);
         return "";
       }},
      {"WriteF", true, 4, "",
       [](void* h, int32_t p) {
         VM_FileWriteF(h, p, 2.5f);
         return "";
       }},
      {"WriteStr", true, 3 + 2, "",
       [](void* h, int32_t p) {
         VM_FileWriteStr(h, p, FileTest::S("abc"));
         return "";
       }},
      {"WriteCHR count", true, 2, "",
       [](void* h, int32_t p) {
         VM_FileWriteCHR(h, p, FileTest::S("hello"), 2);
         return "";
       }},
      {"WriteCHR text", true, 5 + 1, "",
       [](void* h, int32_t p) {
         VM_FileWriteCHR(h, p, FileTest::S("hello"), 0);
         return "";
       }},
      {"WriteMem", true, 5, "",
       [](void* h, int32_t p) {
         VM_FileWriteMem(h, p, kBytes, kBytes + 5);
         return "";
       }},
  };
}

TEST_F(FileTest, EveryTransferFollowsThePositionedAccessRule) {
  std::vector<uint8_t> mem(64);
  const int32_t str = S("");
  for (const Transfer& t : AllTransfers(str, &mem)) {
    SCOPED_TRACE(t.name);
    // At position 12: the current position (3) stays where it was.
    void* a = OpenWith("a", kText);
    ASSERT_NE(a, nullptr);
    // 3 is neither the target offset nor a position that any of the transfers could end at from
    // 12, so a call that moves the stream and does not move it back is noticed.
    VM_FileSetPos(a, 3);
    const std::string at_position = t.run(a, 12);
    EXPECT_EQ(VM_FilePos(a), 3);
    VM_FileClose(a);

    // At the current position, having moved to 12: the same transfer, and
    // the position advances by the bytes it moved.
    void* b = OpenWith("b", kText);
    VM_FileSetPos(b, 12);
    const std::string at_current = t.run(b, -1);
    EXPECT_EQ(VM_FilePos(b), 12 + t.advance);
    VM_FileClose(b);

    // For writes both sides are empty strings, so the files themselves are compared next.
    EXPECT_EQ(at_position, at_current);
    if (t.writes) {
      EXPECT_EQ(Get("a"), Get("b"));
      // Without this, a write that did nothing in both files would pass as equal.
      EXPECT_NE(Get("a"), kText);
      EXPECT_EQ(Get("a").substr(0, 12), kText.substr(0, 12));  // nothing before 12
    }
  }
}

TEST_F(FileTest, ReadsPastTheEndGiveZeroForTheMissingBytes) {
  const std::string data("\x34\x12\x7F", 3);
  void* h = OpenWith("short", data);
  struct Case {
    const char* name;
    // The reads run while the table is being filled, one after another on the same stream; all are
    // positioned, so none depends on the one before.
    int32_t got, expected;
  } cases[] = {
      {"long over three bytes", VM_FileReadL(h, 0), 0x7F1234},
      {"word over the last byte", VM_FileReadW(h, 2), 0x7F},
      {"byte at the end", VM_FileReadB(h, 3), 0},
      {"long far beyond", VM_FileReadL(h, 1000), 0},
      {"float at the end", static_cast<int32_t>(std::bit_cast<uint32_t>(VM_FileReadF(h, 3))), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
  uint8_t buf[8] = {};
  // From offset 1 the file holds two more bytes, and the count returned is those two, not the
  // eight asked for.
  EXPECT_EQ(VM_FileReadMem(h, 1, buf, 8), 2);
  EXPECT_EQ(VM_FileReadMem(h, 3, buf, 8), 0);
  // Reading on past the end keeps reading zeros and the stream stays usable.
  VM_FileSetPos(h, 2);
  EXPECT_EQ(VM_FileReadW(h, -1), 0x7F);
  EXPECT_EQ(VM_FileReadB(h, -1), 0);
  // The word read moved the position by the one byte it found, from 2 to 3, and the byte read by
  // none, so this write lands directly after the data with no gap.
  VM_FileWriteB(h, -1, 0x55);
  VM_FileClose(h);
  EXPECT_EQ(Get("short"), data + "\x55");
}

TEST_F(FileTest, CallsWithNoFileDoNothingAndGiveZero) {
  // The fill value makes any byte stored by a call with no file show up in the comparison below.
  std::vector<uint8_t> mem(64, 0xEE);
  const int32_t str = S("keep");
  for (const Transfer& t : AllTransfers(str, &mem)) {
    // The current position, the start and an offset further in: the missing file has to be noticed
    // on each of these paths.
    for (int32_t position : {-1, 0, 5}) {
      EXPECT_EQ(t.run(nullptr, position), t.none) << t.name << " at " << position;
    }
  }
  EXPECT_EQ(Text(str), "keep");
  EXPECT_EQ(mem, std::vector<uint8_t>(64, 0xEE));
  EXPECT_EQ(VM_FileClose(nullptr), 0);
  EXPECT_EQ(VM_FileEOF(nullptr), 0);
  EXPECT_EQ(VM_FilePos(nullptr), 0);
  EXPECT_EQ(VM_FileSetPos(nullptr, 4), 0);
  // With no file the result is 0, while with an open one it is 1 even if the range holds nothing
  // to write, as the next test expects.
  EXPECT_EQ(VM_FileWriteMem(nullptr, -1, mem.data(), mem.data() + 4), 0);
}

TEST_F(FileTest, MemoryRangesWriteFromFirstUpToLast) {
  const char bytes[] = "0123456789";
  struct Case {
    const char* name;
    const void* first;
    // The end is exclusive: from bytes + 2 to bytes + 6 four bytes are written, "2345". A range
    // that is empty or reversed, or has a null end, writes none.
    const void* last;
    std::string written;
  } cases[] = {
      {"a range", bytes + 2, bytes + 6, "2345"},
      {"first = last", bytes + 3, bytes + 3, ""},
      {"last below first", bytes + 6, bytes + 2, ""},
      {"null first", nullptr, bytes + 4, ""},
      {"null last", bytes, nullptr, ""},
  };
  for (const Case& c : cases) {
    void* h = VM_FileWrite(Name("mem"));
    EXPECT_EQ(VM_FileWriteMem(h, -1, c.first, c.last), 1) << c.name;
    VM_FileClose(h);
    EXPECT_EQ(Get("mem"), c.written) << c.name;
  }
  void* h = VM_FileRead(Name("mem"));
  EXPECT_EQ(VM_FileReadMem(h, 0, nullptr, 4), 0);
  char buf[4];
  EXPECT_EQ(VM_FileReadMem(h, 0, buf, 0), 0);
  EXPECT_EQ(VM_FileReadMem(h, 0, buf, -3), 0);
  VM_FileClose(h);
}

}  // namespace
