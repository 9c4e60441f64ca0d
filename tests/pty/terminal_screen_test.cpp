// What a real terminal shows of varncfg: every cell of its title screen with the glyph and
// colours of the screen model, across resizes, a too-small terminal and true colour.
#include <gtest/gtest.h>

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
               << ColourIndex(got.fg) << " bg " << ColourIndex(got.bg) << (got.bold ? " bold" : "")
               << "\n"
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
