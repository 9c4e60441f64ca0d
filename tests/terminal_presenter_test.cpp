// The presenter's choices that a terminal emulator does not show: the colour numbers it
// selects, what it sends when nothing changed, and the too-small message's life.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"
#include "console/terminal/presenter.hpp"

namespace console {
namespace {

TEST(TerminalPresenter, PcColoursSelectTheTerminalPaletteInPcOrderNeverBold) {
  struct Row {
    int fg, bg;
    const char* sgr;
  };
  const Row rows[] = {
      {15, 1, "97;44"},                    // bright white on blue: a bright palette entry, not bold
      {7, 0, "37;40"},  {0, 14, "30;43"},  // background 14 shows as 6, brown, which is ANSI yellow
      {4, 3, "31;46"},                     // red on cyan
      {6, 4, "33;41"},  {9, 5, "94;45"},  {14, 2, "93;42"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(AttributeParameters(MakeAttribute(row.fg, row.bg), false), row.sgr)
        << row.fg << " on " << row.bg;
  EXPECT_EQ(AttributeParameters(MakeAttribute(6, 1), true), "38;2;170;85;0;48;2;0;0;170");
  EXPECT_EQ(AttributeParameters(MakeAttribute(15, 0), true), "38;2;255;255;255;48;2;0;0;0");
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
  Presenter presenter({false, true});
  const std::string frame = presenter.Frame(screen);
  EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
  EXPECT_EQ(presenter.Frame(screen), "");
}

}  // namespace
}  // namespace console
