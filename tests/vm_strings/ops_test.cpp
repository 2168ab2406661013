// Case changes, cutting, trimming and building.
#include <algorithm>
#include <random>

#include "tests/vm_strings/str_fixture.h"
#include "vm/strings/case_fold.h"

namespace {

using Ops = StrTest;

// Runs the string operations through integer handles and compares the text they produce with
// tables of literal results. Most tests pass the operation to ExpectBothWays, which runs it into a
// fresh destination and then onto its own source, so a table row covers aliasing as well. Insert
// and pad are checked the same two ways by hand, with the in-place run second because it destroys
// the source. Other checks cover banks that are not strings, raw memory, oversized results and the
// growth of the destination buffer.
static_assert(ovm::kCaseFold['a'] == 'A' && ovm::kCaseFold['z'] == 'Z' &&
                  ovm::kCaseFold['{'] == '{',
              "the case-fold table is a compile-time constant");

// Goes over all 256 entries, where the assertion above samples three. Folding goes upward, to
// 'A'-'Z', and bytes from 128 up must map to themselves.
TEST(CaseFold, MapsLowerCaseLettersOntoUpperCaseAndEverythingElseToItself) {
  for (int c = 0; c < 256; ++c) {
    const int expect = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    EXPECT_EQ(ovm::kCaseFold[static_cast<size_t>(c)], expect) << c;
  }
}

// Runs op into a fresh destination and, in place, into the source itself.
template <class Op>
void ExpectBothWays(const std::string& source, const std::string& expect, Op op) {
  const int32_t src = StrTest::S(source);
  const int32_t dst = VM_NewOVStr(0);
  op(src, dst);
  EXPECT_EQ(StrTest::Text(dst), expect) << "into another string";
  EXPECT_EQ(StrTest::Text(src), source) << "source changed";
  // Has to come last: it overwrites src, which the check above needs unchanged. An operation that
  // writes output before it has finished reading its input would fail here.
  op(src, src);
  EXPECT_EQ(StrTest::Text(src), expect) << "in place";
}

// Out-of-range arguments differ by family. CutLeft drops that many characters, and CutRight keeps
// the ones before a 1-based position, so 2 on "hello" leaves "h" and 1 leaves nothing; for both, 0
// or 6 copies the whole text. Left and Right clamp instead: 9 gives everything, and zero or less
// gives nothing.
TEST_F(Ops, CutsTakeTheStatedRanges) {
  using Cut = void (*)(int32_t, int32_t, int32_t);
  const struct {
    const char* name;
    Cut cut;
    const char* source;
    int32_t arg;
    const char* expect;
  } cases[] = {
      {"CutLeft", VM_StrCutLeft, "hello", 2, "llo"},
      {"CutLeft", VM_StrCutLeft, "hello", 5, ""},
      {"CutLeft", VM_StrCutLeft, "hello", 0, "hello"},
      {"CutLeft", VM_StrCutLeft, "hello", 6, "hello"},
      {"CutRight", VM_StrCutRight, "hello", 2, "h"},
      {"CutRight", VM_StrCutRight, "hello", 1, ""},
      {"CutRight", VM_StrCutRight, "hello", 0, "hello"},
      {"CutRight", VM_StrCutRight, "hello", 6, "hello"},
      {"Left", VM_StrLeft, "hello", 2, "he"},
      {"Left", VM_StrLeft, "hello", 9, "hello"},
      {"Left", VM_StrLeft, "hello", 0, ""},
      {"Left", VM_StrLeft, "hello", -4, ""},
      {"Right", VM_StrRight, "hello", 2, "lo"},
      {"Right", VM_StrRight, "hello", 9, "hello"},
      {"Right", VM_StrRight, "hello", 0, ""},
      {"Right", VM_StrRight, "hello", -1, ""},
      {"Left", VM_StrLeft, "", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << "(" << c.source << ", " << c.arg << ")");
    ExpectBothWays(c.source, c.expect, [&](int32_t s, int32_t d) { c.cut(s, d, c.arg); });
  }
}

// Positions count from 1, and lower ones are read as 1 without shortening the count: -3 with count
// 3 still gives "hel". The row with count 2147483647 guards the end calculation, since position
// plus count no longer fits in 32 bits.
TEST_F(Ops, MidTakesCountCharactersFromAPosition) {
  const struct {
    int32_t position, count;
    const char* expect;
  } cases[] = {
      {0, 2, "he"}, {4, 10, "lo"},   {6, 1, ""},
      {5, 1, "o"},  {-3, 3, "hel"},  {2, 0, ""},
      {2, -1, ""},  {1, 5, "hello"}, {3, 2147483647, "llo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << ", " << c.count);
    ExpectBothWays("hello", c.expect,
                   [&](int32_t s, int32_t d) { VM_StrMid(s, d, c.position, c.count); });
  }
}

TEST_F(Ops, CaseChangesAndFlipOverEveryByte) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string lower = all, upper = all, flipped(all.rbegin(), all.rend());
  // Works whether char is signed or not: bytes from 128 up read as negative or as large numbers,
  // and both fall outside the letter range.
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  ExpectBothWays(all, lower, VM_StrLower);
  ExpectBothWays(all, upper, VM_StrUpper);
  ExpectBothWays(all, flipped, VM_StrFlip);
  std::string memory = all;
  VM_StrLowerPtr(memory.data(), static_cast<int32_t>(memory.size()));
  EXPECT_EQ(memory, lower);
  // Starts from the lowered bytes rather than the original ones. The result is still upper,
  // because a letter that went from 'A' to 'a' comes back to 'A' and the rest never moved.
  VM_StrUpperPtr(memory.data(), static_cast<int32_t>(memory.size()));
  EXPECT_EQ(memory, upper);
  // A null pointer with a non-zero length must simply return. The comparison below then shows that
  // a length of zero changes no bytes.
  VM_StrUpperPtr(nullptr, 4);
  VM_StrLowerPtr(memory.data(), 0);
  EXPECT_EQ(memory, upper);
}

// A space arms the capital and the next letter uses it up, however many other characters lie
// between: "2nd" becomes "2Nd" and "...x" becomes "...X". Hyphens, dots and tabs do not arm it
// again, and the remaining letters are lowered.
TEST_F(Ops, AutoCapsStartsWordsAtSpacesOnlyAndAtTheFirstLetter) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"hELLO wORLD 2nd", "Hello World 2Nd"},
      {"  two  spaces", "  Two  Spaces"},
      {"a-b c.d", "A-b C.d"},
      {"tab\tsplit", "Tab\tsplit"},
      {"123 ...x", "123 ...X"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    ExpectBothWays(c.in, c.out, VM_StrAutoCaps);
  }
}

// The set is a collection of characters, not a sequence: "ab" strips both letters from each end of
// "abcba" in whatever order they come, leaving "c". An empty set leaves the text as it is.
TEST_F(Ops, TrimsRemoveSetCharactersFromTheEnds) {
  using Trim = void (*)(int32_t, int32_t, int32_t);
  const struct {
    Trim trim;
    const char* source;
    const char* set;
    const char* expect;
  } cases[] = {
      {VM_StrTrim, " \thi \t", " \t", "hi"},
      {VM_StrTrimLeft, " \thi \t", " \t", "hi \t"},
      {VM_StrTrimRight, " \thi \t", " \t", " \thi"},
      {VM_StrTrim, "xxyxx", "x", "y"},
      {VM_StrTrim, "xxxx", "x", ""},
      {VM_StrTrim, " a ", "", " a "},
      {VM_StrTrim, "abcba", "ab", "c"},
      {VM_StrTrimLeft, "", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.source << "' / '" << c.set << "'");
    const int32_t set = S(c.set);
    ExpectBothWays(c.source, c.expect, [&](int32_t s, int32_t d) { c.trim(s, set, d); });
  }
  // A set that is not a string removes nothing.
  const int32_t d = VM_NewOVStr(0);
  // The bank is filled with spaces, the very character that could be trimmed here, so an unchanged
  // " a " shows that its contents were not used as a set.
  VM_StrTrim(S(" a "), DataBank(4, ' '), d);
  EXPECT_EQ(Text(d), " a ");
}

// The position is the number of source characters that stay in front of the insertion, so 1 gives
// "aXYbc". Negative values mean the front, and values past the length mean the end.
TEST_F(Ops, InsertPlacesTheInsertionAtAClampedPosition) {
  const struct {
    const char* insertion;
    int32_t position;
    const char* expect;
  } cases[] = {
      {"XY", 1, "aXYbc"}, {"XY", -3, "XYabc"}, {"XY", 9, "abcXY"},
      {"XY", 0, "XYabc"}, {"XY", 3, "abcXY"},  {"", 1, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.insertion << " at " << c.position);
    const int32_t src = S("abc");
    const int32_t d = VM_NewOVStr(0);
    VM_StrInsert(src, S(c.insertion), c.position, d);
    EXPECT_EQ(Text(d), c.expect);
    // The destination may even be one of the sources.
    VM_StrInsert(src, S(c.insertion), c.position, src);
    EXPECT_EQ(Text(src), c.expect);
  }
  const int32_t d = VM_NewOVStr(0);
  VM_StrInsert(S("abc"), DataBank(4, 'z'), 1, d);
  EXPECT_EQ(Text(d), "abc");
  const int32_t self = S("ab");
  // One string is source, insertion and destination at once. The result is "a" + "ab" + "b", which
  // needs both inputs intact until the whole text is built.
  VM_StrInsert(self, self, 1, self);
  EXPECT_EQ(Text(self), "aabb");
}

TEST_F(Ops, MakeRepeatsTheSource) {
  const struct {
    const char* source;
    int32_t count;
    std::string expect;
  } cases[] = {
      {"ab", 3, "ababab"},
      {"ab", 1, "ab"},
      {"ab", 0, ""},
      {"ab", -2, ""},
      {"", 5, ""},
      {"xyz", 1000,
       [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += "xyz";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " x " << c.count);
    ExpectBothWays(c.source, c.expect, [&](int32_t s, int32_t d) { VM_StrMake(s, c.count, d); });
  }
  // A length beyond what a string can hold leaves the destination alone.
  const int32_t d = S("keep");
  // 8 characters times 2^30 is 2^33, which wraps to 0 in 32 bits. A wrapped length would empty the
  // destination, as a count of 0 does, so "keep" shows the size is checked in a wider form.
  VM_StrMake(S("abcdefgh"), 1 << 30, d);
  EXPECT_EQ(Text(d), "keep");
}

// The rows fit a counter that rises with each character and, on reaching the interval, adds the
// pad and restarts at 0. Starting at 1 with interval 2 pads after "a", then after "bc"; starting
// at -1 first pads after "abc". Intervals of zero or less act as 1. An interval as long as the
// text or longer gives a plain copy, so 6 on "abcdef" adds no trailing pad although 2 does.
TEST_F(Ops, PadInsertsAfterEveryNCharactersFromAPhase) {
  const struct {
    const char* source;
    const char* pad;
    int32_t counter, every;
    const char* expect;
  } cases[] = {
      {"abcdef", "-", 0, 2, "ab-cd-ef-"},     {"abcdef", "-", 1, 2, "a-bc-de-f"},
      {"abcdef", "-", 0, 6, "abcdef"},        {"abcdef", "-", 0, 9, "abcdef"},
      {"abc", "-", 0, 0, "a-b-c-"},           {"abc", "-", 0, -5, "a-b-c-"},
      {"abcde", "<>", 0, 2, "ab<>cd<>e"},     {"abcd", "", 0, 1, "abcd"},
      {"abcd", "+", 2147483647, 2, "a+bc+d"}, {"abcd", "+", -1, 2, "abc+d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.source << " / " << c.pad << " " << c.counter << " " << c.every);
    const int32_t src = S(c.source);
    const int32_t pad = S(c.pad);
    const int32_t d = VM_NewOVStr(0);
    VM_StrPad(src, pad, c.counter, c.every, d);
    EXPECT_EQ(Text(d), c.expect);
    VM_StrPad(src, pad, c.counter, c.every, src);
    EXPECT_EQ(Text(src), c.expect) << "in place";
  }
}

// Operations grow a destination that is too small to the needed length + 16.
TEST_F(Ops, DestinationsGrowToTheNeededLengthPlusSixteen) {
  const int32_t d = VM_NewOVStr(2);
  VM_StrUpper(S("0123456789"), d);
  // 10 characters plus 16. The shorter result written next must leave the buffer at 26, so a
  // destination does not shrink.
  EXPECT_EQ(VM_StrBufferSize(d), 26);
  VM_StrLeft(S("abc"), d, 3);
  EXPECT_EQ(VM_StrBufferSize(d), 26);
  EXPECT_EQ(Text(d), "abc");
  // A plain data bank is refused as a destination, not converted. "ABC" would fit in its 6 bytes,
  // so lack of room is not what protects them.
  const int32_t data = DataBank(6, 'z');
  VM_StrUpper(S("abc"), data);
  VM_StrInsert(S("abc"), S("d"), 1, data);
  VM_StrPad(S("abcd"), S("-"), 0, 1, data);
  EXPECT_EQ(Bytes(data), std::string(6, 'z'));
}

}  // namespace
