/*
 * Checks the parser that turns a typed line into a 16-bit integer, a request to redo the input, or
 * an overflow. A table fixes the answer for chosen lines, and a replay of the saved fuzz inputs
 * checks rules that must hold for whatever line they contain. Both compare whole ParsedInteger
 * results, with N, kRedo and kOverflow as the short forms for expected ones. The replay needs the
 * corpus directory named by VARN_FUZZ_CORPUS.
 */
#include "console/number_parser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace console {
namespace {

using Kind = ParsedInteger::Kind;

// The cast would wrap a value outside -32768 to 32767 without a word, so rows beyond that range
// must use kOverflow instead.
ParsedInteger N(int value) { return {Kind::Number, static_cast<int16_t>(value)}; }
// Redo and Overflow carry the value 0, which the corpus test also demands of each result that is
// not a number.
constexpr ParsedInteger kRedo{Kind::Redo, 0};
constexpr ParsedInteger kOverflow{Kind::Overflow, 0};

// Turns a result into words for the failure message.
std::string Describe(const ParsedInteger& p) {
  switch (p.kind) {
    case Kind::Number: return "Number " + std::to_string(p.value);
    case Kind::Redo: return "Redo";
    case Kind::Overflow: return "Overflow";
  }
  // Reached only if `kind` holds none of the enumerators. With no default in the switch, a
  // compiler can warn when a new Kind is not handled.
  return "?";
}

// Three rules decide most rows. The whole line must have the form of one number, or the answer is
// Redo, even when its digits are already too large: "40000" overflows but "40000x" is Redo.
// Rounding comes after the exponent, so "25e-1" is 2.5 and gives 2. The range is checked last, on
// the rounded value: "32767.5" rounds to 32768 and overflows, while "-32768.5" rounds to the even
// -32768 and fits.
TEST(ParseIntegerLine, DecisionTable) {
  const std::string longZeros(255, '0');
  // The length of a line says nothing about its size: 254 zeros and a 7 are still 7, so overflow
  // cannot be judged by counting digits.
  const std::string longSevens = std::string(254, '0') + "7";
  const std::string longNines(255, '9');
  // The digits alone are 10 to the power 250, far out of range, but the exponent brings them back
  // to 1. A parser that gave up on the digits before reading the exponent would fail here.
  const std::string longOneWithExponent = "1" + std::string(250, '0') + "e-250";
  struct Row {
    const char* name;
    std::string line;
    // Hex and octal rows are bit patterns, not magnitudes: "&HFFFF" sets all 16 bits and reads as
    // -1, while "&H10000" needs a 17th bit and overflows. Leading zeros do not count towards the
    // 16 bits.
    ParsedInteger expected;
  } rows[] = {
      // No digits at all is a zero, not a refusal.
      {"empty", "", N(0)},
      {"only blanks", "    ", N(0)},
      {"tab and blanks", " \t ", N(0)},
      // A part of the number form without its digits: they count as 0.
      {"sign alone", "+", N(0)},
      {"minus alone", "-", N(0)},
      {"point alone", ".", N(0)},
      {"sign and point", "-.", N(0)},
      {"sign, blanks around", "  -  ", N(0)},
      {"hex prefix alone", "&H", N(0)},
      {"octal prefix alone", "&o", N(0)},
      {"ampersand alone", "&", N(0)},
      {"exponent without digits", "1E", N(1)},
      {"exponent sign without digits", "1e+", N(1)},
      {"negative exponent without digits", "25D-", N(25)},
      {"fraction, exponent without digits", "2.5e", N(2)},
      {"sign then exponent", "-e5", N(0)},
      {"point then exponent", ".E", N(0)},
      // Plain integers, signs, blanks around.
      {"plain", "3", N(3)},
      {"blanks around", "  15  ", N(15)},
      {"plus sign", "+7", N(7)},
      {"negative", "-5", N(-5)},
      {"minus zero", "-0", N(0)},
      {"leading zeros", "0007", N(7)},
      {"largest", "32767", N(32767)},
      {"smallest", "-32768", N(-32768)},
      {"one past largest", "32768", kOverflow},
      {"one past smallest", "-32769", kOverflow},
      {"forty thousand", "40000", kOverflow},
      {"six digits", "100000", kOverflow},
      // Fractions round to nearest, halves to even.
      {"3.4 down", "3.4", N(3)},
      {"3.5 up to even", "3.5", N(4)},
      {"2.5 down to even", "2.5", N(2)},
      {"14.5 down to even", "14.5", N(14)},
      {"15.5 up to even", "15.5", N(16)},
      {"just above half", "2.5000000000000000000001", N(3)},
      {"half with trailing zeros", "2.50000", N(2)},
      {"negative half to even", "-2.5", N(-2)},
      {"negative half away", "-3.5", N(-4)},
      {"half of zero", "0.5", N(0)},
      {"no integer digits", ".5", N(0)},
      {"no fraction digits", "5.", N(5)},
      {"point zero", "0.0", N(0)},
      {"tiny", ".0001", N(0)},
      {"rounds over the top", "32767.5", kOverflow},
      {"stays under the top", "32767.4999", N(32767)},
      {"bottom half to even", "-32768.5", N(-32768)},
      {"rounds under the bottom", "-32768.6", kOverflow},
      // Exponents with E or D.
      {"exponent", "1e3", N(1000)},
      {"upper E plus", "1E+3", N(1000)},
      {"D exponent rounds", "15D-1", N(2)},
      {"fraction times ten", "1.5e1", N(15)},
      {"negative exponent half", "25e-1", N(2)},
      {"exponent in range", "3e4", N(30000)},
      {"exponent past range", "4e4", kOverflow},
      {"huge exponent", "1e99999", kOverflow},
      {"huge exponent digits", "1e99999999999999999999999", kOverflow},
      {"huge negative exponent", "1e-99999999999999999999", N(0)},
      {"zero with huge exponent", "0e99999", N(0)},
      {"shifted fraction", "123456e-5", N(1)},
      {"negative with exponent", "-.5e1", N(-5)},
      {"many digits scaled down", longOneWithExponent, N(1)},
      // &H hex, &O and & octal: 16-bit patterns.
      {"hex", "&H10", N(16)},
      {"hex lower case", "&hff", N(255)},
      {"hex all ones", "&HFFFF", N(-1)},
      {"hex sign bit", "&H8000", N(-32768)},
      {"hex largest", "&H7FFF", N(32767)},
      {"hex overflow", "&H10000", kOverflow},
      {"hex leading zeros", "&H00000000000000000001", N(1)},
      {"hex padded", "  &H1F  ", N(31)},
      {"octal", "&O17", N(15)},
      {"bare ampersand octal", "&17", N(15)},
      {"octal all ones", "&o177777", N(-1)},
      {"octal overflow", "&200000", kOverflow},
      {"hex overflow then junk", "&H10000G", kRedo},
      {"octal digit 8", "&8", kRedo},
      {"hex digit G", "&HG", kRedo},
      {"signed hex", "-&H1", kRedo},
      {"blank inside prefix", "& H1", kRedo},
      {"hex fraction", "&H1.5", kRedo},
      // Not one number.
      {"letters", "abc", kRedo},
      {"two numbers", "3 4", kRedo},
      {"comma list", "3,4", kRedo},
      {"junk after", "3x", kRedo},
      {"type suffix", "3%", kRedo},
      {"overflow then junk", "40000x", kRedo},
      {"exponent without mantissa", "e5", kRedo},
      {"exponent letter alone", "E", kRedo},
      {"blank before the exponent's digits", "1e 5", kRedo},
      {"prefix then a blank and digits", "&H 1", kRedo},
      {"two points without digits", "..", kRedo},
      {"two signs", "--3", kRedo},
      {"mixed signs", "+-3", kRedo},
      {"two points", "1.2.3", kRedo},
      {"blank before exponent", "1 e3", kRedo},
      {"blank after sign", "- 3", kRedo},
      {"fractional exponent", "1e1.5", kRedo},
      // The longest line the editor takes.
      {"255 zeros", longZeros, N(0)},
      {"255 digits, small value", longSevens, N(7)},
      {"255 nines", longNines, kOverflow},
  };
  for (const Row& row : rows) {
    // Each row is parsed independently and checked with EXPECT, so one wrong row does not hide the
    // others.
    const ParsedInteger got = ParseIntegerLine(row.line);
    EXPECT_EQ(got, row.expected) << row.name << ": \"" << row.line << "\" gave " << Describe(got)
                                 << ", expected " << Describe(row.expected);
  }
}

// Every saved fuzz input runs here too, so the corpus is checked under gcc and the sanitizers.
TEST(ParseIntegerLine, ReplaysFuzzCorpus) {
  const std::filesystem::path dir = std::filesystem::path(VARN_FUZZ_CORPUS) / "number_parser";
  // The test must stop here if the directory is absent, because directory_iterator would throw on
  // it.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  // Records that at least one file was replayed; with an empty directory the loop would check
  // nothing and still pass.
  bool any = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    any = true;
    // Binary mode keeps line ends and other control bytes exactly as they were saved.
    std::ifstream in(entry.path(), std::ios::binary);
    // The whole file is one input, so line ends inside it are part of the line handed to the
    // parser.
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ParsedInteger parsed = ParseIntegerLine(line);
    const std::string name = entry.path().filename().string();
    // Blanks around the number never change the answer.
    EXPECT_EQ(ParseIntegerLine("  " + line + " "), parsed) << name;
    // A number reads back from its own decimal text.
    if (parsed.kind == Kind::Number) {
      // The text of the result is a plain integer, so neither rounding nor a prefix plays a part
      // the second time: "&H8000" gives -32768, and "-32768" must give the same.
      EXPECT_EQ(ParseIntegerLine(std::to_string(parsed.value)), parsed) << name;
    } else {
      EXPECT_EQ(parsed.value, 0) << name;
    }
  }
  EXPECT_TRUE(any) << "no corpus files in " << dir;
}

}  // namespace
}  // namespace console
