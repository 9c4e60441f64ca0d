// The command-line parser: GNU-style options, values, operands and the refusals.
#include "console/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::CommandInfo;
using console::OptionSpec;
using console::ParseCommandLine;

// The names overlap on purpose: "show" and "shout" share "sh", so --sh is ambiguous, while --dir
// and --sc each fit one option. Two options have a short letter, one with a value and one without,
// so that -sC can be tried as a cluster.
constexpr OptionSpec kOptions[] = {
    {"directory", 'C', "DIR", "write into DIR"},
    {"show", 0, nullptr, "show a file"},
    {"scale", 0, "N", "scale by N"},
    {"shout", 's', nullptr, "louder"},
};
// With the final 1, the cases below accept one operand and refuse the second.
const CommandInfo kInfo{"prog", "Does things.", "More.\n", kOptions, "[OPTION]... [FILE]", 1};

// What a parse gave, as one line: options as name=value, operands after a bar, or the error.
std::string Parse(std::vector<std::string_view> args) {
  const console::ParsedCommandLine parsed = ParseCommandLine(args, kInfo);
  // An error hides whatever options and operands were gathered before it.
  if (!parsed.error.empty()) return "error: " + parsed.error;
  std::string out;
  // Each option brings its own trailing space, so a lone --show gives "show= |" and an empty
  // command line just "|". A flag and an option given an empty value look alike here.
  for (const auto& given : parsed.line.options) out += given.name + "=" + given.value + " ";
  out += "|";
  for (const std::string& operand : parsed.line.operands) out += " " + operand;
  return out;
}

TEST(CommandLineParser, OptionsValuesOperandsAndRefusals) {
  struct Case {
    std::vector<std::string_view> args;
    std::string expected;
  };
  // The refusals quote the option as typed: a missing value names '--directory' or '-C', whichever
  // was used.
  const Case cases[] = {
      {{}, "|"},
      {{"--show"}, "show= |"},
      {{"--show", "FILE"}, "show= | FILE"},
      {{"FILE", "--show"}, "show= | FILE"},
      {{"--directory", "d"}, "directory=d |"},
      {{"--directory=d"}, "directory=d |"},
      {{"--directory="}, "directory= |"},
      {{"-C", "d"}, "directory=d |"},
      {{"-Cd"}, "directory=d |"},
      {{"-sC", "d"}, "shout= directory=d |"},
      {{"--dir", "d"}, "directory=d |"},  // a unique prefix
      {{"--sc=2"}, "scale=2 |"},
      {{"--", "--show"}, "| --show"},
      {{"-"}, "| -"},
      {{"--help", "a", "b"}, "help= | a b"},  // help wins over what else is there
      {{"--version"}, "version= |"},
      {{"--sh"}, "error: ambiguous option '--sh'"},
      {{"--nothing"}, "error: unknown option '--nothing'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"--directory"}, "error: option '--directory' needs DIR"},
      {{"-C"}, "error: option '-C' needs DIR"},
      {{"--show=FILE"}, "error: option '--show' takes no value"},
      {{"a", "b"}, "error: unexpected argument 'b'"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view a : c.args) joined += std::string(a) + " ";
    EXPECT_EQ(Parse(c.args), c.expected) << "args: " << joined;
  }
}

TEST(CommandLineParser, HelpListsEveryOptionInOneColumn) {
  const std::string help = console::HelpText(kInfo);
  // rfind with position 0 can match only at the very start, so this checks that the help begins
  // with the text.
  EXPECT_EQ(help.rfind("Usage: prog [OPTION]... [FILE]\nDoes things.\n\nMore.\n\nOptions:\n", 0),
            0u)
      << help;
  // Descriptions start after 23 characters: six for the indent and short option, fifteen for
  // "--directory=DIR", two spaces. Options without a letter keep the six blank. --help is not in
  // kOptions, yet it has to be listed too.
  EXPECT_NE(help.find("  -C, --directory=DIR  write into DIR\n"), std::string::npos) << help;
  EXPECT_NE(help.find("      --show           show a file\n"), std::string::npos) << help;
  EXPECT_NE(help.find("      --help           show this help and exit\n"), std::string::npos);
}

}  // namespace
