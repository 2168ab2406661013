// Conversions between strings and numbers.
#include <bitset>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "tests/vm_strings/str_fixture.h"

namespace {

using Convert = StrTest;

// Checks conversions between strings and numbers in both directions. Readers are held against
// tables of edge cases and strtof; writers against tables, std::to_string, std::bitset and
// printf-style formatting. The writers replace the text of a destination string that the loops
// reuse, and return the new length, so most tests check both the return value and the text.
// Integer, binary and hex texts are also read back to prove the round trip.
TEST_F(Convert, IntegerReaderHandlesPrefixesSignsBlanksAndWrapping) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"  $ff", 255},
      {"%1012", 5},
      {"12abc", 12},
      {"-7", -7},
      {"", 0},
      {" \t ", 0},
      {"+42", 42},
      {"\t \n\r-3", -3},
      {"%", 0},
      {"$", 0},
      {"$1g", 1},
      {"-", 0},
      {"$fFaA", 0xFFAA},
      {"$123456789", 0x23456789},
      {"$FFFFFFFF", -1},
      {"4294967297", 1},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"% 1", 0},
      {" 5 6", 5},
      {"x1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Digits beyond 32 bits wrap: "$123456789" keeps 0x23456789 and "4294967297" (2^32 + 1) gives
    // 1. Blanks are skipped before the prefix but not after it, so "% 1" is 0.
    EXPECT_EQ(VM_StrValL(S(c.text)), c.value);
  }
  EXPECT_EQ(VM_StrValL(0), 0);
  // The bank holds four '7' characters but is no string, so the result is 0 and not 7777.
  EXPECT_EQ(VM_StrValL(DataBank(4, '7')), 0);
  EXPECT_EQ(VM_StrValL(HostStr(3, "  -19x")), -19);
}

TEST_F(Convert, FloatReaderReadsFractionsExponentsAndPrefixes) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"1.5e2", 150.0f},
      {"$10", 16.0f},
      {"%101", 5.0f},
      {"-.5", -0.5f},
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"2.5x", 2.5f},
      {"  +3.", 3.0f},
      {".", 0.0f},
      {"", 0.0f},
      {"7E-1", 0.7f},
      {"$FFFFFFFF", -1.0f},
      {"1e-50", 0.0f},
      {"0.000e99999", 0.0f},
      {"1e40", std::numeric_limits<float>::infinity()},
      {"-1e40", -std::numeric_limits<float>::infinity()},
      {"inf", 0.0f},
      {"nan", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Prefixed numbers are read as signed 32-bit integers first, which is why "$FFFFFFFF" gives
    // -1. An exponent without digits is ignored, and the words inf and nan are not numbers here.
    EXPECT_EQ(VM_StrValF(S(c.text)), c.value);
  }
  EXPECT_EQ(VM_StrValF(0), 0.0f);
}

// Random decimal texts read to the nearest float, as the C library reads them.
TEST_F(Convert, FloatReaderRoundsLikeStrtof) {
  const uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  const int32_t s = VM_NewOVStr(64);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (rng() % 2) text += '-';
    // Up to 12 digits before the point, 11 after it and exponents up to 44 reach past the float
    // range both ways, so overflow and underflow are compared with strtof as well.
    for (int d = 1 + int(rng() % 12); d > 0; --d) text += static_cast<char>('0' + rng() % 10);
    if (rng() % 2) {
      text += '.';
      for (int d = int(rng() % 12); d > 0; --d) text += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 2) {
      text += (rng() % 2) ? 'e' : 'E';
      text += (rng() % 2) ? '-' : '+';
      text += std::to_string(rng() % 45);
    }
    VM_PeekMemToStr(s, text.data(), static_cast<int32_t>(text.size()));
    const float expect = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(VM_StrValF(s), expect) << text << " (seed " << seed << ", case " << i << ")";
  }
}

TEST_F(Convert, IntegerTextReadsBackAndMatchesDecimalNotation) {
  const uint32_t seed = 77;
  std::mt19937 rng(seed);
  const int32_t s = VM_NewOVStr(0);
  const int32_t fixed[] = {0, -1, INT32_MIN, INT32_MAX};
  for (int i = 0; i < 5000; ++i) {
    // The first four rounds use the fixed edge values, the rest random 32-bit patterns.
    const int32_t v = i < 4 ? fixed[i] : static_cast<int32_t>(rng());
    const std::string expect = std::to_string(v);
    ASSERT_EQ(VM_StrStringL(s, v), static_cast<int32_t>(expect.size())) << "seed " << seed;
    ASSERT_EQ(Text(s), expect) << "seed " << seed;
    ASSERT_EQ(VM_StrValL(s), v) << "seed " << seed;
  }
}

TEST_F(Convert, FloatTextHasSevenSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {100.0f, "100.0"},
      {3.25f, "3.25"},
      {0.0f, "0.0"},
      {0.05f, "5.e-002"},
      {12345678.0f, "1.234568e+007"},
      {1048576.0f, "1048576"},
      {2.0f, "2.0"},
      {-0.5f, "-0.5"},
      {0.5f, "0.5"},
      {1e-5f, "1.e-005"},
      {123456.7f, "123456.7"},
      {9999999.0f, "9999999"},
      {1e8f, "1.e+008"},
      {1.5e-10f, "1.5e-010"},
      {0.125f, "0.125"},
      {1e30f, "1.e+030"},
      {-1234.5f, "-1234.5"},
      {3.4028235e38f, "3.402823e+038"},
      {1.4e-45f, "1.401298e-045"},
  };
  const int32_t s = VM_NewOVStr(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Fixed notation covers decimal exponents -1 to 6. Outside that range the point stays even
    // without decimals and the exponent has three digits, so 0.05 becomes "5.e-002".
    EXPECT_EQ(VM_StrStringF(s, c.value), static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_EQ(Text(s), c.text);
  }
}

// The float text built independently from the C library's %e and %f.
std::string FloatOracle(float value) {
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.6e", static_cast<double>(value));
  const char* e = std::strchr(sci, 'e');
  // The exponent is taken after rounding to seven digits, so a value that rounds up to the next
  // power of ten is classified by the higher exponent.
  const int exponent = std::atoi(e + 1);
  std::string text;
  if (exponent < -1 || exponent > 6) {
    // The mantissa includes the point, which stops the zero stripping: "1.000000" becomes "1.".
    std::string mantissa(static_cast<const char*>(sci), e);
    while (mantissa.back() == '0') mantissa.pop_back();
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + tail;
  }
  char fixed[64];
  // 6 - exponent decimals keep seven significant digits: 123456.7 has exponent 5 and gets one
  // decimal, while exponent 6 gets none and prints no point.
  std::snprintf(fixed, sizeof fixed, "%.*f", 6 - exponent, static_cast<double>(value));
  text = fixed;
  // Without this check the zeros of a whole number would be stripped, turning 1000000 into 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    // 100 is printed as "100.0000", stripped to "100." and completed to "100.0".
    if (text.back() == '.') text += '0';
  }
  return text;
}

TEST_F(Convert, FloatTextMatchesThePrintfRoundingOnRandomValues) {
  const uint32_t seed = 4242;
  std::mt19937 rng(seed);
  const int32_t s = VM_NewOVStr(0);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns (finite only) and values near each decimal exponent.
    float v;
    if (i % 2) {
      const auto bits = static_cast<uint32_t>(rng());
      std::memcpy(&v, &bits, 4);
      if (!std::isfinite(v)) continue;
    } else {
      // Scales an integer below 20,000,000 by 10^-12 to 10^7, so both notations and their
      // boundaries come up often, which random bit patterns seldom achieve.
      v = static_cast<float>(static_cast<double>(rng() % 20000000) *
                             std::pow(10.0, static_cast<int>(rng() % 20) - 12));
    }
    VM_StrStringF(s, v);
    ASSERT_EQ(Text(s), FloatOracle(v)) << v << " (seed " << seed << ", case " << i << ")";
  }
}

TEST_F(Convert, DigitsPlaceTheTextRightAlignedInAZeroField) {
  const struct {
    int32_t value, digits;
    std::string text;
  } cases[] = {
      {-5, 4, "00-5"},
      {4096, 3, "096"},
      {7, 0, ""},
      {7, -1, ""},
      {123, 5, "00123"},
      {123, 3, "123"},
      {-123, 2, "23"},
      {0, 1, "0"},
      {1, 200, std::string(127, '0') + "1"},
      {INT32_MIN, 12, "0-2147483648"},
  };
  const int32_t s = VM_NewOVStr(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.digits);
    // The field keeps the rightmost characters, sign included: -5 in 4 gives "00-5", while -123 in
    // 2 loses its sign and gives "23". A request for 200 digits yields 128 characters.
    EXPECT_EQ(VM_StrDigitsL(s, c.value, c.digits), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(Text(s), c.text);
  }
}

TEST_F(Convert, BinaryAndHexTextsHaveFixedWidths) {
  const uint32_t seed = 9;
  std::mt19937 rng(seed);
  const int32_t s = VM_NewOVStr(0);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t v = i == 0 ? 0xFFFFFFFFu : i == 1 ? 5u : static_cast<uint32_t>(rng());
    // One prefix character plus 32 binary digits; the hex text below is likewise one plus eight.
    ASSERT_EQ(VM_StrBinL(s, static_cast<int32_t>(v)), 33);
    ASSERT_EQ(Text(s), "%" + std::bitset<32>(v).to_string()) << "seed " << seed;
    // The % prefix makes the reader parse the text as binary, and a set top bit comes back as a
    // negative number.
    ASSERT_EQ(VM_StrValL(s), static_cast<int32_t>(v));
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%08" PRIX32, v);
    ASSERT_EQ(VM_StrHexL(s, static_cast<int32_t>(v)), 9);
    ASSERT_EQ(Text(s), hex) << "seed " << seed;
    ASSERT_EQ(VM_StrValL(s), static_cast<int32_t>(v));
  }
}

TEST_F(Convert, CharacterCodesAndAscii) {
  const int32_t s = VM_NewOVStr(0);
  const struct {
    int32_t code;
    std::string text;
  } chr[] = {{65, "A"}, {256 + 66, "B"}, {0, ""}, {256, ""}, {200, "\xC8"}, {-1, "\xFF"}};
  for (const auto& c : chr) {
    SCOPED_TRACE(c.code);
    // The low byte of the code counts: 322 gives 66, "B", and 256 gives 0, which leaves the string
    // empty.
    EXPECT_EQ(VM_StrCHR(c.code, s), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(Text(s), c.text);
  }
  const int32_t ab = S("A\xC8");
  const struct {
    int32_t string, position, code;
  } asc[] = {{ab, 0, 65},
             {ab, -9, 65},
             {ab, 1, 65},
             {ab, 2, 200},
             {ab, 3, -1},
             {S(""), 1, -1},
             {DataBank(4, 'x'), 1, -1},
             {0, 1, -1},
             {HostStr(3, "q"), 1, 'q'}};
  for (const auto& c : asc) {
    SCOPED_TRACE(c.position);
    // Positions count from 1, and smaller ones read the first character. Bytes come back unsigned,
    // so \xC8 is 200, which leaves -1 free to mean that there is no character.
    EXPECT_EQ(VM_StrAsc(c.string, c.position), c.code);
  }
}

// Each writer first makes sure of its minimum capacity.
TEST_F(Convert, WritersGrowTheirStringToAMinimumCapacity) {
  const struct {
    const char* name;
    int32_t (*write)(int32_t);
    int32_t capacity;
  } writers[] = {
      {"StringL", [](int32_t s) { return VM_StrStringL(s, 1); }, 32},
      {"StringF", [](int32_t s) { return VM_StrStringF(s, 1.0f); }, 64},
      {"BinL", [](int32_t s) { return VM_StrBinL(s, 1); }, 40},
      {"HexL", [](int32_t s) { return VM_StrHexL(s, 1); }, 16},
      {"CHR", [](int32_t s) { return VM_StrCHR(0, s); }, 16},
      {"DigitsL", [](int32_t s) { return VM_StrDigitsL(s, 1, 50); }, 50},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const int32_t small = VM_NewOVStr(0);
    w.write(small);
    // The capacity grows even if no text results, as with CHR and code 0. For DigitsL the minimum
    // is the requested digit count, here 50.
    EXPECT_EQ(VM_StrBufferSize(small), w.capacity);
    const int32_t large = VM_NewOVStr(500);
    w.write(large);
    // A string that already has more room than the minimum is not shrunk.
    EXPECT_EQ(VM_StrBufferSize(large), 500);
    // Not a string: left alone, nothing written.
    const int32_t data = DataBank(8, 'z');
    EXPECT_EQ(w.write(data), 0);
    EXPECT_EQ(Bytes(data), std::string(8, 'z'));
    EXPECT_EQ(w.write(0), 0);
  }
}

}  // namespace
