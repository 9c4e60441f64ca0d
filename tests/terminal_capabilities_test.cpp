// What the terminal is asked for, from its environment and its answers: the colours, and the
// xterm key modes with what puts each back.
#include "console/terminal/capabilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// The default 379 is new enough for Rgb in the colour table, while rows that need an older xterm
// pass 330.
TerminalAnswers Xterm(int version = 379) {
  TerminalAnswers answers;
  answers.terminalKind = 41;
  answers.terminalVersion = version;
  answers.complete = true;
  return answers;
}

// The flags are given even though they are 0. These answers mean a terminal that speaks the kitty
// keyboard protocol, so KeyModes must return nothing for them.
TerminalAnswers Kitty() {
  TerminalAnswers answers;
  answers.kittyFlags = 0;
  answers.terminalKind = 1;
  answers.terminalVersion = 4000;
  answers.complete = true;
  return answers;
}

// Kind and version stay at their defaults, so the name alone adds to TERM: XTerm(379) gives Rgb
// where XTerm(330) stays at Ansi16.
TerminalAnswers Named(const char* name) {
  TerminalAnswers answers;
  answers.name = name;
  answers.complete = true;
  return answers;
}

// No name is set, so kind and version add to TERM together: kind 65 gives Rgb at 7006, but at 3405
// a plain xterm TERM stays at Ansi16.
TerminalAnswers Kind(int kind, int version) {
  TerminalAnswers answers;
  answers.terminalKind = kind;
  answers.terminalVersion = version;
  answers.complete = true;
  return answers;
}

// The rows pin which evidence wins. A linux TERM gives Linux16 even when COLORTERM says truecolor.
// Where nothing says more, TERM decides: xterm-256color gives Cube256 and plain xterm gives
// Ansi16.
TEST(TerminalCapabilities, ColoursFromTheEnvironmentAndTheAnswers) {
  using enum ColourMode;
  const TerminalAnswers none;
  TerminalAnswers tmux;
  tmux.terminalKind = 84;
  TerminalAnswers tmuxNamed = Named("tmux 3.3a");
  tmuxNamed.terminalKind = 84;
  struct Row {
    const char* name;
    // Filled by position: TERM, COLORTERM, xterm's version variable, whether tmux or screen stands
    // between, and whether this is a virtual console. With xterm-256color and 379 the result is
    // Rgb; with the fourth value true the variable no longer counts, and tmux-256color gives
    // Cube256.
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
      // By TERM, as the terminals set it.
      {"st", {"st-256color", ""}, none, Rgb},
      {"st's plain TERM", {"st", ""}, none, Rgb},
      {"not st", {"stterm-16color", ""}, none, Ansi16},
      {"rxvt-unicode", {"rxvt-unicode-256color", "rxvt-xpm"}, Kind(85, 95), Rgb},
      {"mlterm", {"mlterm", ""}, Kind(24, 279), Rgb},
      {"Konsole", {"konsole-256color", ""}, none, Rgb},
      {"VTE's own TERM", {"vte-256color", ""}, none, Rgb},
      {"Alacritty", {"alacritty", ""}, none, Rgb},
      // By name (XTVERSION), when TERM says less.
      {"xterm by its name", {"xterm", ""}, Named("XTerm(379)"), Rgb},
      {"an old xterm by its name", {"xterm", ""}, Named("XTerm(330)"), Ansi16},
      {"kitty by its name", {"xterm-256color", ""}, Named("kitty(0.26.5)"), Rgb},
      {"foot by its name", {"xterm", ""}, Named("foot(1.13.1)"), Rgb},
      {"WezTerm by its name", {"xterm-256color", ""}, Named("WezTerm 20230712-072601"), Rgb},
      {"tmux by its name and kind", {"tmux-256color", ""}, tmuxNamed, Cube256},
      {"a name that only begins alike", {"xterm", ""}, Named("XTermish"), Ansi16},
      // By the secondary attributes.
      {"VTE by its attributes", {"xterm-256color", ""}, Kind(65, 7006), Rgb},
      {"a VTE before direct colour", {"xterm", ""}, Kind(65, 3405), Ansi16},
      {"GNU screen's attributes", {"screen", ""}, Kind(83, 40900), Ansi16},
      {"GNU screen's with a 256-colour TERM", {"screen-256color", ""}, Kind(83, 40900), Cube256},
      {"the Linux console", {"linux", ""}, none, Linux16},
      {"the Linux console's 16-colour TERM", {"linux-16color", ""}, none, Linux16},
      {"the Linux console whatever COLORTERM says", {"linux", "truecolor"}, none, Linux16},
      {"a virtual console whatever TERM says", {"vt100", "", 0, false, true}, none, Linux16},
  };
  for (const Row& row : rows)
    EXPECT_EQ(static_cast<int>(ChooseColourMode(row.environment, row.answers)),
              static_cast<int>(row.colours))
        << row.name;
}

TEST(TerminalCapabilities, SynchronizedOutputWhereTheTerminalSaysItHasIt) {
  // These are the mode states of a DECRQM reply: 0 is not recognised, 1 set, 2 reset and 4
  // permanently reset. A mode that is set or reset can be switched, so 1 and 2 count; one that is
  // permanently reset cannot be turned on.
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
  // The first string is sent at the start and the second undoes it. Here the wanted state is the
  // mode switched off, so the first ends in l and the undo in h, the reverse of altEscape.
  const ModeChange numLockOff{"\x1b[?1035l", "\x1b[?1035h"};
  const ModeChange altEscape{"\x1b[?1036h", "\x1b[?1036l"};
  // The arguments are DECRQM states, 1 for set and 2 for reset. With (1, 2) both modes stand the
  // wrong way round and both are changed; with (2, 1) both already stand as wanted and neither is
  // touched.
  auto xterm = [](int numLock, int alt) {
    TerminalAnswers answers = Xterm();
    answers.numLockKeypad = numLock;
    answers.altSendsEscape = alt;
    return answers;
  };
  // The same reports as in the first row, so the cleared flag alone accounts for the empty list
  // expected.
  TerminalAnswers incomplete = xterm(1, 2);
  incomplete.complete = false;
  // No mode is reported, so the DEC modes are left alone, as there is no known state to put back.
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
      {"Linux console's other TERM", {"linux-c", ""}, silent, {}},
      {"before the answers are complete", {"xterm", ""}, incomplete, {}},
  };
  for (const Row& row : rows) {
    const std::vector<ModeChange> modes = KeyModes(row.environment, row.answers);
    // A size mismatch ends the test here, which keeps row.modes[i] in bounds below. The loop
    // compares index by index, so the order of the changes counts too.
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
  // A reported 0 is not the same as no report: it goes back as an explicit value, while nullopt
  // falls back to the bare reset form.
  EXPECT_EQ(ModifyOtherKeysUndo(0), "\x1b[>4;0m");
  EXPECT_EQ(ModifyOtherKeysUndo(1), "\x1b[>4;1m");
  EXPECT_EQ(ModifyOtherKeysUndo(std::nullopt), "\x1b[>4m");
}

// With only 16 colours the palette is asked for; where any entry is answered it is made the
// VGA's, and each entry goes back as reported, or by its reset where none came.
TEST(TerminalCapabilities, ThePaletteAndWhatPutsItBack) {
  TerminalAnswers silent;
  silent.complete = true;
  EXPECT_TRUE(AsksPalette({"xterm", ""}, silent));
  EXPECT_TRUE(AsksPalette({"screen", ""}, Kind(83, 40900)));
  EXPECT_FALSE(AsksPalette({"xterm", ""}, TerminalAnswers{}));  // not before the first round
  EXPECT_FALSE(AsksPalette({"xterm-256color", ""}, silent));
  // The same TERM as in the first check, but this xterm's kind and version give Rgb, so its 16
  // palette entries are not asked for.
  EXPECT_FALSE(AsksPalette({"xterm", ""}, Xterm()));
  EXPECT_FALSE(AsksPalette({"linux", ""}, silent));
  EXPECT_FALSE(AsksStrings({"linux", ""}));
  EXPECT_TRUE(AsksStrings({"xterm", ""}));

  PaletteAnswers none;
  EXPECT_FALSE(PaletteChange(none).has_value());
  // A semicolon starts a new field in OSC 4, so a reply that holds one must not be sent back as a
  // colour. It counts as no reply, and as it is the only one here, there is no change.
  PaletteAnswers unsafe;
  unsafe[1] = "rgb:cd/00/00;2;?";  // would set another entry, or ask again
  EXPECT_FALSE(PaletteChange(unsafe).has_value());

  // Three spellings of a colour, each of which must go back letter for letter. The other 13
  // entries stay unanswered and need the reset.
  PaletteAnswers some;
  some[0] = "rgb:0000/0000/0000";
  some[6] = "#00cdcd";
  some[9] = "rgb:ff/00/00";
  const auto change = PaletteChange(some);
  ASSERT_TRUE(change.has_value());
  std::string on;
  std::string off;
  // In ANSI order, where entry 1 is red and entry 4 blue; entry 3 is the VGA's brown, aa/55/00.
  const char* vga[16] = {"00/00/00", "aa/00/00", "00/aa/00", "aa/55/00", "00/00/aa", "aa/00/aa",
                         "00/aa/aa", "aa/aa/aa", "55/55/55", "ff/55/55", "55/ff/55", "ff/ff/55",
                         "55/55/ff", "ff/55/ff", "55/ff/ff", "ff/ff/ff"};
  // Index 6 adds ESC ]4;6;rgb:00/aa/aa BEL to on and ESC ]4;6;#00cdcd BEL to off. Index 1, which
  // was not answered, adds ESC ]104;1 BEL to off.
  for (int index = 0; index < 16; ++index) {
    const std::string osc = "\x1b]4;" + std::to_string(index) + ';';
    on += osc + "rgb:" + vga[index] + '\a';
    if (some[static_cast<size_t>(index)])
      off += osc + *some[static_cast<size_t>(index)] + '\a';
    else
      off += "\x1b]104;" + std::to_string(index) + '\a';
  }
  EXPECT_EQ(change->on, on);
  EXPECT_EQ(change->off, off);
}

// The PC's cursor while the run lasts, and the terminal's own style back as DECRQSS told it.
TEST(TerminalCapabilities, TheCursorShapeAndWhatPutsItBack) {
  // Built on Xterm() so that the answers are complete and only the cursor style varies; nullopt
  // stands for a style that was not reported.
  auto answered = [](std::optional<int> style) {
    TerminalAnswers answers = Xterm();
    answers.cursorStyle = style;
    return answers;
  };
  struct Row {
    const char* name;
    TerminalEnvironment environment;
    TerminalAnswers answers;
    // Empty where the cursor must be left alone. Otherwise the undo carries the reported style, so
    // 2 gives ESC [2 q, and no report gives the same undo as a reported 0.
    std::optional<ModeChange> shape;
  } rows[] = {
      {"steady block reported", {"xterm", ""}, answered(2), ModeChange{"\x1b[3 q", "\x1b[2 q"}},
      {"blinking block reported",
       {"xterm-kitty", ""},
       answered(1),
       ModeChange{"\x1b[3 q", "\x1b[1 q"}},
      {"the default reported",
       {"xterm-256color", ""},
       answered(0),
       ModeChange{"\x1b[3 q", "\x1b[0 q"}},
      {"no answer",
       {"st-256color", ""},
       answered(std::nullopt),
       ModeChange{"\x1b[3 q", "\x1b[0 q"}},
      {"the Linux console", {"linux", ""}, answered(std::nullopt), std::nullopt},
      {"before the answers", {"xterm", ""}, TerminalAnswers{}, std::nullopt},
  };
  for (const Row& row : rows) {
    const auto shape = CursorShape(row.environment, row.answers);
    ASSERT_EQ(shape.has_value(), row.shape.has_value()) << row.name;
    if (shape) {
      EXPECT_TRUE(*shape == *row.shape) << row.name << ": " << shape->off;
    }
  }
}

TEST(TerminalCapabilities, TheSystemsFirstKeyboardLayout) {
  struct Row {
    // The text of the settings file, not its path. The value may be quoted or bare and may lack a
    // final newline. A commented-out XKBLAYOUT does not count, and an empty or absent one gives an
    // empty string.
    const char* file;
    const char* layout;
  } rows[] = {
      {"XKBMODEL=\"pc105\"\nXKBLAYOUT=\"us,de\"\nXKBVARIANT=\",\"\n", "us"},
      {"XKBLAYOUT=\"de,us\"\n", "de"},
      {"XKBLAYOUT=fr", "fr"},
      {"XKBLAYOUT=\"\"\n", ""},
      {"# XKBLAYOUT=\"fr\"\nXKBMODEL=pc105\n", ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(FirstKeyboardLayout(row.file), row.layout) << row.file;
  // A US layout first, another second: no notice without other evidence.
  EXPECT_FALSE(KeyPositionsUnknown(false, false, FirstKeyboardLayout("XKBLAYOUT=\"us,de\"")));
}

// Either sign is enough: a first layout other than us, or dropped non-ASCII input even when the
// layout is us. An empty layout is no sign by itself, and kitty overrules both.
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
