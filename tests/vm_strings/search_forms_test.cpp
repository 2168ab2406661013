// The fast searches against the plain ones: every operation that searches
// must give the same result under both forms.
#include <cstdlib>
#include <random>

#include "cpu_level.h"
#include "tests/vm_strings/str_fixture.h"
#include "vm/memory/cpu.h"
#include "vm/strings/substring_search.h"

namespace {

using SearchForms = StrTest;

// The two forms: the fast one where the feature word has kWord.
enum class SearchForm { kFast, kPlain };

// Runs with one search form, putting the run's level back afterwards.
class FormScope {
 public:
  explicit FormScope(SearchForm form)
      : level_(ovm::Cpu(), form == SearchForm::kFast ? 0 : uint32_t{ov_cpu::kWord}) {}

 private:
  ov_test::CpuScope level_;
};

uint32_t BaseSeed() {
  const char* env = std::getenv("ORVANE_SEED");
  return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 0)) : 0x5EA4C415u;
}

// What every searching operation gives for one set of inputs.
struct Outcome {
  int32_t instring = 0;
  int32_t delimiter = 0;
  std::string replaced;
  std::string replacedFirst;
  std::vector<std::string> fragments;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "instring " << o.instring << ", delimiter " << o.delimiter << ", replaced '" << o.replaced
     << "', first '" << o.replacedFirst << "', fragments";
  for (const std::string& f : o.fragments) os << " '" << f << "'";
  return os;
}

struct Inputs {
  std::string text, needle, replacement, set;
  int32_t start = 1;
  int32_t position = 0;
  bool fold = false;
};

Outcome RunAll(SearchForm form, const Inputs& in) {
  const FormScope scope(form);
  Outcome o;
  const int32_t text = StrTest::S(in.text);
  const int32_t needle = StrTest::S(in.needle);
  const int32_t rep = StrTest::S(in.replacement);
  const int32_t set = StrTest::S(in.set);
  o.instring = VM_StrInstring(text, needle, in.start, in.fold);
  o.delimiter = VM_StrFindNextDelimiter(text, set, in.position);
  const int32_t d = VM_NewOVStr(0);
  VM_StrReplace(text, needle, rep, in.start, in.fold, 0, d);
  o.replaced = StrTest::Text(d);
  VM_StrReplace(text, needle, rep, in.start, in.fold, 1, d);
  o.replacedFirst = StrTest::Text(d);
  const int32_t count = VM_StrSplit(text, set);
  for (int32_t i = 0; i < count; ++i) {
    VM_StrSplit_FragStr(i, d);
    o.fragments.push_back(StrTest::Text(d));
  }
  VM_FreeALLBanks();
  return o;
}

std::string Random(std::mt19937& rng, size_t len, const std::string& alphabet) {
  std::string s(len, ' ');
  for (char& c : s) c = alphabet[rng() % alphabet.size()];
  return s;
}

// A needle that often occurs: a piece of the text, perhaps with its case or
// one byte changed, or random bytes of the same alphabet.
std::string Needle(std::mt19937& rng, const std::string& text, const std::string& alphabet) {
  const size_t len = 1 + rng() % (rng() % 4 == 0 ? 40 : 8);
  if (text.size() < len || rng() % 3 == 0) return Random(rng, len, alphabet);
  std::string n = text.substr(rng() % (text.size() - len + 1), len);
  if (rng() % 3 == 0) n[rng() % len] = alphabet[rng() % alphabet.size()];
  if (rng() % 3 == 0) {
    for (char& c : n) c = static_cast<char>(c ^ (rng() % 2 ? 0x20 : 0));
  }
  return n;
}

// Texts built from repeats of a short random word, so needles taken from them
// are periodic and matches overlap.
std::string Repetitive(std::mt19937& rng, const std::string& alphabet) {
  const size_t len = rng() % 300;
  if (rng() % 2) return Random(rng, len, alphabet);
  const std::string word = Random(rng, 1 + rng() % 5, alphabet);
  std::string s;
  while (s.size() < len) s += rng() % 8 ? word : Random(rng, 1, alphabet);
  return s.substr(0, len);
}

TEST_F(SearchForms, FastAndPlainSearchesAgreeOnRandomInputs) {
  const std::string alphabets[] = {"ab", "aA", "abB", "ab, ", "aAbB;\t c"};
  const uint32_t base = BaseSeed();
  for (uint32_t k = 0; k < 6000; ++k) {
    const uint32_t seed = base + k;
    std::mt19937 rng(seed);
    const std::string& alphabet = alphabets[rng() % std::size(alphabets)];
    Inputs in;
    in.text = Repetitive(rng, alphabet);
    in.needle = Needle(rng, in.text, alphabet);
    in.replacement = Random(rng, rng() % 4, "xy");
    in.set = Random(rng, rng() % 3, alphabet);
    const auto span = static_cast<int32_t>(in.text.size()) + 4;
    in.start = static_cast<int32_t>(rng() % static_cast<uint32_t>(span)) - 2;
    in.position = static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
    in.fold = rng() % 2;
    const Outcome fast = RunAll(SearchForm::kFast, in);
    const Outcome plain = RunAll(SearchForm::kPlain, in);
    ASSERT_EQ(fast, plain) << "seed " << seed << " (ORVANE_SEED=" << base << ", case " << k
                           << "): text '" << in.text << "', needle '" << in.needle << "', set '"
                           << in.set << "', start " << in.start << ", position " << in.position
                           << ", fold " << in.fold;
  }
}

// Texts whose needles match almost everywhere: the fast form's worst cases
// must still find the one real match, or none, where the plain scan does.
TEST_F(SearchForms, FastAndPlainSearchesAgreeOnNearMatches) {
  const struct {
    const char* unit;  // the text repeats this
    const char* odd;   // and the needle ends or begins with this
  } cases[] = {
      {"a", "b"},     {"a", "ab"},    {"ab", "aab"}, {"aab", "aba"},
      {"abc", "abd"}, {"aAb", "aab"}, {"ab", "ba"},
  };
  const uint32_t base = BaseSeed();
  for (const auto& c : cases) {
    for (int32_t len : {1, 7, 64, 301}) {
      for (bool needleFirst : {false, true}) {
        const uint32_t seed = base + static_cast<uint32_t>(len);
        std::mt19937 rng(seed);
        std::string unitRun;
        for (int32_t i = 0; i < len; ++i) unitRun += c.unit;
        // The needle: a long run of the unit with the odd piece at one end.
        Inputs in;
        in.needle = needleFirst ? c.odd + unitRun : unitRun + c.odd;
        in.text = unitRun + unitRun + unitRun + unitRun;
        // Plant the needle once, somewhere, in half the cases.
        if (rng() % 2) in.text.insert(rng() % in.text.size(), in.needle);
        in.replacement = "-";
        in.set = c.odd;
        in.start = 1 + static_cast<int32_t>(rng() % 4);
        in.fold = rng() % 2;
        const Outcome fast = RunAll(SearchForm::kFast, in);
        const Outcome plain = RunAll(SearchForm::kPlain, in);
        ASSERT_EQ(fast, plain) << "seed " << seed << ", unit '" << c.unit << "', needle '"
                               << in.needle << "', fold " << in.fold;
      }
    }
  }
}

// The fast form on its own against std::string::find, with needles long
// enough for the two-way factorization to matter.
TEST_F(SearchForms, FastInstringFindsWhatStdFindFinds) {
  const FormScope scope(SearchForm::kFast);
  const uint32_t base = BaseSeed();
  for (uint32_t k = 0; k < 4000; ++k) {
    const uint32_t seed = base ^ (k * 0x9E3779B9u);
    std::mt19937 rng(seed);
    const std::string alphabet = k % 2 ? "ab" : "abc";
    const std::string text = Repetitive(rng, alphabet);
    const std::string needle = Needle(rng, text, alphabet);
    const auto from = static_cast<size_t>(rng() % (text.size() + 1));
    const size_t at = text.find(needle, from);
    const int32_t expect =
        at == std::string::npos || text.empty() ? 0 : static_cast<int32_t>(at) + 1;
    ASSERT_EQ(VM_StrInstring(S(text), S(needle), static_cast<int32_t>(from) + 1, 0), expect)
        << "seed " << seed << ": '" << text << "' / '" << needle << "' from " << from;
    VM_FreeALLBanks();
  }
}

// The limits hold under both forms: 65536 replacements, 65536 boundaries.
TEST_F(SearchForms, BothFormsKeepTheMatchAndBoundaryLimits) {
  for (SearchForm form : {SearchForm::kFast, SearchForm::kPlain}) {
    SCOPED_TRACE(form == SearchForm::kFast ? "fast" : "plain");
    Inputs in;
    in.text = std::string(140000, 'a');
    for (size_t i = 1; i < in.text.size(); i += 2) in.text[i] = 'A';
    in.needle = "aa";
    in.replacement = "b";
    in.set = "A";
    in.fold = true;
    const Outcome o = RunAll(form, in);
    EXPECT_EQ(o.instring, 1);
    EXPECT_EQ(o.replaced, std::string(65536, 'b') + in.text.substr(2 * 65536));
    EXPECT_EQ(o.replacedFirst, "b" + in.text.substr(2));
    ASSERT_EQ(o.fragments.size(), 65537u);
    EXPECT_EQ(o.fragments.front(), "a");
    EXPECT_EQ(o.fragments.back(), in.text.substr(2 * 65536));
  }
}

}  // namespace
