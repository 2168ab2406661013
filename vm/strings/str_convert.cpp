// Conversions between strings and numbers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"

namespace ovm {
namespace {

bool IsSpace(uint8_t c) { return IsBlank(c) || (c >= '\n' && c <= '\r'); }

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int HexDigit(uint8_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A text to read: what is left after the leading blanks (all of it when it
// is blank throughout), with a "%" or "$" prefix recognised.
struct NumberText {
  const uint8_t* p;
  const uint8_t* end;
  int base = 10;  // 2 after "%", 16 after "$"

  NumberText(const uint8_t* text, int32_t len) : p(text), end(text + std::max(len, 0)) {
    const uint8_t* q = p;
    while (q < end && IsBlank(*q)) ++q;
    if (q == end) return;
    p = q;
    if (*p == '%' || *p == '$') {
      base = (*p == '%') ? 2 : 16;
      ++p;
    }
  }

  // Digits of base 2 or 16 until the first other character; low 32 bits kept.
  uint32_t ReadPrefixed() {
    const int bits = (base == 2) ? 1 : 4;
    uint32_t value = 0;
    for (; p < end; ++p) {
      const int d = (base == 2) ? ((*p == '0' || *p == '1') ? *p - '0' : -1) : HexDigit(*p);
      if (d < 0) break;
      value = (value << bits) | static_cast<uint32_t>(d);
    }
    return value;
  }

  // White space, then an optional sign; true for "-".
  bool ReadSign() {
    while (p < end && IsSpace(*p)) ++p;
    if (p < end && (*p == '+' || *p == '-')) return *p++ == '-';
    return false;
  }
};

}  // namespace

int32_t TextToInt(const uint8_t* text, int32_t len) {
  NumberText t(text, len);
  if (t.base != 10) return static_cast<int32_t>(t.ReadPrefixed());
  const bool negative = t.ReadSign();
  // value * 10 + digit in wrapping 32-bit arithmetic.
  uint32_t value = 0;
  for (; t.p < t.end && IsDigit(*t.p); ++t.p) value = value * 10u + (*t.p - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

float TextToFloat(const uint8_t* text, int32_t len) {
  NumberText t(text, len);
  if (t.base != 10) return static_cast<float>(static_cast<int32_t>(t.ReadPrefixed()));
  const bool negative = t.ReadSign();
  // The longest prefix of the form digits [. digits] [(e|E) [sign] digits];
  // `magnitude` follows the power of ten of its first non-zero digit.
  const uint8_t* start = t.p;
  const uint8_t* q = start;
  int digits = 0;
  int64_t magnitude = 0;
  bool nonZero = false;
  for (; q < t.end && IsDigit(*q); ++q, ++digits) {
    nonZero |= *q != '0';
    if (nonZero) ++magnitude;
  }
  if (q < t.end && *q == '.') {
    for (++q; q < t.end && IsDigit(*q); ++q, ++digits) {
      nonZero |= *q != '0';
      if (!nonZero) --magnitude;
    }
  }
  if (digits == 0) return 0.0f;
  if (q < t.end && (*q == 'e' || *q == 'E')) {
    const uint8_t* e = q + 1;
    bool minus = false;
    if (e < t.end && (*e == '+' || *e == '-')) minus = *e++ == '-';
    if (e < t.end && IsDigit(*e)) {
      int64_t exponent = 0;
      for (; e < t.end && IsDigit(*e); ++e)
        exponent = std::min<int64_t>(exponent * 10 + (*e - '0'), 1 << 30);
      magnitude += minus ? -exponent : exponent;
      q = e;
    }
  }
  const char* first = reinterpret_cast<const char*>(start);
  const char* last = reinterpret_cast<const char*>(q);
  float value = 0.0f;
  if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
    // Beyond the float range: rounds to infinity or to 0 by the magnitude.
    value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  return negative ? -value : value;
}

namespace {

// Decimal text of value; returns its length (at most 11).
int32_t IntText(int32_t value, char* out) {
  return static_cast<int32_t>(std::to_chars(out, out + 16, value).ptr - out);
}

// Drops trailing "0" digits after the decimal point of text[0..len); the point stays.
int32_t DropTrailingZeros(const char* text, int32_t len) {
  if (!std::memchr(text, '.', static_cast<size_t>(len))) return len;
  while (len > 0 && text[len - 1] == '0') --len;
  return len;
}

// Text of a float with 7 significant digits: fixed notation for decimal
// exponents -1 to 6, otherwise d.dddddde+XXX; trailing zeros after the point
// dropped, and "0" after a point that ends the text.
int32_t FloatText(float value, char* out) {
  const double d = static_cast<double>(value);
  if (std::isnan(d)) return static_cast<int32_t>(std::strlen(std::strcpy(out, "nan")));
  if (std::isinf(d))
    return static_cast<int32_t>(std::strlen(std::strcpy(out, d < 0 ? "-inf" : "inf")));
  char sci[32];
  char* sciEnd = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, 6).ptr;
  const char* ePos = std::find(sci, sciEnd, 'e');
  int exponent = 0;
  std::from_chars(ePos[1] == '+' ? ePos + 2 : ePos + 1, sciEnd, exponent);
  if (exponent < -1 || exponent > 6) {
    int32_t len = DropTrailingZeros(sci, static_cast<int32_t>(ePos - sci));
    std::memcpy(out, sci, static_cast<size_t>(len));
    out[len++] = 'e';
    out[len++] = exponent < 0 ? '-' : '+';
    const int mag = std::abs(exponent);
    out[len++] = static_cast<char>('0' + mag / 100);
    out[len++] = static_cast<char>('0' + mag / 10 % 10);
    out[len++] = static_cast<char>('0' + mag % 10);
    return len;
  }
  const char* end = std::to_chars(out, out + 48, d, std::chars_format::fixed, 6 - exponent).ptr;
  int32_t len = DropTrailingZeros(out, static_cast<int32_t>(end - out));
  if (out[len - 1] == '.') out[len++] = '0';
  return len;
}

}  // namespace
}  // namespace ovm

using namespace ovm;

extern "C" {

int32_t VM_StrValL(int32_t string) {
  const StrView v = ViewStr(string);
  return v.IsStr() ? TextToInt(v.chars, v.len) : 0;
}

float VM_StrValF(int32_t string) {
  const StrView v = ViewStr(string);
  return v.IsStr() ? TextToFloat(v.chars, v.len) : 0.0f;
}

int32_t VM_StrStringL(int32_t string, int32_t value) {
  char text[16];
  return StrWriteText(string, text, IntText(value, text), 32);
}

int32_t VM_StrStringF(int32_t string, float value) {
  char text[64];
  return StrWriteText(string, text, FloatText(value, text), 64);
}

int32_t VM_StrDigitsL(int32_t string, int32_t value, int32_t digits) {
  if (digits < 1) return StrWriteText(string, "", 0, 0);
  digits = std::min(digits, 128);
  // The value's text goes through the number-text scratch string.
  char text[16];
  int32_t len = 0;
  const int32_t scratch = NumberTextStr(1024);
  if (scratch && VM_StrStringL(scratch, value) > 0) {
    const StrView v = ViewStr(scratch);
    len = std::min<int32_t>(v.len, sizeof text);
    std::memcpy(text, v.chars, static_cast<size_t>(len));
  } else {
    len = IntText(value, text);
  }
  // Right-aligned in a field of "0"; a longer text keeps its last digits characters.
  char field[128];
  std::memset(field, '0', sizeof field);
  const int32_t keep = std::min(len, digits);
  std::memcpy(field + digits - keep, text + len - keep, static_cast<size_t>(keep));
  return StrWriteText(string, field, digits, digits);
}

int32_t VM_StrBinL(int32_t string, int32_t value) {
  char text[33];
  text[0] = '%';
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 32; ++i) text[1 + i] = static_cast<char>('0' + ((bits >> (31 - i)) & 1u));
  return StrWriteText(string, text, 33, 40);
}

int32_t VM_StrHexL(int32_t string, int32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[9];
  text[0] = '$';
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 8; ++i) text[1 + i] = kHex[(bits >> (28 - 4 * i)) & 15u];
  return StrWriteText(string, text, 9, 16);
}

int32_t VM_StrCHR(int32_t code, int32_t string) {
  const char c = static_cast<char>(code & 0xFF);
  return StrWriteText(string, &c, c != 0 ? 1 : 0, 16);
}

int32_t VM_StrAsc(int32_t string, int32_t position) {
  const StrView v = ViewStr(string);
  if (!v.IsStr()) return -1;
  position = std::max(position, 1);
  return position <= v.len ? v.chars[position - 1] : -1;
}

}  // extern "C"
