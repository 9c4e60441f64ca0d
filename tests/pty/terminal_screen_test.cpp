// What a real terminal shows of varncfg: every cell of its title screen with the glyph and
// colours of the screen model, across resizes, a too-small terminal and true colour.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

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

using console::ColourMode;

// Every cell of the 80x25 screen matches the model, `top` rows and `left` columns in from the
// terminal's corner, in the colours of `mode`; returns the first difference.
::testing::AssertionResult ShowsScreen(const VtermView& view, const Screen& screen,
                                       ColourMode mode = ColourMode::Cube256, int top = 0,
                                       int left = 0) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& want = screen.At(row, column);
      const ViewCell got = view.At(top + row, left + column);
      const char32_t glyph = want.ch == 0 ? U' ' : console::Cp437Glyph(want.ch);
      if (got.ch != glyph || !ShowsPcColours(got, want.attr, mode))
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << ": want U+" << std::hex
               << static_cast<uint32_t>(glyph) << std::dec << " fg "
               << console::Foreground(want.attr) << " bg " << console::Background(want.attr)
               << ", got U+" << std::hex << static_cast<uint32_t>(got.ch) << std::dec << " "
               << DescribeColours(got) << "\n"
               << view.Text();
    }
  }
  return ::testing::AssertionSuccess();
}

// Everything around the screen is blank and black, as a monitor shows it.
::testing::AssertionResult BlackAround(const VtermView& view, int columns, int rows,
                                       ColourMode mode = ColourMode::Cube256) {
  const int top = (rows - console::kRows) / 2, left = (columns - console::kColumns) / 2;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (row > top && row <= top + console::kRows && column > left &&
          column <= left + console::kColumns)
        continue;
      const ViewCell cell = view.At(row, column);
      if (cell.ch != U' ' || !ShowsPcColours(cell, console::MakeAttribute(0, 0), mode))
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << ": " << DescribeColours(cell);
    }
  }
  return ::testing::AssertionSuccess();
}

bool TitleShown(PtySession& session, int top = 0, int left = 0) {
  return session.WaitUntil(
      [&] { return ShowsScreen(session.View(), TitleScreen(), ColourMode::Cube256, top, left); },
      3000);
}

size_t Count(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalScreen, TitleScreenCellByCell) {
  PtySession session(VARNCFG_PATH);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  EXPECT_TRUE(session.View().AltScreen());
  EXPECT_FALSE(session.View().CursorVisible());
  EXPECT_TRUE(ShowsScreen(session.View(), TitleScreen()));
}

// The colours each kind of terminal is asked for, as it shows them: the pause prompt's brown
// is VGA's AA5500 where the terminal can show it, else the 256-colour palette's AF5F00, else
// the palette's dark yellow.
TEST(TerminalScreen, EachTerminalShowsThePcColoursItCan) {
  struct Terminal {
    const char* name;
    PtyOptions options;
    ColourMode mode;
  };
  auto terminal = [](std::string term, std::vector<std::string> environment = {},
                     std::string secondary = "") {
    PtyOptions options;
    options.term = std::move(term);
    options.environment = std::move(environment);
    options.secondaryAttributes = std::move(secondary);
    return options;
  };
  PtyOptions kitty = terminal("xterm-256color");
  kitty.kittyKeyboard = true;
  const Terminal terminals[] = {
      {"COLORTERM=truecolor", terminal("xterm-256color", {"COLORTERM=truecolor"}), ColourMode::Rgb},
      {"xterm, known by its answer", terminal("xterm", {}, "\x1b[>41;379;0c"), ColourMode::Rgb},
      {"a kitty protocol terminal", kitty, ColourMode::Rgb},
      {"a 256-colour terminal", terminal("xterm-256color"), ColourMode::Cube256},
      {"a 16-colour terminal", terminal("xterm"), ColourMode::Ansi16},
      {"the Linux console, bright as bold", terminal("linux"), ColourMode::Linux16},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    PtySession session(VARNCFG_PATH, t.options);
    ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
    EXPECT_TRUE(session.WaitUntil([&] {
      return ShowsScreen(session.View(), TitleScreen(), t.mode);
    })) << ShowsScreen(session.View(), TitleScreen(), t.mode).message();
    // The next screen too: the bright white on blue after the brown prompt stays bright, and
    // the black on brown after it stays black, on the Linux console too.
    session.Send(" ");
    const auto next =
        console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script().Type(" "));
    EXPECT_TRUE(session.WaitUntil([&] {
      return ShowsScreen(session.View(), next.outcome.screen, t.mode);
    })) << ShowsScreen(session.View(), next.outcome.screen, t.mode).message();
  }
}

TEST(TerminalScreen, LargerTerminalsShowTheScreenCentredOnBlackAndResizesRedraw) {
  PtySession session(VARNCFG_PATH);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));

  // Larger: the same screen in the middle, black all round, also after a second resize.
  session.Resize(100, 30);
  ASSERT_TRUE(TitleShown(session, 2, 10));
  EXPECT_TRUE(session.WaitUntil([&] { return BlackAround(session.View(), 100, 30); }))
      << BlackAround(session.View(), 100, 30).message();
  session.Resize(133, 41);
  ASSERT_TRUE(TitleShown(session, 8, 26));
  EXPECT_TRUE(session.WaitUntil([&] { return BlackAround(session.View(), 133, 41); }));

  // Smaller than 80x25: a message naming both sizes and how to enlarge it; the keys typed
  // meanwhile act on nothing, as nobody sees what they would do.
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("80x25")) << session.View().Text();
  EXPECT_TRUE(session.View().Contains("60x20")) << session.View().Text();
  EXPECT_TRUE(session.View().Contains("xterm -geometry 80x25")) << session.View().Text();
  session.Send(" ");
  session.Pump(100);
  session.Send("  y");
  session.Pump(100);

  // Large enough again: fully redrawn, still the title.
  session.Resize(80, 25);
  EXPECT_TRUE(TitleShown(session));

  // The pause takes the next key: the next screen appears.
  session.Send(" ");
  EXPECT_TRUE(session.WaitUntil([&] { return !ShowsScreen(session.View(), TitleScreen()); }));
  const auto next =
      console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script().Type(" "));
  EXPECT_TRUE(session.WaitUntil([&] { return ShowsScreen(session.View(), next.outcome.screen); }));
}

// Most terminals open at 80x24: the program asks for one more row and gives the old size
// back at the end, or, where the terminal does not take the request, says how in the message.
// A wider terminal keeps its width; a size the user chose meanwhile stays.
TEST(TerminalScreen, ASmallTerminalIsAskedFor25RowsAndGivenItsSizeBack) {
  struct Row {
    const char* name;
    int columns;
    int rows;
    bool honoured;
    const char* request;
    bool userResizes;      // to 100x30 during the run
    const char* giveBack;  // none: nothing is given back
  } rows[] = {
      {"80x24, resize honoured", 80, 24, true, "\x1b[8;25;80t", false, "\x1b[8;24;80t"},
      {"80x24, resize ignored", 80, 24, false, "\x1b[8;25;80t", false, nullptr},
      {"120x24 keeps its width", 120, 24, true, "\x1b[8;25;120t", false, "\x1b[8;24;120t"},
      {"a size the user chose", 80, 24, true, "\x1b[8;25;80t", true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyOptions options;
    options.columns = row.columns;
    options.rows = row.rows;
    options.honourResize = row.honoured;
    PtySession session(KEYECHO_PATH, options);
    if (row.honoured) {
      ASSERT_TRUE(session.WaitForText("KEYECHO READY")) << session.View().Text();
    } else {
      ASSERT_TRUE(session.WaitForText("xterm -geometry 80x25")) << session.View().Text();
      EXPECT_TRUE(session.View().Contains("this one is 80x24"));
    }
    // Asked once the answers are in, which may be after the first frame.
    EXPECT_TRUE(session.WaitUntil([&] { return Count(session.Output(), row.request) > 0; }))
        << session.Output().substr(0, 200);
    EXPECT_EQ(Count(session.Output(), row.request), 1u);
    if (row.userResizes) {
      session.Resize(100, 30);
      session.Pump(100);
    }
    session.Signal(SIGTERM);
    ASSERT_TRUE(session.WaitExit());
    // Only a size we asked for and got is given back.
    if (row.giveBack != nullptr) {
      EXPECT_EQ(Count(session.Output(), row.giveBack), 1u);
    }
    EXPECT_EQ(Count(session.Output(), "\x1b[8;24;"), row.giveBack != nullptr ? 1u : 0u);
  }
}

// The first frame is the program's first screen, however long the terminal takes to answer.
TEST(TerminalScreen, StartsAtOnceOnATerminalThatAnswersNothing) {
  PtyOptions options;
  options.answerQueries = false;
  PtySession session(VARNCFG_PATH, options);
  EXPECT_TRUE(session.WaitForText("Press Any Key To Continue", 1000));
  EXPECT_TRUE(ShowsScreen(session.View(), TitleScreen()));
  EXPECT_EQ(Count(session.Output(), "\x1b[2J"), 1u) << "a frame before the title";
}

TEST(TerminalScreen, SynchronizedOutputWrapsEveryFrame) {
  PtyOptions options;
  options.synchronizedOutput = true;
  PtySession session(VARNCFG_PATH, options);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  // The answer comes after the first frame; the frames after it are wrapped.
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil([&] { return !ShowsScreen(session.View(), TitleScreen()); }));
  session.Pump(50);
  session.Send(" ");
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
  // Leaving ends no frame that was not begun.
  session.Signal(SIGTERM);
  ASSERT_TRUE(session.WaitExit());
  EXPECT_EQ(Count(out, "\x1b[?2026l"), Count(out, "\x1b[?2026h"));
}

}  // namespace
}  // namespace pty_test

namespace pty_test {
namespace {

using console::PcKey;
using console::testing::Script;

// Types each key as its own burst, letting the program take it before the next.
void TypeKeys(PtySession& session, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    session.Send(key);
    session.Pump(25);
  }
}

std::string ConfigFile(const std::vector<int>& scans, int tolerance) {
  std::string bytes;
  for (int scan : scans) bytes += static_cast<char>(scan + 128);
  bytes += static_cast<char>(tolerance);
  return bytes + "\r\n";
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

struct FullRun {
  const char* name;
  std::vector<std::string> keys;  // as the terminal sends them, up to the closing screen
  Script model;                   // the same keystrokes for the in-process run
  std::string file;
};

TEST(TerminalScreen, WholeRunsWithTerminalKeysWriteTheFileAndShowTheModelsScreens) {
  const FullRun runs[] = {
      {"defaults",
       {" ", " ", "n", "n", "3", "\r"},
       Script().Type("  nn3\r"),
       ConfigFile({4, 0, 9, 0, 6, 4, 7, 4, 5, 4, 49, 70}, 3)},
      {"every slot reassigned",
       {" ",        " ",  "y",        "a", "B", "\x03",  "\033d",   "7", "/", "\x1bOP",
        "\x1b[21~", "\t", "\x1b[24~", "n", "y", "\033m", "\x1b[2~", "n", "7", "\r"},
       Script()
           .Type("  ya")
           .Key(PcKey::B, console::kShift)
           .Key(PcKey::C, console::kCtrl)
           .Key(PcKey::D, console::kAlt)
           .Type("7/")
           .Key(PcKey::F1)
           .Key(PcKey::F10)
           .Key(PcKey::Tab)
           .Key(PcKey::F12)
           .Type("ny")
           .Key(PcKey::M, console::kAlt)
           .Key(PcKey::Insert)
           .Type("n7\r"),
       ConfigFile({30, 48, 46, 32, 8, 53, 59, 68, 15, 0, 50, 82}, 7)},
  };
  for (const FullRun& run : runs) {
    SCOPED_TRACE(run.name);
    PtySession session(VARNCFG_PATH);
    ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
    TypeKeys(session, run.keys);
    // The closing screen, cell for cell as the in-process run with the same keys has it.
    const auto model = console::testing::RunScripted(varncfg::RunVarncfg, run.model);
    ASSERT_TRUE(model.ranOut) << model.ranOutWhere;
    EXPECT_TRUE(session.WaitUntil([&] {
      return ShowsScreen(session.View(), model.outcome.screen);
    })) << ShowsScreen(session.View(), model.outcome.screen).message();
    EXPECT_EQ(model.files.size(), 1u) << "the file is written while the closing screen shows";
    session.Send("x");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadWholeFile(session.Directory() + "/VARN_FAL.CFG"), run.file);
  }
}

TEST(TerminalScreen, ScrollLockFromAKittyTerminalIsAssignable) {
  PtyOptions options;
  options.kittyKeyboard = true;
  PtySession session(VARNCFG_PATH, options);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  // Space, space, y, then Scroll Lock for the first hat slot, all as kitty key reports.
  TypeKeys(session, {"\x1b[32u", "\x1b[32u", "\x1b[121u", "\x1b[57359u"});
  const VtermView& view = session.View();
  EXPECT_TRUE(session.WaitUntil([&] {
    return view.At(16, 11).ch == U'S' && view.At(16, 12).ch == U'/' && view.At(16, 13).ch == U'L';
  })) << view.Text();
}

}  // namespace
}  // namespace pty_test
