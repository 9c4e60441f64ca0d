// The presenter's frames fed to a terminal emulator: whatever sequence of changes the screen
// goes through, the terminal ends up showing exactly the model.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/terminal/presenter.hpp"
#include "tests/pty/vterm_view.hpp"

namespace pty_test {
namespace {

using console::Presenter;
using console::Screen;

int TerminalIndex(int pcColour) {
  constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return kAnsi[pcColour];
}

// The model's cells on the terminal, `top` rows and `left` columns in from its corner.
::testing::AssertionResult Shows(const VtermView& view, const Screen& screen, int top = 0,
                                 int left = 0) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& want = screen.At(row, column);
      const ViewCell got = view.At(top + row, left + column);
      const char32_t glyph = want.ch == 0 ? U' ' : console::Cp437Glyph(want.ch);
      if (got.ch != glyph || got.bold ||
          ColourIndex(got.fg) != TerminalIndex(console::Foreground(want.attr)) ||
          ColourIndex(got.bg) != TerminalIndex(console::Background(want.attr)))
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << " byte " << int{want.ch} << " attr "
               << int{want.attr} << ": got U+" << std::hex << static_cast<uint32_t>(got.ch)
               << std::dec << " fg " << ColourIndex(got.fg) << " bg " << ColourIndex(got.bg);
    }
  }
  if (view.CursorVisible() != screen.CursorVisible())
    return ::testing::AssertionFailure() << "cursor visibility differs";
  if (screen.CursorVisible() &&
      (view.CursorRow() != top + screen.CursorRow() ||
       view.CursorColumn() != left + std::min(screen.CursorColumn(), console::kColumns)))
    return ::testing::AssertionFailure()
           << "cursor at " << view.CursorRow() << "," << view.CursorColumn() << ", want "
           << screen.CursorRow() << "," << screen.CursorColumn();
  return ::testing::AssertionSuccess();
}

TEST(PresenterRender, EveryCp437ByteShowsItsGlyph) {
  Screen screen;
  // Control bytes included: sent raw they would move the cursor and shift everything after.
  for (int b = 0; b < 256; ++b) {
    screen.SetColours(b % 16, (b / 16) % 8);
    screen.MoveCursor(1 + b / 64 * 2, 1 + b % 64);
    screen.Write(std::string(1, static_cast<char>(b)));
  }
  VtermView view(80, 25);
  Presenter presenter;
  view.Feed(presenter.Frame(screen));
  EXPECT_TRUE(Shows(view, screen));
}

// Random changes, frame after frame, on terminals exactly 80x25 and larger (where a write in
// column 80 leaves the cursor differently, and the screen sits in the middle).
class PresenterRandomChanges : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PresenterRandomChanges, TerminalAlwaysShowsTheModel) {
  const auto [columns, rows] = GetParam();
  const int top = (rows - 25) / 2, left = (columns - 80) / 2;
  std::mt19937 random(static_cast<unsigned>(columns * rows));
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  VtermView view(columns, rows);
  Presenter presenter({console::ColourMode::Ansi16, pick(0, 1) == 1});
  presenter.SetSize(columns, rows);
  Screen screen;
  for (int frame = 0; frame < 300; ++frame) {
    const int changes = pick(0, 6);
    for (int i = 0; i < changes; ++i) {
      screen.SetColours(pick(0, 15), pick(0, 15));
      const int row = pick(1, 25);
      const int column = pick(1, 80);
      screen.MoveCursor(row, column);
      // Short runs, some ending in column 80, some a single cell; text never wraps here.
      const int length = pick(0, 2) == 0 ? 81 - column : pick(1, std::min(6, 81 - column));
      std::string text;
      for (int k = 0; k < length; ++k)
        text += static_cast<char>(pick(0, 3) == 0 ? pick(0, 255) : 'a' + pick(0, 3));
      screen.Write(text);
    }
    if (pick(0, 9) == 0) screen.Clear();
    screen.ShowCursor(pick(0, 3) == 0);
    if (pick(0, 2) == 0) screen.MoveCursor(pick(1, 25), pick(1, 80));
    view.Feed(presenter.Frame(screen));
    ASSERT_TRUE(Shows(view, screen, top, left)) << "after frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PresenterRandomChanges,
                         ::testing::Values(std::pair{80, 25}, std::pair{81, 25}, std::pair{132, 25},
                                           std::pair{101, 40}),
                         [](const auto& test) {
                           return std::to_string(test.param.first) + "x" +
                                  std::to_string(test.param.second);
                         });

TEST(PresenterRender, CentresTheScreenOnBlackAndRedrawsAfterInvalidate) {
  VtermView view(101, 30);
  view.Feed("\x1b[41m");
  for (int i = 0; i < 30; ++i) view.Feed(std::string(101, '#'));
  Screen screen;
  screen.SetColours(15, 1);
  screen.Clear();
  screen.Write("X");
  Presenter presenter;
  presenter.SetSize(101, 30);
  view.Feed(presenter.Frame(screen));
  // Two rows above, three below; ten columns left, eleven right.
  EXPECT_TRUE(Shows(view, screen, 2, 10));
  EXPECT_EQ(view.At(3, 11).ch, U'X');
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 101; ++column) {
      if (row >= 3 && row <= 27 && column >= 11 && column <= 90) continue;
      const ViewCell cell = view.At(row, column);
      ASSERT_TRUE(cell.ch == U' ' && ColourIndex(cell.bg) == 0) << row << "," << column;
    }
  }

  // Something else wrote on the terminal (a resumed job): after Invalidate all is redrawn.
  view.Feed("\x1b[H\x1b[0mgarbage");
  EXPECT_EQ(presenter.Frame(screen), "");
  presenter.Invalidate();
  view.Feed(presenter.Frame(screen));
  EXPECT_TRUE(Shows(view, screen, 2, 10));
  EXPECT_EQ(view.At(1, 1).ch, U' ');
}

}  // namespace
}  // namespace pty_test
