#include "console/number_parser.hpp"

#include <cstddef>
#include <string>

namespace console {
namespace {

using Kind = ParsedInteger::Kind;

// Far beyond any exponent that can still matter for a 16-bit result, and far from int limits
// however many digits a line holds.
constexpr int kExponentCap = 100000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int DigitValue(char c) {
  c = Upper(c);
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

ParsedInteger Number(long value) { return {Kind::Number, static_cast<int16_t>(value)}; }
ParsedInteger Redo() { return {Kind::Redo, 0}; }
ParsedInteger Overflow() { return {Kind::Overflow, 0}; }

// &H / &O / & forms: an unsigned 16-bit pattern, read as two's complement.
ParsedInteger ParseRadix(std::string_view text) {
  int radix = 8;
  if (!text.empty() && Upper(text.front()) == 'H') {
    radix = 16;
    text.remove_prefix(1);
  } else if (!text.empty() && Upper(text.front()) == 'O') {
    text.remove_prefix(1);
  }
  if (text.empty()) return Number(0);  // a prefix without digits
  bool tooBig = false;
  long value = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= radix) return Redo();
    if (!tooBig) {
      value = value * radix + digit;
      tooBig = value > 0xFFFF;
    }
  }
  if (tooBig) return Overflow();
  return Number(value > 0x7FFF ? value - 0x10000 : value);
}

// Decimal: [+|-] [digits] [. [digits]] [E|D [+|-] [digits]], at least a sign, a digit or the
// point before any exponent. Missing digits count as 0: "-" and "." are 0, "1E" is 1.
ParsedInteger ParseDecimal(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool sign = i > 0;
  bool point = false;

  // The significant digits (no leading zeros) and the power of ten of the last one.
  std::string digits;
  int scale = 0;
  int mantissaDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  if (i < text.size() && text[i] == '.') {
    point = true;
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) {
      --scale;
      if (!digits.empty() || text[i] != '0') digits += text[i];
    }
  }
  if (mantissaDigits == 0 && !sign && !point) return Redo();  // no number form at all

  if (i < text.size() && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    int exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
    scale += negativeExponent ? -exponent : exponent;
  }
  if (i != text.size()) return Redo();
  if (digits.empty()) return Number(0);

  // value = digits * 10^scale; split it at the decimal point.
  const int integerDigits = static_cast<int>(digits.size()) + scale;
  if (integerDigits > 5) return Overflow();  // at least 100000
  long magnitude = 0;
  for (int k = 0; k < integerDigits; ++k) {
    const size_t at = static_cast<size_t>(k);
    magnitude = magnitude * 10 + (at < digits.size() ? digits[at] - '0' : 0);
  }
  // The fraction, if any, starts at digit integerDigits (negative: leading zeros first).
  if (integerDigits >= 0 && static_cast<size_t>(integerDigits) < digits.size()) {
    const std::string_view fraction =
        std::string_view(digits).substr(static_cast<size_t>(integerDigits));
    const char first = fraction.front();
    const bool exactHalf =
        first == '5' && fraction.find_first_not_of('0', 1) == std::string_view::npos;
    if (first > '5' || (first == '5' && !exactHalf) || (exactHalf && magnitude % 2 == 1))
      ++magnitude;
  }
  const long value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) return Overflow();
  return Number(value);
}

}  // namespace

ParsedInteger ParseIntegerLine(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  if (text.empty()) return Number(0);
  if (text.front() == '&') return ParseRadix(text.substr(1));
  return ParseDecimal(text);
}

}  // namespace console
