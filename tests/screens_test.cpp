// The frames, the pause and the five information screens on the scripted console: whole
// screens against fixtures, plus the cells and states the next stage depends on.
#include <gtest/gtest.h>

#include "config/screen_texts.hpp"
#include "config/varncfg.hpp"
#include "console/cp437.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using console::Cp437;
using console::PcKey;
using console::testing::RunScripted;
using console::testing::Script;
using console::testing::ScriptedRun;
using varn::testing::CellText;
using varn::testing::ColoursAre;
using varn::testing::MatchesFixture;

// Runs one screen after EnterProgram and returns what is left on the console. With the default
// empty script, a screen that waits for a key stops at that wait and ranOut is set.
ScriptedRun Show(void (*what)(), const Script& script = Script()) {
  return RunScripted(
      [what] {
        EnterProgram();
        what();
      },
      script);
}

struct ScreenCase {
  const char* fixture;
  void (*show)();
  // Must be exact: too few keys run the script out and too many show up in keysLeft.
  int keys;  // keys the screen waits for
  int cursorRow, cursorColumn;
};

// Every screen returns with 15 on 1 in force; where the cursor stands is what the next
// stage starts from.
TEST(InformationScreens, MatchTheirFixtures) {
  const ScreenCase cases[] = {
      {"title", ShowTitleScreen, 0, 24, 79},
      {"hat_intro", ShowHatIntroduction, 1, 12, 1},
      {"buttons_intro", ShowButtonsIntroduction, 0, 13, 1},
      {"tolerance_intro", ShowToleranceIntroduction, 0, 16, 1},
      {"closing", ShowClosingScreen, 0, 23, 70},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    Script script;
    // Any key that ends a wait would do; only the hat introduction needs one, between its two
    // pages.
    for (int i = 0; i < c.keys; ++i) script.Key(PcKey::Space);
    const ScriptedRun run = Show(c.show, script);
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(run.keysLeft, 0u);
    const console::Screen& s = run.outcome.screen;
    EXPECT_TRUE(MatchesFixture(s, c.fixture));
    EXPECT_EQ(s.CursorRow(), c.cursorRow);
    EXPECT_EQ(s.CursorColumn(), c.cursorColumn);
    EXPECT_EQ(s.Attribute(), console::MakeAttribute(15, 1));
  }
}

TEST(InformationScreens, HatIntroductionPageOneWaitsWithThePrompt) {
  // With no key to read, the run stops in the wait after page 1, before page 2 is drawn.
  const ScriptedRun run = Show(ShowHatIntroduction);
  ASSERT_TRUE(run.ranOut);
  const console::Screen& s = run.outcome.screen;
  EXPECT_TRUE(MatchesFixture(s, "hat_intro_page1"));
  // The twelve lines of page 1 fill rows 2 to 13, so the last one is in row 13, just above the
  // frame's bottom.
  EXPECT_EQ(CellText(s, 13, 13, 66), Texts().hatPage1.back());
  EXPECT_EQ(CellText(s, 25, 23, 56), "  < Press Any Key To Continue >   ");
  EXPECT_TRUE(ColoursAre(s, 25, 23, 56, 0, 14));
}

TEST(InformationScreens, PageTwoLeavesNoTraceOfPageOne) {
  const console::Screen s = Show(ShowHatIntroduction, Script().Key(PcKey::Space)).outcome.screen;
  // Page 2 has ten lines and ends in row 11, so rows 12 and 13 are where page 1 would still show.
  // All 58 cells between the borders must be blank, including the margins beside the text.
  for (int row = 12; row <= 13; ++row) {
    EXPECT_EQ(CellText(s, row, 11, 68), std::string(58, ' ')) << "row " << row;
    EXPECT_TRUE(ColoursAre(s, row, 11, 68, 14, 1));
  }
  // The last line of page 2 is shorter than the frame's text width: the rest is frame blank.
  EXPECT_EQ(CellText(s, 11, 13, 66), Texts().hatPage2.back() + std::string(6, ' '));
}

TEST(InformationScreens, TitleBannerAndBoxSitWhereTheyShould) {
  const console::Screen s = Show(ShowTitleScreen).outcome.screen;
  const std::string red = CellText(s, 2, 10, 69);
  // The banner rows are 60 cells wide and start in column 10 with a blank, so the corner itself is
  // in column 11.
  EXPECT_EQ(CellText(s, 2, 10, 12), Cp437(" ╔═"));
  EXPECT_EQ(CellText(s, 7, 67, 69), Cp437("═╝ "));
  for (int row = 2; row <= 7; ++row) EXPECT_TRUE(ColoursAre(s, row, 10, 69, 15, 4));
  // The box is 76 cells by 16 rows, which puts its corners at row 9, column 3 and row 24, column
  // 78.
  EXPECT_EQ(CellText(s, 9, 3, 3), Cp437("┌"));
  EXPECT_EQ(CellText(s, 24, 78, 78), Cp437("┘"));
  EXPECT_EQ(CellText(s, 23, 3, 5), Cp437("│  "));
  // The border and two blanks take columns 3 to 5, so the 70 cells of text run from column 6 to
  // 75.
  EXPECT_EQ(CellText(s, 10, 6, 75), Texts().description.front());
  for (int row = 9; row <= 24; ++row) EXPECT_TRUE(ColoursAre(s, row, 1, 80, 15, 1));
  EXPECT_TRUE(ColoursAre(s, 1, 1, 80, 15, 1));  // nothing scrolled up into row 1
  EXPECT_EQ(CellText(s, 25, 1, 80), std::string(80, ' '));
}

TEST(InformationScreens, ToleranceWarningStandsBelowTheFrameInTextColours) {
  const console::Screen s = Show(ShowToleranceIntroduction).outcome.screen;
  // The frame ends in row 14, and the warning in the next row lines up with the text columns
  // inside it, 13 to 66.
  EXPECT_EQ(CellText(s, 15, 13, 66), "    WARNING : A ZERO VALUE HERE WILL CRASH THE TSR    ");
  EXPECT_TRUE(ColoursAre(s, 15, 13, 66, 15, 1));
  EXPECT_EQ(CellText(s, 14, 10, 10), Cp437("╚"));
}

TEST(InformationScreens, ClosingContactBlocks) {
  const console::Screen s = Show(ShowClosingScreen).outcome.screen;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(CellText(s, 19 + i, 10, 31), Texts().leftContact[static_cast<size_t>(i)]);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(CellText(s, 19 + i, 48, 69), Texts().rightContact[static_cast<size_t>(i)]);
  // The right block reaches row 23. A line end in row 24 would scroll the window and take this
  // corner out of row 1.
  EXPECT_EQ(CellText(s, 1, 10, 10), Cp437("╔"));  // nothing scrolled
}

// A frame over text wipes its interior, leaves everything outside it alone, and leaves its
// own colours and the cursor where the callers expect them.
TEST(Frames, BlankTheirInteriorAndLeaveTheRestAlone) {
  // One frame with the rectangle it should cover, borders included, and the cursor and colours it
  // should leave behind.
  struct FrameCase {
    const char* name;
    void (*draw)();
    int top, bottom, left, right;
    int cursorRow, cursorColumn;
    int fg, bg;
  } cases[] = {
      {"large",
       [] {
         DrawLargeFrame({14, 1});
       },
       1, 14, 10, 69, 15, 1, 14, 1},
      {"small",
       [] {
         DrawSmallFrame({15, 4});
       },
       17, 22, 28, 69, 22, 70, 15, 4},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptedRun run = RunScripted(
        [&c] {
          // Fills the whole screen with 'x' in colours neither frame uses, so any cell a frame
          // touches or misses can be told by both its character and its colour.
          console::SetColours(7, 2);
          console::ClearScreen();
          for (int row = 1; row <= 25; ++row) {
            // Each row is placed explicitly, so filling all 80 columns needs no line end and
            // nothing scrolls, not even at row 25.
            console::MoveCursor(row, 1);
            console::WriteText(console::RepeatChar(80, 'x'));
          }
          c.draw();
        },
        Script());
    const console::Screen& s = run.outcome.screen;
    // The two frames end differently: the large one at the start of the row below it, the small
    // one just past its bottom right corner.
    EXPECT_EQ(s.CursorRow(), c.cursorRow);
    EXPECT_EQ(s.CursorColumn(), c.cursorColumn);
    EXPECT_EQ(s.Attribute(), console::MakeAttribute(c.fg, c.bg));
    // 60 for the large frame, 69 - 10 + 1, and 42 for the small one. Less the two corners, that
    // leaves bars of 58 and 40.
    const int width = c.right - c.left + 1;
    EXPECT_EQ(
        CellText(s, c.top, c.left, c.right), Cp437("╔") + [&] {
          std::string bar;
          for (int i = 0; i < width - 2; ++i) bar += Cp437("═");
          return bar;
        }() + Cp437("╗"));
    EXPECT_EQ(CellText(s, c.bottom, c.left, c.left), Cp437("╚"));
    EXPECT_EQ(CellText(s, c.bottom, c.right, c.right), Cp437("╝"));
    // Runs over the border rows too, since the frame's colours must cover the whole rectangle and
    // the text beside it must survive in every row.
    for (int row = c.top; row <= c.bottom; ++row) {
      EXPECT_TRUE(ColoursAre(s, row, c.left, c.right, c.fg, c.bg));
      EXPECT_EQ(CellText(s, row, 1, c.left - 1), std::string(static_cast<size_t>(c.left - 1), 'x'));
      EXPECT_EQ(CellText(s, row, c.right + 1, 80),
                std::string(static_cast<size_t>(80 - c.right), 'x'));
      EXPECT_TRUE(ColoursAre(s, row, c.right + 1, 80, 7, 2));
      // The top and bottom rows hold the bars compared above; only the rows between them have a
      // blank interior.
      if (row != c.top && row != c.bottom) {
        EXPECT_EQ(CellText(s, row, c.left, c.left), Cp437("║"));
        EXPECT_EQ(CellText(s, row, c.left + 1, c.right - 1),
                  std::string(static_cast<size_t>(width - 2), ' '));
      }
    }
    // The row under the frame, 15 or 23, must be intact even where the cursor has moved on to it.
    EXPECT_EQ(CellText(s, c.bottom + 1, 1, 80), std::string(80, 'x'));
  }
}

// Row 25 is filled with 'x' in 7 on 2, so "blanked" and "never written" can be told apart.
void FillStatusRowThenWait() {
  EnterProgram();
  console::SetColours(7, 2);
  console::MoveCursor(25, 1);
  console::WriteText(console::RepeatChar(80, 'x'));
  // Two waits in a row, so the second one starts on a status line that the first has already
  // blanked.
  WaitForAnyKey();
  WaitForAnyKey();
}

TEST(WaitForAnyKey, BlanksOnlyTheStatusLineAndConsumesTheKey) {
  // Two keys typed ahead end both waits at once; a third wait would run the script out.
  const ScriptedRun run = RunScripted(FillStatusRowThenWait, Script().Key(PcKey::A).Key(PcKey::B));
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 25, 1, 9), std::string(9, 'x'));
  EXPECT_TRUE(ColoursAre(s, 25, 1, 9, 7, 2));
  // The wait clears only columns 10 to 69, in 15 on 1. The 9 cells to the left and 11 to the right
  // keep their 'x' and their colours.
  EXPECT_EQ(CellText(s, 25, 10, 69), std::string(60, ' '));
  EXPECT_TRUE(ColoursAre(s, 25, 10, 69, 15, 1));
  EXPECT_EQ(CellText(s, 25, 70, 80), std::string(11, 'x'));
  // The cursor stays just past the 60 blanked cells, and text written next without a move would
  // start there.
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.CursorColumn(), 70);
  EXPECT_EQ(s.Attribute(), console::MakeAttribute(15, 1));
  EXPECT_EQ(CellText(s, 24, 1, 80), std::string(80, ' '));  // no scroll
}

TEST(WaitForAnyKey, WhichKeysEndTheWait) {
  struct KeyCase {
    const char* name;
    Script script;
    bool ends;
  } cases[] = {
      {"F12", Script().Key(PcKey::F12), true},
      {"arrow", Script().Key(PcKey::Left), true},
      {"Enter", Script().Key(PcKey::Enter), true},
      {"Scroll Lock alone", Script().Key(PcKey::ScrollLock), false},
      {"Caps Lock alone", Script().Key(PcKey::CapsLock), false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EndProgram is reached only if the wait ends. A key that does not end it leaves the script
    // empty, and the run stops in the same wait.
    const ScriptedRun run = RunScripted(
        [] {
          EnterProgram();
          WaitForAnyKey();
          console::EndProgram(0);
        },
        c.script);
    EXPECT_EQ(run.ranOut, !c.ends) << run.ranOutWhere;
    // Zero in every case: a lock key is taken from the script as well, it just does not end the
    // wait.
    EXPECT_EQ(run.keysLeft, 0u);
  }
}

TEST(WaitForAnyKey, ShowsThePromptWhileWaiting) {
  const ScriptedRun run = RunScripted(
      [] {
        EnterProgram();
        WaitForAnyKey();
      },
      Script());
  ASSERT_TRUE(run.ranOut);
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 25, 23, 56), "  < Press Any Key To Continue >   ");
  EXPECT_TRUE(ColoursAre(s, 25, 23, 56, 0, 14));
  // The cells left of the prompt keep 15 on 1, so the prompt's colours start exactly at column 23.
  EXPECT_TRUE(ColoursAre(s, 25, 1, 22, 15, 1));
  // The prompt is 34 cells from column 23, which leaves the cursor in column 57.
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.CursorColumn(), 57);
}

// The fixture form itself: what is written reads back the same, and a difference is named
// by its cell.
TEST(ScreenFixture, RoundTripsAndNamesDifferences) {
  using varn::testing::DiffImages;
  using varn::testing::FormatFixture;
  using varn::testing::ParseFixture;
  using varn::testing::ScreenImage;
  ScreenImage image;
  // The glyph is a remainder of 255 plus 1, so it runs through 1 to 255 and is never 0: row 1,
  // column 1 gives 82. The attributes run through 0 to 79, so glyph and colour do not repeat in
  // step.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      image.At(row, column) = {static_cast<uint8_t>((row * 80 + column) % 255 + 1),
                               static_cast<uint8_t>((row + column) % 80)};
  image.cursorRow = 22;
  // One past the last column is a real cursor position: it is where a write that fills the row
  // leaves it.
  image.cursorColumn = 81;
  image.attribute = console::MakeAttribute(0, 14);

  std::string error;
  std::vector<std::string> comments;
  // The comments must come back too, so a fixture's notes survive being read and written again.
  const auto back = ParseFixture(FormatFixture(image, {"every byte but 0"}), &error, &comments);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(DiffImages(image, *back), std::vector<std::string>{});
  EXPECT_EQ(comments, std::vector<std::string>{"every byte but 0"});

  // Changes one cell in both glyph and colours, and the cursor. Two differences are expected,
  // because a cell is reported once however much of it differs.
  ScreenImage changed = image;
  changed.At(3, 12).ch = 'B';
  changed.At(3, 12).attr = console::MakeAttribute(14, 1);
  changed.cursorColumn = 80;
  const auto diffs = DiffImages(image, changed);
  ASSERT_EQ(diffs.size(), 2u);
  EXPECT_NE(diffs[0].find("row 3 col 12: expected"), std::string::npos) << diffs[0];
  EXPECT_NE(diffs[0].find("actual 'B' (0x42) 14 on 1"), std::string::npos) << diffs[0];
  EXPECT_NE(diffs[1].find("cursor"), std::string::npos);

  // Puts a plain ASCII letter at the end of row 1 in place of byte 161, so that erasing a single
  // byte below removes exactly one glyph.
  image.At(1, 80).ch = 'Z';
  std::string text = FormatFixture(image, {});
  // Finds the first row end after the word "glyphs" and drops the character before it, leaving 79
  // glyphs where the parser wants 80.
  text.erase(text.find("|\n", text.find("glyphs")) - 1, 1);  // a glyph row one short
  EXPECT_FALSE(ParseFixture(text, &error));
  EXPECT_NE(error.find("80 glyphs"), std::string::npos) << error;
}

}  // namespace
}  // namespace varncfg
