// The built joygauge on a pseudo-terminal: its start-up screen as a terminal shows it, every
// frame over a moving stick, nothing written while the sticks are still, and its endings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

  // Every marker shows, and only in column 9.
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

// Each row shows one marker, its axis's letter; the columns, or nothing when a row does not.
std::optional<std::array<int, 4>> Markers(const VtermView& view) {
  std::array<int, 4> columns{};
  for (size_t i = 0; i < kMarkerRows.size(); ++i) {
    for (int column = 1; column <= 80; ++column) {
      const char32_t ch = view.At(kMarkerRows[i], column).ch;
      if (ch == U' ') continue;
      if (columns[i] != 0 || ch != (i % 2 == 0 ? U'X' : U'Y')) return std::nullopt;
      columns[i] = column;
    }
    if (columns[i] == 0) return std::nullopt;
  }
  return columns;
}

// The tester over an SDL virtual joystick sweeping all four axes, on a terminal with
// synchronized output, so that the output falls apart into its frames.
TEST(JoygaugePty, OverAMovingStickEveryFrameShowsAllFourMarkers) {
  PtyOptions options;
  options.arguments = {"moving"};
  options.synchronizedOutput = true;
  PtySession session(STICK_DRIVER_PATH, options);
  ASSERT_TRUE(session.WaitForText("Joystick  Tester")) << session.View().Text();
  session.Pump(800);
  session.Send("\x1bOP");
  ASSERT_TRUE(session.WaitExit().has_value());

  constexpr std::string_view kFrameEnd = "\x1b[?2026l";
  const std::string& output = session.Output();
  VtermView view(80, 25);
  std::array<std::set<int>, 4> columnsSeen;
  int frames = 0;
  for (size_t from = 0, end; (end = output.find(kFrameEnd, from)) != std::string::npos;
       from = end + kFrameEnd.size()) {
    view.Feed(std::string_view(output).substr(from, end + kFrameEnd.size() - from));
    ++frames;
    const auto markers = Markers(view);
    ASSERT_TRUE(markers.has_value()) << "frame " << frames << "\n" << view.Text();
    for (size_t i = 0; i < 4; ++i) columnsSeen[i].insert((*markers)[i]);
    ASSERT_TRUE(view.Contains("Joystick  Tester")) << "frame " << frames;
  }
  EXPECT_GE(frames, 10);
  for (size_t i = 0; i < 4; ++i) EXPECT_GE(columnsSeen[i].size(), 5u) << "axis " << i;
}

TEST(JoygaugePty, WithTheSticksStillNothingIsWrittenAfterTheFirstScreen) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    std::array<int, 4> columns;
  };
  const Case cases[] = {
      {"no stick", JOYGAUGE_PATH, {}, {9, 9, 9, 9}},
      // The driver holds the axes at 77, 117, 157 and 197.
      {"a still virtual stick", STICK_DRIVER_PATH, {"still"}, {28, 38, 48, 58}},
      // Waits with no time limit: only the terminal, or the node, wakes it.
      {"a still stick on a node", STICK_DRIVER_PATH, {"still", "--node-pipe"}, {28, 38, 48, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.arguments = c.arguments;
    PtySession session(c.program, options);
    ASSERT_TRUE(session.WaitUntil([&] { return Markers(session.View()) == c.columns; }))
        << session.View().Text();
    session.Pump(50);
    const size_t written = session.Output().size();
    session.Pump(400);
    EXPECT_EQ(session.Output().size(), written) << "bytes written with nothing moving";
    // A terminal that needs a redraw gets the last whole frame.
    session.Resize(60, 20);
    EXPECT_TRUE(session.WaitForText("needs a terminal of at least 80x25")) << session.View().Text();
    session.Resize(80, 25);
    EXPECT_TRUE(session.WaitUntil([&] {
      return session.View().Contains("Joystick  Tester") && Markers(session.View()) == c.columns;
    })) << session.View().Text();
    session.Send("\x1bOP");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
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
  // No stick all along: said once, after the screen is left.
  session.Pump(100);
  const std::string& out = session.Output();
  const std::string notice = "joygauge: no joystick was found during the run\r\n";
  ASSERT_NE(out.find(notice), std::string::npos) << out;
  EXPECT_GT(out.find(notice), out.rfind("\x1b[?1049l"));
  EXPECT_EQ(out.find(notice), out.rfind(notice));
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
