// Checks ParseIntegerLine against the C library's own number readers wherever they agree on
// the syntax, plus invariants that hold for every line.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_parser.hpp"

namespace {

using console::ParsedInteger;
using Kind = ParsedInteger::Kind;

void Check(bool ok, const char* what, std::string_view line) {
  if (ok) return;
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

ParsedInteger FromValue(double rounded) {
  if (rounded < -32768 || rounded > 32767) return {Kind::Overflow, 0};
  return {Kind::Number, static_cast<int16_t>(rounded)};
}

bool OnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// The reference for a decimal line: strtod reads exactly our grammar when the text holds only
// digits, signs, points and exponent letters. Returns false where it cannot judge the value.
bool DecimalReference(std::string text, ParsedInteger& expected) {
  if (!OnlyOf(text, "0123456789+-.eEdD")) return false;
  for (char& c : text) {
    if (c == 'd' || c == 'D' || c == 'e') c = 'E';
  }
  // Digits left out count as 0, where strtod wants them: "-" is "-0", "1E" is "1E0".
  const size_t letter = std::min(text.find('E'), text.size());
  const std::string mantissa = text.substr(0, letter);
  if (mantissa == "+" || mantissa == "-" || mantissa == "." || mantissa == "+." || mantissa == "-.")
    text.insert(letter, "0");
  if (text.ends_with("E") || text.ends_with("E+") || text.ends_with("E-")) text += "0";
  errno = 0;
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) {
    expected = {Kind::Redo, 0};
    return true;
  }
  // With at most 15 significant digits a double tells halves from near-halves exactly.
  int significant = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++significant;
  }
  if (significant > 15) return false;
  expected = std::fabs(x) > 40000 ? ParsedInteger{Kind::Overflow, 0} : FromValue(std::nearbyint(x));
  return true;
}

bool RadixReference(std::string_view text, ParsedInteger& expected) {
  int base = 8;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) base = 16;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h' || text[0] == 'O' || text[0] == 'o')) {
    text.remove_prefix(1);
  }
  const std::string digits(text);
  if (digits.empty()) {  // a prefix without digits
    expected = {Kind::Number, 0};
    return true;
  }
  if (!OnlyOf(digits, base == 16 ? "0123456789abcdefABCDEF" : "01234567")) {
    expected = {Kind::Redo, 0};
    return true;
  }
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
  if (errno == ERANGE || v > 0xFFFF) {
    expected = {Kind::Overflow, 0};
  } else {
    expected = {Kind::Number, static_cast<int16_t>(static_cast<uint16_t>(v))};
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const ParsedInteger parsed = console::ParseIntegerLine(line);

  Check(parsed.kind == Kind::Number || parsed.value == 0, "refusal carries a value", line);
  Check(console::ParseIntegerLine("  " + std::string(line) + "\t ") == parsed,
        "blanks around change the answer", line);
  if (parsed.kind == Kind::Number) {
    Check(console::ParseIntegerLine(std::to_string(parsed.value)) == parsed,
          "value does not read back", line);
  }

  std::string_view text = line;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  ParsedInteger expected;
  bool judged = false;
  if (text.empty()) {
    expected = {Kind::Number, 0};
    judged = true;
  } else if (text.front() == '&') {
    judged = RadixReference(text.substr(1), expected);
  } else {
    judged = DecimalReference(std::string(text), expected);
  }
  if (judged) Check(parsed == expected, "differs from the reference", line);
  return 0;
}
