// Where a program shows, from its options and what the environment offers.
#include "console/launch.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace console {
namespace {

// Runs one command line through parsing and then the display choice, and sums up the outcome in a
// line of text that a table can hold. Arguments are split at blanks, so no single argument can
// contain one.
std::string Choice(const std::string& args, bool terminalUsable, bool displayPresent) {
  const std::vector<OptionSpec> options = WithDisplayOptions();
  const CommandInfo info{"prog", "", "", options};
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string word; in >> word;) words.push_back(word);
  // The views point into `words`, so they are made only once it is complete; a later push_back
  // could move the strings and leave them dangling.
  const std::vector<std::string_view> views(words.begin(), words.end());
  const ParsedCommandLine parsed = ParseCommandLine(views, info);
  if (!parsed.error.empty()) return "refused: " + parsed.error;
  const DisplayChoice choice = ChooseDisplay(parsed.line, terminalUsable, displayPresent);
  // Parsing and choosing can each refuse, and both get the same prefix, so a table row does not
  // show which step objected.
  if (!choice.error.empty()) return "refused: " + choice.error;
  if (!choice.window) return "terminal";
  std::string out = "window";
  // A scale of 0 stands for "none given" and is left out, which cannot hide a typed 0, since that
  // is refused.
  if (choice.scale != 0) out += " x" + std::to_string(choice.scale);
  if (choice.fullscreen) out += " fullscreen";
  return out;
}

// With no options the window is chosen only if the terminal is unusable and a display is present.
// Of `--window` and `--terminal` the later one wins, and `--scale` or `--fullscreen` alone is
// enough to ask for the window, even on a usable terminal.
TEST(Launch, TheOptionsAndTheEnvironmentChooseTerminalOrWindow) {
  struct Case {
    const char* args;
    bool terminal;  // standard input and output are a terminal that can show the screen
    bool display;   // DISPLAY or WAYLAND_DISPLAY
    const char* expected;
  };
  const Case cases[] = {
      {"", true, true, "terminal"},
      {"", false, true, "window"},     // a desktop launcher
      {"", false, false, "terminal"},  // which refuses, saying why
      {"", true, false, "terminal"},
      {"--window", true, true, "window"},
      {"--window", false, false, "window"},  // which says there is no display
      {"--terminal", false, true, "terminal"},
      {"--window --terminal", false, true, "terminal"},
      {"--terminal --window", true, false, "window"},
      {"--scale 3", true, true, "window x3"},
      {"--scale=16 --fullscreen", true, true, "window x16 fullscreen"},
      {"--fullscreen", true, true, "window fullscreen"},
      {"--window --scale=1", true, true, "window x1"},
      {"--scale 0", true, true, "refused: '--scale' takes a whole number from 1 to 16, not '0'"},
      {"--scale 17", true, true, "refused: '--scale' takes a whole number from 1 to 16, not '17'"},
      {"--scale 2x", true, true, "refused: '--scale' takes a whole number from 1 to 16, not '2x'"},
      {"--scale -2", true, true, "refused: '--scale' takes a whole number from 1 to 16, not '-2'"},
      {"--terminal --fullscreen", true, true,
       "refused: '--scale' and '--fullscreen' are for the window, not with '--terminal'"},
      {"--scale", true, true, "refused: option '--scale' needs N"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Choice(c.args, c.terminal, c.display), c.expected)
        << "'" << c.args << "' terminal " << c.terminal << " display " << c.display;
}

}  // namespace
}  // namespace console
