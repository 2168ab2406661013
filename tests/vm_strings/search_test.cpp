// Search, replace and split.
#include <random>

#include "tests/vm_strings/str_fixture.h"

namespace {

using Search = StrTest;

// Checks searching, replacing and splitting in two ways: tables of literal results for the edge
// cases, and random texts compared with models built on std::string::find. Folded gives those
// models their case-insensitive form by raising a-z only. Split returns just a count and keeps its
// pieces inside the VM, so Fragments has to read them before another split replaces them. The
// random tests use fixed seeds, so a reported case number can be reproduced, and free all banks
// after each case. The last tests cover the 65536 limits and the scratch tables.
std::string Folded(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

// Random text over a small alphabet, so that matches are frequent.
std::string RandomText(std::mt19937& rng, size_t maxLen, const char* alphabet) {
  const size_t k = std::strlen(alphabet);
  // The length runs from 0 to maxLen inclusive, so empty strings turn up as well.
  std::string s(rng() % (maxLen + 1), ' ');
  for (char& c : s) c = alphabet[rng() % k];
  return s;
}

// Results count from 1, with 0 for no match, and a start below 1 is read as 1. An empty needle
// finds nothing, unlike in std::string::find. The bytes C8 and E8 differ by 32 just as 'A' and 'a'
// do; folding them would give 1 instead of the expected 2.
TEST_F(Search, InstringFindsTheFirstMatchAtOrAfterStart) {
  const struct {
    const char* haystack;
    const char* needle;
    int32_t start, ignoreCase, expect;
  } cases[] = {
      {"Hello", "LL", 1, 0, 0},      {"Hello", "LL", 1, 1, 3},  {"Hello", "ll", 4, 0, 0},
      {"Hello", "ll", 3, 0, 3},      {"Hello", "ll", -5, 0, 3}, {"Hello", "o", 5, 0, 5},
      {"Hello", "o", 6, 0, 0},       {"Hello", "", 1, 0, 0},    {"", "a", 1, 0, 0},
      {"ab", "abc", 1, 0, 0},        {"abab", "ab", 2, 0, 3},   {"aXbxc", "x", 1, 7, 2},
      {"\xC8\xE8", "\xE8", 1, 1, 2},  // only a-z fold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.haystack << " / " << c.needle << " @" << c.start);
    EXPECT_EQ(VM_StrInstring(S(c.haystack), S(c.needle), c.start, c.ignoreCase), c.expect);
  }
  // The bank holds a 'b', which does occur in "abc", so 0 shows that a needle which is not a
  // string is rejected before any comparison counts.
  EXPECT_EQ(VM_StrInstring(S("abc"), DataBank(1, 'b'), 1, 0), 0);
  EXPECT_EQ(VM_StrInstring(HostStr(3, "xyzabc"), HostStr(2, "ab"), 1, 0), 4);
}

TEST_F(Search, InstringAgreesWithStdFindOnRandomTexts) {
  const uint32_t seed = 1234;
  std::mt19937 rng(seed);
  for (int i = 0; i < 3000; ++i) {
    const std::string h = RandomText(rng, 60, "abAB");
    const std::string n = RandomText(rng, 4, "abAB");
    // Gives -2 to 61 against texts of at most 60 characters, so starts before the first character
    // and past the last are both tried.
    const int32_t start = static_cast<int32_t>(rng() % 64) - 2;
    const bool fold = rng() % 2;
    int32_t expect = 0;
    // std::string::find reports an empty needle as found at once, whereas the VM call returns 0,
    // so the model leaves empty inputs at 0.
    if (!h.empty() && !n.empty()) {
      const auto from = static_cast<size_t>(std::max(start, 1) - 1);
      const size_t at = fold ? Folded(h).find(Folded(n), from) : h.find(n, from);
      if (at != std::string::npos) expect = static_cast<int32_t>(at) + 1;
    }
    ASSERT_EQ(VM_StrInstring(S(h), S(n), start, fold), expect)
        << h << " / " << n << " @" << start << " (seed " << seed << ", case " << i << ")";
    VM_FreeALLBanks();
  }
}

// Positions here count from 0, unlike those of VM_StrInstring, and -1 means none. The starting
// position itself is included, so "," from 0 gives 0, and a negative position is read as 0.
TEST_F(Search, NextDelimiterIsTheFirstSetCharacterFromAPosition) {
  const struct {
    const char* text;
    const char* set;
    int32_t position, expect;
  } cases[] = {
      {"a,b;c", ",;", 0, 1}, {"a,b;c", ",;", 2, 3}, {"a,b;c", ",;", 4, -1}, {"a,b;c", ",;", 5, -1},
      {"a,b;c", "", 0, -1},  {"", ",", 0, -1},      {",", ",", 0, 0},       {"a,b", ",", -3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " from " << c.position);
    EXPECT_EQ(VM_StrFindNextDelimiter(S(c.text), S(c.set), c.position), c.expect);
  }
}

// The replacement built by scanning left to right from start, each search
// resuming after the previous match.
std::string ReplaceModel(const std::string& s, const std::string& find, const std::string& rep,
                         int32_t start, bool fold, bool firstOnly) {
  start = std::max(start, 1);
  // A start past the end yields an empty result, not a copy of the source. This test has to
  // precede the next one, which returns the source unchanged.
  if (s.empty() || start > static_cast<int32_t>(s.size())) return "";
  // Also keeps the loop below finite: an empty find would match at the same place each time and
  // never move on.
  if (find.empty() || find.size() > s.size()) return s;
  // Matches are located in the folded copies but the output is cut from s, so unmatched text keeps
  // its case. Folding preserves length, so offsets agree between them.
  const std::string hs = fold ? Folded(s) : s;
  const std::string fs = fold ? Folded(find) : find;
  std::string out = s.substr(0, static_cast<size_t>(start - 1));
  size_t at = static_cast<size_t>(start - 1);
  // For "aaaa", "aa" to "b" from 2, out begins as "a", the match at index 1 moves at to 3, and the
  // remaining "a" completes "aba".
  for (size_t m; (m = hs.find(fs, at)) != std::string::npos;) {
    out += s.substr(at, m - at) + rep;
    at = m + find.size();
    if (firstOnly) break;
  }
  return out + s.substr(at);
}

// The last row passes -1 for firstOnly and still expects both matches replaced, so being non-zero
// is not enough to stop after one.
TEST_F(Search, ReplaceCases) {
  const struct {
    const char* source;
    const char* find;
    const char* rep;
    int32_t start, ignoreCase, firstOnly;
    const char* expect;
  } cases[] = {
      {"aaaa", "aa", "b", 1, 0, 0, "bb"},
      {"aaaa", "aa", "b", 1, 0, 1, "baa"},
      {"aaaa", "aa", "b", 9, 0, 0, ""},
      {"aaaa", "aa", "b", 2, 0, 0, "aba"},
      {"abc", "", "x", 1, 0, 0, "abc"},
      {"abc", "abcd", "x", 1, 0, 0, "abc"},
      {"abc", "z", "x", 1, 0, 0, "abc"},
      {"aBcAbC", "abc", "-", 1, 1, 0, "--"},
      {"aBcAbC", "abc", "-", 1, 0, 0, "aBcAbC"},
      {"a.b.c", ".", "", 1, 0, 0, "abc"},
      {"", "a", "b", 1, 0, 0, ""},
      {"xx", "x", "yyy", 1, 0, -1, "yyyyyy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.source << " " << c.find << "->" << c.rep << " @" << c.start);
    // Starts with text in it, so the rows expecting "" show that the destination is really
    // overwritten and not just left alone.
    const int32_t d = S("old");
    VM_StrReplace(S(c.source), S(c.find), S(c.rep), c.start, c.ignoreCase, c.firstOnly, d);
    EXPECT_EQ(Text(d), c.expect);
  }
}

TEST_F(Search, ReplaceAgreesWithTheModelOnRandomTexts) {
  const uint32_t seed = 555;
  std::mt19937 rng(seed);
  for (int i = 0; i < 3000; ++i) {
    const std::string s = RandomText(rng, 50, "abA");
    const std::string f = RandomText(rng, 3, "abA");
    const std::string r = RandomText(rng, 4, "xy");
    const int32_t start = static_cast<int32_t>(rng() % 55) - 2;
    const bool fold = rng() % 2, first = rng() % 4 == 0;
    const int32_t src = S(s), fnd = S(f), rep = S(r);
    const std::string expect = ReplaceModel(s, f, r, start, fold, first);
    const int32_t d = VM_NewOVStr(0);
    VM_StrReplace(src, fnd, rep, start, fold, first, d);
    ASSERT_EQ(Text(d), expect) << s << " " << f << "->" << r << " (seed " << seed << ", case " << i
                               << ")";
    // A destination that is one of the sources still gets the right text.
    VM_StrReplace(src, fnd, rep, start, fold, first, src);
    // The in-place run comes second because it destroys src, which the run into d needs intact.
    ASSERT_EQ(Text(src), expect) << "in place (seed " << seed << ", case " << i << ")";
    VM_FreeALLBanks();
  }
}

// The rest is copied, not dropped: 65536 matches become 131072 'b's, and the other 4464 'a's
// follow unchanged.
TEST_F(Search, ReplaceStopsAfter65536Matches) {
  const int32_t d = VM_NewOVStr(0);
  VM_StrReplace(S(std::string(70000, 'a')), S("a"), S("bb"), 1, 0, 0, d);
  EXPECT_EQ(Text(d), std::string(2 * 65536, 'b') + std::string(70000 - 65536, 'a'));
}

// Reads the pieces of the most recent split. A count above the real number is allowed and adds
// empty strings, which the tests below rely on.
std::vector<std::string> Fragments(int32_t count) {
  std::vector<std::string> out;
  const int32_t d = VM_NewOVStr(0);
  for (int32_t i = 0; i < count; ++i) {
    VM_StrSplit_FragStr(i, d);
    out.push_back(StrTest::Text(d));
  }
  return out;
}

// Blank pieces are neither stored nor counted, and trimming takes spaces and tabs from the ends
// only, so "x y" keeps its inner space. An empty delimiter set gives no pieces at all, while a set
// that merely does not occur gives the whole text as one.
TEST_F(Search, SplitGivesTrimmedNonBlankPieces) {
  using V = std::vector<std::string>;
  const struct {
    const char* source;
    const char* delimiters;
    V expect;
  } cases[] = {
      {"a, b,,c ", ",", {"a", "b", "c"}},
      {",,", ",", {}},
      {"abc", ",", {"abc"}},
      {" x y ;\t;z", ";,", {"x y", "z"}},
      {"  \t ", ",", {}},
      {"1,2;3", ",;", {"1", "2", "3"}},
      {"", ",", {}},
      {"abc", "", {}},
      {",a", ",", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const int32_t n = VM_StrSplit(S(c.source), S(c.delimiters));
    EXPECT_EQ(Fragments(n), c.expect);
  }
  EXPECT_EQ(VM_StrSplit(S("a,b"), DataBank(1, ',')), 0);
}

// "$1F" is hexadecimal, 16 + 15 = 31, and "%11" is binary, 3. The float reader accepts the
// hexadecimal form too.
TEST_F(Search, FragmentsReadAsNumbers) {
  ASSERT_EQ(VM_StrSplit(S(" 12 , $1F,-3.5e1 ,%11"), S(",")), 4);
  EXPECT_EQ(VM_StrSplit_FragValL(0), 12);
  EXPECT_EQ(VM_StrSplit_FragValL(1), 31);
  EXPECT_EQ(VM_StrSplit_FragValF(2), -35.0f);
  EXPECT_EQ(VM_StrSplit_FragValL(3), 3);
  EXPECT_EQ(VM_StrSplit_FragValF(1), 31.0f);
  // Indices outside the last split read as empty.
  EXPECT_EQ(VM_StrSplit_FragValL(4), 0);
  EXPECT_EQ(VM_StrSplit_FragValL(-1), 0);
  // Index 4 is one past the last piece. Fragments reuses one destination that still holds "%11"
  // then, so the call must clear it.
  EXPECT_EQ(Fragments(5).back(), "");
}

// Fragments refer to their source: once it is freed they read as empty.
TEST_F(Search, FragmentsOfAReleasedSourceAreEmpty) {
  const int32_t src = S("alpha,beta");
  ASSERT_EQ(VM_StrSplit(src, S(",")), 2);
  // The pieces are ranges in src, not copies. With 2 characters left, the range of "alpha" is
  // clipped to "al" and that of "beta" begins past the end.
  VM_StrCutRight(src, src, 3);  // "al": the second fragment is gone, the first is clipped
  EXPECT_EQ(Fragments(2), (std::vector<std::string>{"al", ""}));
  VM_Free(src);
  EXPECT_EQ(Fragments(2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(VM_StrSplit_FragValL(0), 0);
}

// 65536 boundaries separate 65537 pieces. Each digit and its comma take two characters, so the
// last piece begins at offset 2 * 65536.
TEST_F(Search, SplitRecordsAtMost65536Boundaries) {
  std::string text;
  for (int i = 0; i < 70000; ++i) text += (i ? "," : "") + std::to_string(i % 10);
  const int32_t n = VM_StrSplit(S(text), S(","));
  ASSERT_EQ(n, 65537);
  const std::vector<std::string> f = Fragments(n);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(f[static_cast<size_t>(i)], std::to_string(i % 10)) << i;
  // The rest, delimiters included, is the last piece.
  EXPECT_EQ(f.back(), text.substr(2 * 65536));
}

// The scratch tables only grow: a small job after a big one keeps their size.
TEST_F(Search, ScratchTablesOnlyGrow) {
  std::string big(40000, ',');
  VM_StrSplit(S(big + "x"), S(","));
  VM_StrReplace(S(std::string(5000, 'a')), S("a"), S("b"), 1, 0, 0, VM_NewOVStr(0));
  // Records handles and sizes after the large jobs and before the small ones. The same handles are
  // measured again at the end, so a table that was shrunk or freed in between would show up.
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (int32_t b : ScratchBanks()) sizes.emplace_back(b, VM_BankSize(b));
  ASSERT_GE(sizes.size(), 3u);
  for (const auto& [bank, size] : sizes) EXPECT_GT(size, 1024) << bank;
  VM_StrSplit(S("a,b"), S(","));
  VM_StrReplace(S("ab"), S("a"), S("b"), 1, 0, 0, VM_NewOVStr(0));
  for (const auto& [bank, size] : sizes) EXPECT_EQ(VM_BankSize(bank), size) << bank;
}

}  // namespace
