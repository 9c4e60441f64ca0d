// The presenter's choices that a terminal emulator does not show: the colour numbers it
// selects, what it sends when nothing changed, and the too-small message's life.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"
#include "console/terminal/presenter.hpp"

namespace console {
namespace {

TEST(TerminalPresenter, PcColoursInEachColourMode) {
  using enum ColourMode;
  struct Row {
    ColourMode colours;
    int fg, bg;
    const char* sgr;
  };
  const Row rows[] = {
      // The 16 palette entries in PC order: a bright colour is a bright entry, never bold.
      {Ansi16, 15, 1, "97;44"},
      {Ansi16, 7, 0, "37;40"},
      {Ansi16, 0, 14, "30;43"},  // background 14 shows as 6, brown, which is ANSI yellow
      {Ansi16, 4, 3, "31;46"},
      {Ansi16, 6, 4, "33;41"},
      {Ansi16, 9, 5, "94;45"},
      {Ansi16, 14, 2, "93;42"},
      // The Linux console: bold is its bright, and every foreground says which it is.
      {Linux16, 15, 1, "1;37;44"},
      {Linux16, 7, 0, "22;37;40"},
      {Linux16, 0, 14, "22;30;43"},
      {Linux16, 9, 5, "1;34;45"},
      // The VGA's own RGB.
      {Rgb, 6, 1, "38;2;170;85;0;48;2;0;0;170"},
      {Rgb, 15, 0, "38;2;255;255;255;48;2;0;0;0"},
      // The nearest fixed entries of the 256-colour palette: brown AA5500 is AF5F00.
      {Cube256, 6, 1, "38;5;130;48;5;19"},
      {Cube256, 15, 0, "38;5;231;48;5;16"},
      {Cube256, 8, 7, "38;5;240;48;5;248"},  // the greys are nearer than the cube's
  };
  for (const Row& row : rows)
    EXPECT_EQ(AttributeParameters(MakeAttribute(row.fg, row.bg), row.colours), row.sgr)
        << row.fg << " on " << row.bg << " in mode " << static_cast<int>(row.colours);
}

TEST(TerminalPresenter, EachPcColourHasItsNearest256ColourEntry) {
  constexpr int kNearest[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(Cube256Colour(pc), kNearest[pc]) << "PC colour " << pc;
}

TEST(TerminalPresenter, SendsOnlyWhatChanged) {
  Screen screen;
  Presenter presenter;
  const std::string first = presenter.Frame(screen);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(presenter.Frame(screen), "");

  screen.MoveCursor(10, 40);
  screen.Write("X");
  const std::string one = presenter.Frame(screen);
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_EQ(one.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(one.size(), 16u) << one;

  // Same size again: nothing to redraw.
  presenter.SetSize(kColumns, kRows);
  EXPECT_FALSE(presenter.Dirty());
  EXPECT_EQ(presenter.Frame(screen), "");
}

TEST(TerminalPresenter, TooSmallMessageOnceThenAFullRedraw) {
  Screen screen;
  screen.Write("HELLO");
  Presenter presenter;
  presenter.SetSize(60, 20);
  const std::string message = presenter.Frame(screen);
  EXPECT_NE(message.find("80x25"), std::string::npos);
  EXPECT_NE(message.find("60x20"), std::string::npos);
  EXPECT_EQ(message.find("HELLO"), std::string::npos);
  // The program carries on drawing; the message stays until the terminal is large enough.
  screen.Write(" WORLD");
  EXPECT_FALSE(presenter.Dirty());
  EXPECT_EQ(presenter.Frame(screen), "");
  presenter.SetSize(80, 25);
  EXPECT_TRUE(presenter.Dirty());
  const std::string redraw = presenter.Frame(screen);
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("HELLO WORLD"), std::string::npos);
  // A message narrower than itself is cut to the width, never wrapped onto the next line.
  presenter.SetSize(10, 2);
  const std::string tiny = presenter.Frame(screen);
  EXPECT_EQ(tiny.find("Enlarge"), std::string::npos);
  EXPECT_NE(tiny.find("This progr"), std::string::npos);
  EXPECT_EQ(tiny.find("This progra"), std::string::npos);
}

TEST(TerminalPresenter, SynchronizedOutputWrapsAFrameAndNothingElse) {
  Screen screen;
  Presenter presenter({ColourMode::Ansi16, true});
  const std::string frame = presenter.Frame(screen);
  EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
  EXPECT_EQ(presenter.Frame(screen), "");
}

}  // namespace
}  // namespace console
