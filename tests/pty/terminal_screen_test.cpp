// What a real terminal shows of varncfg: every cell of its title screen with the glyph and
// colours of the screen model, across resizes, a too-small terminal and true colour.
#include <gtest/gtest.h>

#include <string>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"
#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

using console::Screen;

// The title screen as the program draws it, from an in-process run that stops at its pause.
const Screen& TitleScreen() {
  static const Screen screen = [] {
    auto run = console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script());
    return run.outcome.screen;
  }();
  return screen;
}

// PC colour to the 16-colour index a terminal shows: PC blue 1 is ANSI 4, PC brown 6 is
// ANSI yellow 3, brights are 8..15.
int TerminalIndex(int pcColour) {
  constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return kAnsi[pcColour];
}

uint32_t Vga(int pcColour) {
  constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kVga[pcColour];
}

// Every cell of the 80x25 area matches the model; returns the first difference.
::testing::AssertionResult ShowsScreen(const VtermView& view, const Screen& screen,
                                       bool trueColour = false) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& want = screen.At(row, column);
      const ViewCell got = view.At(row, column);
      const char32_t glyph = want.ch == 0 ? U' ' : console::Cp437Glyph(want.ch);
      const int fg = console::Foreground(want.attr);
      const int bg = console::Background(want.attr);
      bool coloursMatch = !got.bold;
      if (trueColour) {
        coloursMatch = coloursMatch && ColourRgb(got.fg) == Vga(fg) && ColourRgb(got.bg) == Vga(bg);
      } else {
        coloursMatch = coloursMatch && ColourIndex(got.fg) == TerminalIndex(fg) &&
                       ColourIndex(got.bg) == TerminalIndex(bg);
      }
      if (got.ch != glyph || !coloursMatch)
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << ": want U+" << std::hex
               << static_cast<uint32_t>(glyph) << " fg " << std::dec << fg << " bg " << bg
               << ", got U+" << std::hex << static_cast<uint32_t>(got.ch) << std::dec << " fg "
               << ColourIndex(got.fg) << " bg " << ColourIndex(got.bg)
               << (got.bold ? " bold" : "") << "\n"
               << view.Text();
    }
  }
  return ::testing::AssertionSuccess();
}

// Everything right of column 80 and below row 25 is blank in the default colours.
::testing::AssertionResult BlankBeyond(const VtermView& view, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (row <= console::kRows && column <= console::kColumns) continue;
      const ViewCell cell = view.At(row, column);
      if (cell.ch != U' ' || ColourIndex(cell.bg) != -1)
        return ::testing::AssertionFailure() << "cell " << row << "," << column << " not blank";
    }
  }
  return ::testing::AssertionSuccess();
}

bool TitleShown(PtySession& session) {
  return session.WaitUntil([&] { return ShowsScreen(session.View(), TitleScreen()); }, 3000);
}

TEST(TerminalScreen, TitleScreenCellByCell) {
  PtySession session(VARNCFG_PATH);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  EXPECT_TRUE(session.View().AltScreen());
  EXPECT_FALSE(session.View().CursorVisible());
  EXPECT_TRUE(ShowsScreen(session.View(), TitleScreen()));
  // The model's pause prompt is on row 25 in black on brown (PC background 14 shows as 6).
  const ViewCell prompt = session.View().At(25, 40);
  EXPECT_EQ(ColourIndex(prompt.bg), 3);  // ANSI yellow-brown
  EXPECT_EQ(ColourIndex(prompt.fg), 0);
}

TEST(TerminalScreen, TrueColourShowsTheVgaPalette) {
  PtyOptions options;
  options.environment = {"COLORTERM=truecolor"};
  PtySession session(VARNCFG_PATH, options);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  EXPECT_TRUE(ShowsScreen(session.View(), TitleScreen(), true));
}

TEST(TerminalScreen, ResizesRedrawAndATooSmallTerminalSaysSo) {
  PtySession session(VARNCFG_PATH);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));

  // Larger: the same screen at the top-left, everything beyond it cleared.
  session.Resize(100, 30);
  ASSERT_TRUE(TitleShown(session));
  ASSERT_TRUE(session.WaitUntil([&] { return BlankBeyond(session.View(), 100, 30); }));

  // Smaller than 80x25: a message naming both sizes, and the program carries on.
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("80x25")) << session.View().Text();
  EXPECT_TRUE(session.View().Contains("60x20")) << session.View().Text();

  // Large enough again: fully redrawn.
  session.Resize(80, 25);
  EXPECT_TRUE(TitleShown(session));

  // The pause still takes its key: the next screen appears.
  session.Send(" ");
  EXPECT_TRUE(session.WaitUntil([&] { return !ShowsScreen(session.View(), TitleScreen()); }));
}

TEST(TerminalScreen, StartsAtOnceOnATerminalThatAnswersNothing) {
  PtyOptions options;
  options.answerQueries = false;
  PtySession session(VARNCFG_PATH, options);
  // The start-up query waits about 200 ms at most.
  EXPECT_TRUE(session.WaitForText("Press Any Key To Continue", 1000));
  EXPECT_TRUE(ShowsScreen(session.View(), TitleScreen()));
}

TEST(TerminalScreen, SynchronizedOutputWrapsEveryFrame) {
  PtyOptions options;
  options.synchronizedOutput = true;
  PtySession session(VARNCFG_PATH, options);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil([&] { return !ShowsScreen(session.View(), TitleScreen()); }));
  session.Pump(50);
  // Every frame sits between a begin and an end; none is left open.
  const std::string& out = session.Output();
  const size_t alternate = out.find("\x1b[?1049h");
  size_t frames = 0;
  for (size_t at = out.find("\x1b[?2026h"); at != std::string::npos;
       at = out.find("\x1b[?2026h", at + 1)) {
    ++frames;
    EXPECT_GT(at, alternate);
    const size_t end = out.find("\x1b[?2026l", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.find("\x1b[?2026h", at + 1) < end, false);
  }
  EXPECT_GE(frames, 2u);
}

}  // namespace
}  // namespace pty_test
