// Joining, appending and comparing strings; every call with the manager closed.
#include <functional>
#include <random>
#include <vector>

#include "tests/vm_strings/str_fixture.h"

namespace {

using Join = StrTest;

TEST_F(Join, CombineMakesANewStringOfBoth) {
  const struct {
    const char* a;
    const char* b;
  } cases[] = {{"ab", "cd"}, {"", "cd"}, {"ab", ""}, {"x", "yz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "+" << c.b);
    const int32_t j = VM_CombineStrs(S(c.a), S(c.b));
    ASSERT_GT(j, 0);
    EXPECT_EQ(Text(j), std::string(c.a) + c.b);
    EXPECT_EQ(VM_StrBufferSize(j), static_cast<int32_t>(std::strlen(c.a) + std::strlen(c.b)) + 16);
  }
  const int32_t before = VM_UsedBankQuantity();
  EXPECT_EQ(VM_CombineStrs(S(""), DataBank(4, 'z')), 0);
  EXPECT_EQ(VM_UsedBankQuantity(), before + 2);  // only the two arguments
}

// Every way the destination can share a bank with the operands.
TEST_F(Join, AddStringsGivesAThenBWhateverTheDestinationIs) {
  enum Shape { kFresh, kIsA, kIsB, kIsBoth };
  const struct {
    Shape shape;
    const char* a;
    const char* b;
  } cases[] = {
      {kFresh, "ab", "cd"}, {kFresh, "", "cd"}, {kFresh, "ab", ""},    {kFresh, "", ""},
      {kIsA, "ab", "cd"},   {kIsA, "", "cd"},   {kIsA, "ab", ""},      {kIsB, "ab", "cd"},
      {kIsB, "", "cd"},     {kIsB, "ab", ""},   {kIsBoth, "ab", "ab"}, {kIsBoth, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << ": " << c.a << "+" << c.b);
    const int32_t a = S(c.a);
    const int32_t b = c.shape == kIsBoth ? a : S(c.b);
    const int32_t dest = c.shape == kFresh ? S("old") : c.shape == kIsB ? b : a;
    VM_IncBankRef(dest);
    const int32_t used = VM_UsedBankQuantity();
    VM_AddStrings(dest, a, b);
    EXPECT_EQ(Text(dest), std::string(c.a) + c.b);
    EXPECT_EQ(VM_BankType(dest), 1);
    EXPECT_EQ(VM_BankRef(dest), 1);  // the count stays with the number
    EXPECT_EQ(VM_UsedBankQuantity(), used);
    if (dest != a) {
      EXPECT_EQ(Text(a), c.a);
    }
    if (dest != b) {
      EXPECT_EQ(Text(b), c.b);
    }
  }
  const int32_t data = DataBank(8, 'z');
  VM_AddStrings(data, S("a"), data);
  VM_AddStrings(data, S("a"), S("b"));
  EXPECT_EQ(Bytes(data), std::string(8, 'z'));
  VM_AddStrings(0, S("a"), S("b"));
}

TEST_F(Join, AddStringsGrowsByHalfAgainTheNeededLength) {
  const struct {
    int32_t capacity, total, expectCapacity;
  } cases[] = {
      {0, 3, 3 + 32},       // at least 32 beyond
      {10, 10, 10 + 32},    // a capacity not above the length grows
      {11, 10, 11},         // above it: kept
      {0, 1000, 1500},      // half again
      {0, 400000, 500000},  // at most 100000 beyond
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    const int32_t d = VM_NewOVStr(c.capacity);
    const int32_t b = S(std::string(static_cast<size_t>(c.total), 'q'));
    VM_AddStrings(d, d, b);
    EXPECT_EQ(VM_StrLen(d), c.total);
    EXPECT_EQ(VM_StrBufferSize(d), c.expectCapacity);
  }
  // One character at a time: the buffer moves only a few dozen times.
  const int32_t d = VM_NewOVStr(0);
  const int32_t x = S("x");
  int moves = 0;
  const char* last = VM_StrFirstChrPtr(d);
  for (int i = 0; i < 200000; ++i) {
    VM_AddStrings(d, d, x);
    if (VM_StrFirstChrPtr(d) != last) ++moves, last = VM_StrFirstChrPtr(d);
  }
  EXPECT_EQ(Text(d), std::string(200000, 'x'));
  EXPECT_LE(moves, 30);
}

// Appending to the destination itself, with sources and destinations of
// every form: each reads by the string rules (host forms, length words out
// of range, banks that are no strings), and the capacity is kept exactly
// while it stays above the new length.
TEST_F(Join, AddStringsOntoItselfReadsEveryFormOfSource) {
  auto poked = [](int32_t bank, int32_t word) {
    std::memcpy(VM_BankPtr(bank), &word, 4);
    return bank;
  };
  // A type-1 string holding text with room for `capacity` characters.
  auto roomy = [](std::string_view text, int32_t capacity) {
    const int32_t s = VM_NewOVStr(capacity);
    std::memcpy(VM_StrFirstChrPtr(s), text.data(), text.size());
    VM_StrRefreshLen(s, static_cast<int32_t>(text.size()));
    return s;
  };
  const struct {
    const char* name;
    std::function<int32_t()> dest, source;
    std::string text;
    int32_t capacity;
  } cases[] = {
      {"room left", [&] { return roomy("ab", 10); }, [] { return S("c"); }, "abc", 10},
      {"room for the 0 only", [&] { return roomy("ab", 4); }, [] { return S("cd"); }, "abcd",
       4 + 32},
      {"counted host form", [] { return HostStr(2, "ab", 8); }, [] { return S("cd"); }, "abcd", 10},
      {"onto a host form", [&] { return roomy("ab", 10); }, [] { return HostStr(2, "xy", 0); },
       "abxy", 10},
      {"terminated source", [&] { return roomy("ab", 10); }, [] { return HostStr(3, "xyz"); },
       "abxyz", 10},
      {"data bank", [&] { return roomy("ab", 10); }, [] { return DataBank(6, 'q'); }, "ab", 10},
      {"no bank", [&] { return roomy("ab", 10); }, [] { return 0; }, "ab", 10},
      {"number not in use", [&] { return roomy("ab", 10); }, [] { return 40; }, "ab", 10},
      {"source length word too large", [&] { return roomy("ab", 2000); },
       [&] { return poked(S("xyz"), 1000); }, "abxyz", 2000},
      {"destination length word too large", [&] { return poked(S("0123456789"), 50); },
       [] { return S("x"); }, "0123456789x", 11 + 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t d = c.dest();
    const int32_t type = VM_BankType(d);
    VM_AddStrings(d, d, c.source());
    EXPECT_EQ(Text(d), c.text);
    EXPECT_EQ(VM_StrBufferSize(d), c.capacity);
    EXPECT_EQ(VM_BankType(d), type);
    EXPECT_EQ(static_cast<const char*>(VM_StrFirstChrPtr(d))[c.text.size()], 0);
  }
}

// A string with room (more than the new length) appended to itself doubles
// in place, its capacity kept.
TEST_F(Join, AddStringsOfAStringToItselfDoublesItInPlace) {
  const struct {
    const char* text;
    int32_t capacity;
    std::vector<std::string> after;  // the text after each append
  } cases[] = {
      {"x", 9, {"xx", "xxxx", "xxxxxxxx"}},
      {"abc", 13, {"abcabc", "abcabcabcabc"}},
      {"", 4, {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int32_t s = VM_NewOVStr(c.capacity);
    VM_PeekMemToStr(s, c.text, static_cast<int32_t>(std::strlen(c.text)));
    for (const std::string& expected : c.after) {
      VM_AddStrings(s, s, s);
      EXPECT_EQ(Text(s), expected);
      EXPECT_EQ(VM_StrBufferSize(s), c.capacity);
      EXPECT_EQ(static_cast<const char*>(VM_StrFirstChrPtr(s))[expected.size()], 0);
    }
  }
}

// A number whose string went away, by release or by a swap with an empty
// number, reads as no string on either side of an append, and stays empty.
TEST_F(Join, AddStringsOntoItselfSkipsNumbersEmptiedSinceUse) {
  auto freed = [] {
    const int32_t s = S("gone");
    VM_Free(s);
    return s;
  };
  auto swappedOut = [] {
    const int32_t s = S("moved");
    const int32_t empty = S("");
    VM_Free(empty);
    VM_SwapBankPtrs(s, empty);
    return s;
  };
  const struct {
    const char* name;
    std::function<int32_t()> emptied;
  } cases[] = {{"released", freed}, {"swapped with an empty number", swappedOut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t d = S("ab");
    const int32_t source = c.emptied();
    VM_AddStrings(d, d, source);
    EXPECT_EQ(Text(d), "ab");
    const int32_t x = S("x");  // made first: the emptied number is the next handed out
    const int32_t dest = c.emptied();
    VM_AddStrings(dest, dest, x);
    EXPECT_EQ(VM_BankExist(dest), 0);
  }
}

TEST_F(Join, ComparisonsOrderBytesUnsignedThenByLength) {
  const struct {
    std::string a, b;
    int order;  // sign of a - b
  } cases[] = {
      {"b", "abc", 1},  {"abc", "", 1},    {"", "a", -1},
      {"", "", 0},      {"abc", "abc", 0}, {"ab", "abc", -1},
      {"\xC8", "z", 1}, {"A", "a", -1},    {std::string("a\0b", 3), std::string("a\0c", 3), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    const int32_t a = S(c.a);
    const int32_t b = S(c.b);
    EXPECT_EQ(VM_StrCmpEqual(a, b), c.order == 0);
    EXPECT_EQ(VM_StrCmpNotEqual(a, b), c.order != 0);
    EXPECT_EQ(VM_StrCmpGrt(a, b), c.order > 0);
    EXPECT_EQ(VM_StrCmpGrtE(a, b), c.order >= 0);
    EXPECT_EQ(VM_StrCmpLow(a, b), c.order < 0);
    EXPECT_EQ(VM_StrCmpLowE(a, b), c.order <= 0);
  }
}

TEST_F(Join, ComparisonsAgreeWithStdStringOnRandomBytes) {
  const uint32_t seed = 31337;
  std::mt19937 rng(seed);
  const char alphabet[] = {'a', 'b', '\0', '\x80', '\xFF'};
  for (int i = 0; i < 3000; ++i) {
    std::string x(rng() % 6, ' '), y(rng() % 6, ' ');
    for (char& ch : x) ch = alphabet[rng() % 5];
    for (char& ch : y) ch = alphabet[rng() % 5];
    const int order = x.compare(y);
    const int32_t a = S(x), b = S(y);
    ASSERT_EQ(VM_StrCmpLow(a, b), order < 0) << "seed " << seed << ", case " << i;
    ASSERT_EQ(VM_StrCmpEqual(a, b), order == 0) << "seed " << seed << ", case " << i;
    ASSERT_EQ(VM_StrCmpGrt(a, b), order > 0) << "seed " << seed << ", case " << i;
    VM_FreeALLBanks();
  }
  // Host strings of the other types compare by their characters too.
  EXPECT_EQ(VM_StrCmpEqual(HostStr(3, "abc"), HostStr(2, "abc")), 1);
  // Banks that hold no string compare as empty strings.
  EXPECT_EQ(VM_StrCmpEqual(DataBank(4, 'z'), S("")), 1);
}

// With no manager open no number holds a bank: every call gives its failure
// result and touches nothing.
TEST(StringsWithoutManager, EveryCallFailsQuietly) {
  VM_CloseMemoryManager();
  char memory[8] = "#######";
  EXPECT_EQ(VM_NewOVStr(10), -1);
  EXPECT_EQ(VM_NewStrFromPtr("abc"), 0);
  EXPECT_EQ(VM_StrLen(1), 0);
  EXPECT_EQ(VM_StrBufferSize(1), 0);
  EXPECT_EQ(VM_StrRefreshLen(1, 3), 0);
  EXPECT_EQ(VM_ResizeStr(1, 10), 0);
  EXPECT_EQ(VM_StrPtr(1), nullptr);
  EXPECT_EQ(VM_StrFirstChrPtr(1), nullptr);
  EXPECT_EQ(VM_CopyStrToStr(1, 2), 0);
  EXPECT_EQ(VM_CloneStr(1), 0);
  EXPECT_EQ(VM_CloneFileNameStr(1), 0);
  EXPECT_EQ(VM_PeekMemToStr(1, "abc", 3), 0);
  VM_PokeStrToMem(1, memory, 0);
  EXPECT_EQ(memory[0], 0);  // an empty string's text: just the 0 byte
  VM_StrCopyChrsToPtr(1, 0, 4, memory + 1);
  EXPECT_EQ(std::string(memory + 1, 6), "######");
  EXPECT_EQ(VM_StrValL(1), 0);
  EXPECT_EQ(VM_StrValF(1), 0.0f);
  EXPECT_EQ(VM_StrStringL(1, 5), 0);
  EXPECT_EQ(VM_StrStringF(1, 5.0f), 0);
  EXPECT_EQ(VM_StrDigitsL(1, 5, 3), 0);
  EXPECT_EQ(VM_StrBinL(1, 5), 0);
  EXPECT_EQ(VM_StrHexL(1, 5), 0);
  EXPECT_EQ(VM_StrCHR(65, 1), 0);
  EXPECT_EQ(VM_StrAsc(1, 1), -1);
  VM_StrUpper(1, 2);
  VM_StrMid(1, 2, 1, 3);
  VM_StrTrim(1, 2, 3);
  VM_StrInsert(1, 2, 0, 3);
  VM_StrMake(1, 3, 2);
  VM_StrPad(1, 2, 0, 1, 3);
  EXPECT_EQ(VM_CombineStrs(1, 2), 0);
  VM_AddStrings(1, 2, 3);
  EXPECT_EQ(VM_StrInstring(1, 2, 1, 0), 0);
  EXPECT_EQ(VM_StrFindNextDelimiter(1, 2, 0), -1);
  VM_StrReplace(1, 2, 3, 1, 0, 0, 4);
  EXPECT_EQ(VM_StrSplit(1, 2), 0);
  VM_StrSplit_FragStr(0, 1);
  EXPECT_EQ(VM_StrSplit_FragValL(0), 0);
  EXPECT_EQ(VM_StrSplit_FragValF(0), 0.0f);
  EXPECT_EQ(VM_StrCmpEqual(1, 2), 1);  // two empty strings
  EXPECT_EQ(VM_StrCmpLow(1, 2), 0);
}

}  // namespace
