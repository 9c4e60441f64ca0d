// What the terminal is asked for, from its environment and its answers: the colours, and the
// xterm key modes with what puts each back.
#include "console/terminal/capabilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

TerminalAnswers Xterm(int version = 379) {
  TerminalAnswers answers;
  answers.terminalKind = 41;
  answers.terminalVersion = version;
  answers.complete = true;
  return answers;
}

TerminalAnswers Kitty() {
  TerminalAnswers answers;
  answers.kittyFlags = 0;
  answers.terminalKind = 1;
  answers.terminalVersion = 4000;
  answers.complete = true;
  return answers;
}

TEST(TerminalCapabilities, ColoursFromTheEnvironmentAndTheAnswers) {
  using enum ColourMode;
  const TerminalAnswers none;
  TerminalAnswers tmux;
  tmux.terminalKind = 84;
  struct Row {
    const char* name;
    TerminalEnvironment environment;
    TerminalAnswers answers;
    ColourMode colours;
  } rows[] = {
      {"COLORTERM truecolor", {"xterm-256color", "truecolor"}, none, Rgb},
      {"COLORTERM 24bit", {"screen", "24bit"}, none, Rgb},
      {"COLORTERM saying something else", {"xterm", "yes"}, none, Ansi16},
      {"a direct-colour TERM", {"xterm-direct", ""}, none, Rgb},
      {"kitty's TERM", {"xterm-kitty", ""}, none, Rgb},
      {"foot's TERM", {"foot", ""}, none, Rgb},
      {"the kitty protocol answered", {"xterm-256color", ""}, Kitty(), Rgb},
      {"xterm by its attributes", {"xterm", ""}, Xterm(), Rgb},
      {"xterm by its variable", {"xterm-256color", "", 379}, none, Rgb},
      {"xterm's variable in tmux", {"tmux-256color", "", 379, true}, none, Cube256},
      {"xterm's variable in screen", {"xterm", "", 379, true}, none, Ansi16},
      {"an old xterm's variable", {"xterm", "", 330}, none, Ansi16},
      {"xterm before direct colour", {"xterm-256color", ""}, Xterm(330), Cube256},
      {"a 256-colour TERM", {"xterm-256color", ""}, none, Cube256},
      {"tmux", {"tmux-256color", ""}, tmux, Cube256},
      {"screen", {"screen", ""}, none, Ansi16},
      {"plain xterm TERM, no answers", {"xterm", ""}, none, Ansi16},
      {"no TERM", {"", ""}, none, Ansi16},
      {"the Linux console", {"linux", ""}, none, Linux16},
      {"the Linux console whatever COLORTERM says", {"linux", "truecolor"}, none, Linux16},
  };
  for (const Row& row : rows)
    EXPECT_EQ(static_cast<int>(ChooseColourMode(row.environment, row.answers)),
              static_cast<int>(row.colours))
        << row.name;
}

TEST(TerminalCapabilities, SynchronizedOutputWhereTheTerminalSaysItHasIt) {
  for (const auto& [reported, wanted] :
       {std::pair{0, false}, std::pair{1, true}, std::pair{2, true}, std::pair{4, false}}) {
    TerminalAnswers answers;
    answers.synchronizedOutput = reported;
    EXPECT_EQ(ChooseCapabilities({}, answers).synchronizedOutput, wanted) << reported;
  }
  EXPECT_FALSE(ChooseCapabilities({}, {}).synchronizedOutput);
}

// The mode bytes and their undo: each DEC mode only where the terminal reported it, put back
// as reported; modifyOtherKeys everywhere but under the kitty protocol and on the Linux
// console, put back by its reset form.
TEST(TerminalCapabilities, KeyModesAndWhatPutsEachBack) {
  const ModeChange modifyOtherKeys{"\x1b[>4;2m", "\x1b[>4m"};
  const ModeChange numLockOff{"\x1b[?1035l", "\x1b[?1035h"};
  const ModeChange altEscape{"\x1b[?1036h", "\x1b[?1036l"};
  auto xterm = [](int numLock, int alt) {
    TerminalAnswers answers = Xterm();
    answers.numLockKeypad = numLock;
    answers.altSendsEscape = alt;
    return answers;
  };
  TerminalAnswers incomplete = xterm(1, 2);
  incomplete.complete = false;
  TerminalAnswers silent;
  silent.complete = true;
  struct Row {
    const char* name;
    TerminalEnvironment environment;
    TerminalAnswers answers;
    std::vector<ModeChange> modes;
  } rows[] = {
      {"xterm as it starts", {"xterm", ""}, xterm(1, 2), {numLockOff, altEscape, modifyOtherKeys}},
      {"already as wanted", {"xterm", ""}, xterm(2, 1), {modifyOtherKeys}},
      {"only one of them set", {"xterm", ""}, xterm(1, 1), {numLockOff, modifyOtherKeys}},
      {"modes the terminal does not have", {"xterm-256color", ""}, xterm(0, 0), {modifyOtherKeys}},
      {"modes it cannot change", {"xterm", ""}, xterm(3, 4), {modifyOtherKeys}},
      {"a terminal that reports no modes", {"tmux-256color", ""}, silent, {modifyOtherKeys}},
      {"kitty keyboard protocol", {"xterm-kitty", ""}, Kitty(), {}},
      {"Linux console", {"linux", ""}, silent, {}},
      {"before the answers are complete", {"xterm", ""}, incomplete, {}},
  };
  for (const Row& row : rows) {
    const std::vector<ModeChange> modes = KeyModes(row.environment, row.answers);
    ASSERT_EQ(modes.size(), row.modes.size()) << row.name;
    for (size_t i = 0; i < modes.size(); ++i) {
      EXPECT_EQ(modes[i].on, row.modes[i].on) << row.name;
      EXPECT_EQ(modes[i].off, row.modes[i].off) << row.name;
    }
  }
  // Only xterm is asked what modifyOtherKeys was; its answer then puts it back exactly.
  EXPECT_TRUE(AsksModifyOtherKeys(Xterm()));
  EXPECT_FALSE(AsksModifyOtherKeys(Kitty()));
  EXPECT_FALSE(AsksModifyOtherKeys(silent));
  EXPECT_EQ(ModifyOtherKeysUndo(0), "\x1b[>4;0m");
  EXPECT_EQ(ModifyOtherKeysUndo(1), "\x1b[>4;1m");
  EXPECT_EQ(ModifyOtherKeysUndo(std::nullopt), "\x1b[>4m");
}

TEST(TerminalCapabilities, SaysKeyPositionsAreUnknownOnlyWithEvidence) {
  struct Row {
    bool kitty, droppedNonAscii;
    const char* layout;
    bool told;
  } rows[] = {
      {true, true, "de", false},  // kitty reports positions
      {false, false, "", false}, {false, false, "us", false}, {false, true, "", true},
      {false, true, "us", true}, {false, false, "de", true},  {false, false, "fr", true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(KeyPositionsUnknown(row.kitty, row.droppedNonAscii, row.layout), row.told)
        << row.kitty << row.droppedNonAscii << row.layout;
}

}  // namespace
}  // namespace console
