// The built joygauge on a pseudo-terminal: its start-up screen as a terminal shows it, and
// its endings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <string>

#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

constexpr std::array<int, 4> kMarkerRows{7, 8, 16, 17};

// Bright white on blue, as a 256-colour terminal shows it.
bool WhiteOnBlue(const ViewCell& cell) {
  return ShowsPcColours(cell, console::MakeAttribute(15, 1), console::ColourMode::Cube256);
}

std::u32string Expected(int row) {
  std::u32string line(80, U' ');
  const auto put = [&](int column, std::u32string_view text) {
    line.replace(static_cast<size_t>(column - 1), text.size(), text);
  };
  const std::u32string_view ruler =
      U"┌────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┐";
  switch (row) {
    case 2: put(32, U"Joystick  Tester"); break;
    case 4: put(35, U"Joystick A"); break;
    case 5: put(10, ruler); break;
    case 13: put(35, U"Joystick B"); break;
    case 14: put(10, ruler); break;
    case 22: put(12, U"This program does not indicate centering - only movement"); break;
    case 23: put(27, U"Press the `F1' key to quit"); break;
    default: break;
  }
  return line;
}

bool IsMarkerRow(int row) { return row == 7 || row == 8 || row == 16 || row == 17; }

TEST(JoygaugePty, StartUpScreenWithoutJoystick) {
  PtySession session(JOYGAUGE_PATH);
  ASSERT_TRUE(session.WaitForText("Joystick  Tester")) << session.View().Text();
  session.Pump(100);

  // Each row is blanked before its marker is drawn again, so a frame may catch a marker row
  // empty; over a few frames every marker must show, and only in column 9.
  std::array<bool, 4> seen{};
  const bool allSeen = session.WaitUntil([&] {
    for (size_t i = 0; i < kMarkerRows.size(); ++i) {
      const int row = kMarkerRows[i];
      for (int column = 1; column <= 80; ++column) {
        const char32_t ch = session.View().At(row, column).ch;
        if (ch == U' ') continue;
        EXPECT_EQ(column, 9) << "row " << row;
        EXPECT_EQ(ch, i % 2 == 0 ? U'X' : U'Y') << "row " << row;
        seen[i] = true;
      }
    }
    return seen == std::array<bool, 4>{true, true, true, true};
  });
  EXPECT_TRUE(allSeen) << session.View().Text();

  const VtermView& view = session.View();
  for (int row = 1; row <= 25; ++row) {
    const std::u32string expected = Expected(row);
    for (int column = 1; column <= 80; ++column) {
      const ViewCell cell = view.At(row, column);
      EXPECT_TRUE(WhiteOnBlue(cell)) << "row " << row << ", column " << column;
      if (IsMarkerRow(row)) continue;  // checked above
      ASSERT_EQ(cell.ch, expected[static_cast<size_t>(column - 1)])
          << "row " << row << ", column " << column << "\n"
          << view.Text();
    }
  }
}

TEST(JoygaugePty, F1EndsWithStatusZeroAndOtherKeysDoNot) {
  PtySession session(JOYGAUGE_PATH);
  ASSERT_TRUE(session.WaitForText("Press the `F1' key to quit")) << session.View().Text();
  session.Send("q\r\x1b[15~ \x03");  // letters, Enter, F5, blank, Ctrl+C: all ignored
  EXPECT_FALSE(session.WaitExit(300).has_value()) << "a key other than F1 ended the tester";
  session.Send("\x1b[1;2P");  // Shift+F1
  const auto status = session.WaitExit();
  ASSERT_TRUE(status.has_value()) << session.View().Text();
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), CookedSettings()))
      << DescribeSettings(session.Settings());
  EXPECT_FALSE(session.View().AltScreen());
}

// SDL is kept from turning these into quit events nobody reads: the tester dies of them, with
// the terminal restored.
TEST(JoygaugePty, TerminatingSignalsStillEndIt) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    PtySession session(JOYGAUGE_PATH);
    ASSERT_TRUE(session.WaitForText("Joystick  Tester")) << session.View().Text();
    session.Signal(sig);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status.has_value()) << "the tester lived through the signal";
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), sig);
    EXPECT_TRUE(SameSettings(session.Settings(), CookedSettings()))
        << DescribeSettings(session.Settings());
  }
}

}  // namespace
}  // namespace pty_test
