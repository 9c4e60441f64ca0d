// Names in messages: what each class of byte becomes, that nothing a terminal acts on gets
// through, and that a shell reads every quoted name back as the bytes it was.
#include "console/quote.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/testing/temporary_directory.hpp"

namespace {

using console::QuoteName;

TEST(QuoteName, EachClassOfByte) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"", "''"},
      {"VARN_FAL.CFG", "'VARN_FAL.CFG'"},
      {"a b/c:d", "'a b/c:d'"},  // blanks, slashes and colons are plain
      {"it's", "'it'\\''s'"},
      {"'", "''\\'''"},
      {"$HOME `x` \"y\" \\z", "'$HOME `x` \"y\" \\z'"},  // nothing expands inside '...'
      {"x\n", "'x'$'\\n'"},
      {"\ttab", "''$'\\t''tab'"},
      {"\a\b\v\f\r", "''$'\\a\\b\\v\\f\\r'"},
      {std::string("a\0b", 3), "'a'$'\\000''b'"},
      {"\x01\x1f", "''$'\\001\\037'"},
      {"x\x1b]0;PWNED\a\x1b[2J", "'x'$'\\033'']0;PWNED'$'\\a\\033''[2J'"},
      {"\x7f", "''$'\\177'"},  // DEL
      {"\x9b"
       "31m",
       "''$'\\233''31m'"},  // a raw C1 CSI
      {"\xc2\x9b"
       "31m",
       "''$'\\302\\233''31m'"},         // the same CSI in UTF-8
      {"\xc2\x85", "''$'\\302\\205'"},  // NEL in UTF-8
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "'Gr\xc3\xb6\xc3\x9f"
       "e'"},  // printable UTF-8 stays
      {"\xe2\x94\x80\xf0\x9f\x98\x80", "'\xe2\x94\x80\xf0\x9f\x98\x80'"},
      {"\xe2\x80\xa8", "''$'\\342\\200\\250'"},           // line separator
      {"a\xe2\x80\xaex", "'a'$'\\342\\200\\256''x'"},     // right-to-left override
      {"\xc3", "''$'\\303'"},                             // cut off
      {"\xc3x", "''$'\\303''x'"},                         // no continuation
      {"\x80", "''$'\\200'"},                             // a stray continuation
      {"\xc0\xaf", "''$'\\300\\257'"},                    // overlong '/'
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},           // a surrogate
      {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},  // past U+10FFFF
      {"\xff\xfe", "''$'\\377\\376'"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteName(c.name), c.expected) << "name: " << c.expected;
}

// No byte a terminal acts on, and no line end, whatever the name.
TEST(QuoteName, NothingATerminalActsOnGetsThrough) {
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) names.push_back(std::string("a") + static_cast<char>(b) + "z");
  for (int b = 0x80; b < 0xC0; ++b) names.push_back(std::string("\xc2") + static_cast<char>(b));
  for (const std::string& name : names) {
    const std::string quoted = QuoteName(name);
    for (size_t i = 0; i < quoted.size(); ++i) {
      const auto byte = static_cast<unsigned char>(quoted[i]);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << quoted;
      // A C1 control as UTF-8 is C2 80..9F; as a raw byte it is no valid UTF-8 at all.
      if (byte == 0xC2 && i + 1 < quoted.size()) {
        ASSERT_GE(static_cast<unsigned char>(quoted[i + 1]), 0xA0) << quoted;
      }
    }
  }
}

// Every byte but NUL (which no argument or variable holds), alone and between plain text,
// and each case above: bash reads the quoted form back as the very bytes.
TEST(QuoteName, AShellReadsItBackAsTheName) {
  std::vector<std::string> names = {"",
                                    "it's",
                                    "''",
                                    "x\x1b]0;T\a",
                                    "\xc2\x9b",
                                    "\xe2\x80",
                                    "Gr\xc3\xb6\xc3\x9f"
                                    "e",
                                    "a\xe2\x80\xaex"};
  for (int b = 1; b < 256; ++b) {
    names.push_back(std::string(1, static_cast<char>(b)));
    names.push_back(std::string("a") + static_cast<char>(b) + "'" + static_cast<char>(b) + "z");
  }
  const console::testing::TemporaryDirectory dir("quote_test");
  const std::string script = (dir.path() / "names.sh").string();
  {
    std::ofstream out(script, std::ios::binary);
    for (const std::string& name : names) out << "printf '%s\\0' " << QuoteName(name) << "\n";
  }
  FILE* bash = ::popen(("LC_ALL=C bash " + script).c_str(), "r");
  ASSERT_NE(bash, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, bash)) > 0;) output.append(buffer, n);
  ASSERT_EQ(::pclose(bash), 0);
  std::vector<std::string> read;
  for (size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos;
       start = end + 1)
    read.push_back(output.substr(start, end - start));
  ASSERT_EQ(read.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read[i], names[i]) << QuoteName(names[i]);
}

}  // namespace
