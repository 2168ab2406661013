// Lines, zero-terminated and counted texts, and numbers read as lines.
#include <vector>

#include "tests/vm_files/file_fixture.h"

namespace {

// The text holds neither a 13 nor a 0, so it never ends a line or a zero-terminated text early. As
// 26 does not divide 48, neighbouring 48-byte blocks differ, and a lost or repeated block shows.
std::string Repeat(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST_F(FileTest, LinesOfEveryLengthRoundTrip) {
  // Lengths around the reader's 48-byte blocks and its growth steps.
  const size_t lengths[] = {0, 1, 47, 48, 49, 95, 96, 97, 143, 144, 145, 1000};
  void* w = VM_FileWrite(Name("lines"));
  std::string expected;
  for (size_t n : lengths) {
    VM_FileWriteStr(w, -1, S(Repeat(n)));
    // Each line is followed by 13 and 10, which is why the offsets below move by the length plus
    // two: the first lines start at 0, 2, 5 and 54.
    expected += Repeat(n) + "\r\n";
  }
  VM_FileClose(w);
  ASSERT_EQ(Get("lines"), expected);

  void* r = VM_FileRead(Name("lines"));
  const int32_t line = S("");
  int32_t offset = 0;
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    // By position first: the stream does not move.
    VM_FileReadStr(r, offset, line);
    EXPECT_EQ(Text(line), Repeat(n));
    EXPECT_EQ(VM_FilePos(r), offset);
    VM_FileReadStr(r, -1, line);
    EXPECT_EQ(Text(line), Repeat(n));
    offset += static_cast<int32_t>(n) + 2;
    EXPECT_EQ(VM_FilePos(r), offset);
  }
  EXPECT_EQ(VM_FileEOF(r), 1);
  // The string still holds the 1000 characters of the last line, so this shows that a read at the
  // end empties it.
  VM_FileReadStr(r, -1, line);
  EXPECT_EQ(Text(line), "");
  VM_FileClose(r);
}

TEST_F(FileTest, LineStringsGrowByBlocks) {
  // The reader takes 48-byte blocks; before each block that starts with
  // 48 bytes of room or less, the string grows by 96.
  auto grown = [](int64_t cap, int64_t len) {
    // The bound is inclusive because a text that fills its blocks exactly needs one more to find
    // its 13. With cap 60 and len 48, block 0 has 60 bytes of room and adds nothing, block 48 has
    // 12 and adds 96, which gives 156. An empty line still takes one block, so cap 40 becomes 136.
    for (int64_t block = 0; block <= len; block += 48) {
      if (cap - block <= 48) cap += 96;
    }
    return cap;
  };
  for (int32_t len : {0, 1, 47, 48, 49, 96, 200}) {
    // 0 and 40 grow before the first block, 60 and 150 only once a longer line has used up their
    // room: 150 stays as it is for 96 characters and becomes 246 for 200.
    for (int32_t cap : {0, 40, 60, 150}) {
      void* h = OpenWith("grow", Repeat(static_cast<size_t>(len)) + "\r\n");
      const int32_t s = VM_NewOVStr(cap);
      VM_FileReadStr(h, -1, s);
      EXPECT_EQ(Text(s), Repeat(static_cast<size_t>(len)));
      EXPECT_EQ(VM_StrBufferSize(s), grown(cap, len)) << len << " into " << cap;
      VM_FileReadStr(h, -1, s);  // at the end: nothing read, no growth
      EXPECT_EQ(VM_StrBufferSize(s), grown(cap, len));
      VM_FileClose(h);
    }
  }
}

TEST_F(FileTest, OnlyCarriageReturnEndsALine) {
  // A 13 ends the line and the byte after it is skipped whatever it is: in "x\ryz" the y is lost
  // and the next line starts at z. A 10 or a 0 on its own is ordinary text.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // read one after another
  } cases[] = {
      {"CR LF", "abc\r\ndef\r\n", {"abc", "def"}},
      {"a lone LF stays in the text", "ab\ncd\r\nef", {"ab\ncd", "ef"}},
      {"the last line needs no end", "x\r\nlast", {"x", "last"}},
      {"a lone CR skips the next byte", "x\ryz\r\n", {"x", "z"}},
      {"an empty line", "\r\n\r\nq", {"", "", "q"}},
      {"a 0 byte inside a line", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = OpenWith("text", c.bytes);
    // The string starts out filled, so that an empty line has to replace the old text to pass.
    const int32_t line = S("old contents");
    for (const std::string& expected : c.lines) {
      VM_FileReadStr(h, -1, line);
      EXPECT_EQ(Text(line), expected);
    }
    // This holds also where the last line has no end and the position has moved beyond the file's
    // size.
    EXPECT_EQ(VM_FileEOF(h), 1);
    VM_FileClose(h);
  }
}

TEST_F(FileTest, ReadingALineOnContinuesAfterItsLineEnd) {
  void* h = VM_FileWrite(Name("one"));
  VM_FileWriteStr(h, -1, S("abc"));
  VM_FileClose(h);
  h = VM_FileRead(Name("one"));
  const int32_t line = S("");
  VM_FileReadStr(h, 0, line);
  EXPECT_EQ(Text(line), "abc");
  // A read at position 0 leaves the current position alone, so the next call reads the same line
  // again and only then moves on, by three characters and the two bytes of the line end.
  EXPECT_EQ(VM_FilePos(h), 0);
  VM_FileReadStr(h, -1, line);
  EXPECT_EQ(VM_FilePos(h), 5);
  VM_FileClose(h);

  // A line that ends with the file still moves on by two.
  h = OpenWith("end", "abc");
  VM_FileReadStr(h, -1, line);
  EXPECT_EQ(Text(line), "abc");
  EXPECT_EQ(VM_FilePos(h), 5);
  VM_FileClose(h);
}

TEST_F(FileTest, ZeroTerminatedTextsStopAtTheirZeroByte) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t count;  // 0 or negative: a zero-terminated text
    std::string text;
    // The 0 byte is taken but is not part of the text: "ab" and its 0 move the position to 3,
    // while the same text ended by the file stops at 2.
    int32_t pos;  // afterwards
  } cases[] = {
      {"text and 0", std::string("ab\0c", 4), 0, "ab", 3},
      {"negative count", std::string("ab\0c", 4), -9, "ab", 3},
      {"end of file ends it", "ab", 0, "ab", 2},
      {"empty text", std::string("\0x", 2), 0, "", 1},
      {"empty file", "", 0, "", 0},
      {"long text", Repeat(700) + std::string(1, '\0') + "z", 0, Repeat(700), 701},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capacities lie below, at and above the lengths of the texts, so the string must grow in
    // some runs and keep spare room in others; the text's length has to come from the file, not
    // from the capacity.
    for (int32_t capacity : {0, 1, 5, 2000}) {
      void* h = OpenWith("chr", c.bytes);
      const int32_t s = VM_NewOVStr(capacity);
      VM_FileReadCHR(h, -1, s, c.count);
      EXPECT_EQ(Text(s), c.text) << "capacity " << capacity;
      EXPECT_EQ(VM_FilePos(h), c.pos);
      VM_FileClose(h);
    }
  }
}

TEST_F(FileTest, CountedReadsTakeWhatTheFileHolds) {
  void* h = OpenWith("hello", "hello");
  // Room for two bytes only, so the first read of three has to enlarge the string.
  const int32_t s = VM_NewOVStr(2);
  VM_FileReadCHR(h, -1, s, 3);
  EXPECT_EQ(Text(s), "hel");
  EXPECT_GE(VM_StrBufferSize(s), 3);
  VM_FileReadCHR(h, -1, s, 10);  // two bytes are left
  EXPECT_EQ(Text(s), "lo");
  EXPECT_EQ(VM_FilePos(h), 5);
  // A read at a given position takes its count from there, here offsets 1 and 2, although the
  // current position is already at the end.
  VM_FileReadCHR(h, 1, s, 2);
  EXPECT_EQ(Text(s), "el");
  // Beyond the end nothing is read, and the "el" of the call before must not remain.
  VM_FileReadCHR(h, 50, s, 2);
  EXPECT_EQ(Text(s), "");
  VM_FileClose(h);
}

TEST_F(FileTest, TextWritesEndAsAsked) {
  struct Case {
    const char* name;
    // The signature of VM_FileWriteCHR; the line writer takes no count, so its rows wrap it in a
    // lambda that drops the last argument.
    int32_t (*write)(void*, int32_t, int32_t, int32_t);
    int32_t string;
    int32_t count;
    std::string bytes;
  } cases[] = {
      {"counted, fewer than the text", VM_FileWriteCHR, S("hello"), 2, "he"},
      {"counted, more than the text", VM_FileWriteCHR, S("hello"), 9, "hello"},
      {"zero-terminated", VM_FileWriteCHR, S("hello"), 0, std::string("hello\0", 6)},
      {"negative count is zero-terminated", VM_FileWriteCHR, S("hi"), -4, std::string("hi\0", 3)},
      {"no string, zero-terminated", VM_FileWriteCHR, VM_Alloc(9), 0, std::string(1, '\0')},
      {"no string, counted", VM_FileWriteCHR, 0, 3, ""},
      {"a line", [](void* h, int32_t p, int32_t s, int32_t) { return VM_FileWriteStr(h, p, s); },
       S("abc"), 0, "abc\r\n"},
      {"a line of no string",
       [](void* h, int32_t p, int32_t s, int32_t) { return VM_FileWriteStr(h, p, s); }, 0, 0,
       "\r\n"},
  };
  for (const Case& c : cases) {
    // Opening for writing empties the file, so each case is compared with its own bytes alone.
    void* h = VM_FileWrite(Name("out"));
    EXPECT_EQ(c.write(h, -1, c.string, c.count), 0);
    VM_FileClose(h);
    EXPECT_EQ(Get("out"), c.bytes) << c.name;
  }
}

TEST_F(FileTest, NumbersAreReadFromLines) {
  // The lines start at offsets 0, 5, 11, 16, 22, 29 and 31; the positioned reads below rely on
  // these, so a change to the text must change them too.
  Put("numbers", "123\r\n  -7\r\n$ff\r\n%101\r\n1.5e2\r\n\r\nend");
  void* h = VM_FileRead(Name("numbers"));
  // Read as an integer, 1.5e2 stops at the point and gives 1, where the float reader gives 150.
  // The empty line and "end" both give 0.
  const int32_t ints[] = {123, -7, 255, 5, 1, 0, 0};
  for (int32_t v : ints) EXPECT_EQ(VM_FileReadValueL(h, -1), v);
  VM_FileClose(h);
  h = VM_FileRead(Name("numbers"));
  const float floats[] = {123.0f, -7.0f, 255.0f, 5.0f, 150.0f, 0.0f};
  for (float v : floats) EXPECT_EQ(VM_FileReadValueF(h, -1), v);
  // By position, the stream stays on the second line.
  VM_FileSetPos(h, 5);
  EXPECT_EQ(VM_FileReadValueF(h, 22), 150.0f);
  EXPECT_EQ(VM_FileReadValueL(h, 0), 123);
  // The two positioned reads before this one left the position at 5, so the second line is still
  // next.
  EXPECT_EQ(VM_FileReadValueL(h, -1), -7);
  VM_FileClose(h);
}

}  // namespace
