// The hat diagram and the button caps as the review loops draw them.
#include <gtest/gtest.h>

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

console::Screen HatDiagramAfterIntroduction() {
  const ScriptedRun run = RunScripted(
      [] {
        EnterProgram();
        ShowHatIntroduction();
        DrawHatDiagram();
      },
      Script().Key(PcKey::Space));
  EXPECT_FALSE(run.ranOut) << run.ranOutWhere;
  return run.outcome.screen;
}

TEST(HatDiagram, AfterTheHatIntroductionMatchesItsFixture) {
  const console::Screen s = HatDiagramAfterIntroduction();
  EXPECT_TRUE(MatchesFixture(s, "hat_diagram"));
  EXPECT_EQ(s.CursorRow(), 24);
  EXPECT_EQ(s.CursorColumn(), 17);
  EXPECT_EQ(s.Attribute(), console::MakeAttribute(14, 1));
}

// The review loop rewrites labels at LabelPositions, so the fixed labels must stand exactly
// in those fields, each the default label in label colours.
TEST(HatDiagram, FixedLabelsFillTheLabelPositionFields) {
  const console::Screen s = HatDiagramAfterIntroduction();
  LoadTables();
  for (int slot = 1; slot <= kHatSlots; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const ScreenPosition at = LabelPositions[slot];
    EXPECT_EQ(CellText(s, at.row, at.column, at.column + 2), DefaultAssignments()[slot].Label);
    // Row 18 stops at column 18: the last cell of slot 4's field keeps the introduction's
    // blank on blue.
    const int lastYellow = (at.row == 18 && at.column == 17) ? at.column + 1 : at.column + 2;
    EXPECT_TRUE(ColoursAre(s, at.row, at.column, lastYellow, 14, 1));
  }
  EXPECT_TRUE(ColoursAre(s, 18, 19, 19, 15, 1));
}

// The review rewrites each slot's label in its field alone: two slots sharing a field, or a
// label of the picture in no slot's field, would leave a stale label standing.
TEST(HatDiagram, EveryLabelOfThePictureIsInTheFieldOfExactlyOneSlot) {
  const console::Screen s = HatDiagramAfterIntroduction();
  LoadTables();
  int owners[console::kRows + 1][console::kColumns + 1] = {};
  for (int slot = kFirstHatSlot; slot <= kLastHatSlot; ++slot) {
    const ScreenPosition at = LabelPositions[slot];
    ASSERT_TRUE(at.row >= 1 && at.row <= console::kRows && at.column >= 1 &&
                at.column + 2 <= console::kColumns)
        << "slot " << slot;
    for (int c = 0; c < 3; ++c) ++owners[at.row][at.column + c];
  }
  // The picture: rows 16 to 24 of the left 25 columns (the frame above is yellow too).
  for (int row = 16; row <= 24; ++row) {
    for (int column = 1; column <= 25; ++column) {
      const console::Cell& cell = s.At(row, column);
      const bool label = cell.ch != ' ' && cell.attr == console::MakeAttribute(14, 1);
      EXPECT_LE(owners[row][column], 1) << "fields overlap at " << row << "," << column;
      if (label) {
        EXPECT_EQ(owners[row][column], 1)
            << "a label outside the fields at " << row << "," << column;
      }
    }
  }
}

TEST(HatDiagram, LinesAndTheirColours) {
  const console::Screen s = HatDiagramAfterIntroduction();
  struct Stroke {
    int row, column;
    const char* glyph;
  } strokes[] = {
      {17, 12, "│"}, {17, 18, "│"}, {19, 12, "└"}, {19, 15, "┬"}, {19, 18, "┘"}, {20, 8, "─"},
      {20, 10, "─"}, {20, 15, "┼"}, {20, 22, "─"}, {22, 15, "│"}, {23, 15, "│"},
  };
  for (const Stroke& k : strokes) {
    EXPECT_EQ(CellText(s, k.row, k.column, k.column), Cp437(k.glyph)) << k.row << "," << k.column;
    EXPECT_TRUE(ColoursAre(s, k.row, k.column, k.column, 10, 1));
  }
  // Leading blanks take the colours of the text they belong to.
  EXPECT_TRUE(ColoursAre(s, 17, 1, 11, 10, 1));
  EXPECT_TRUE(ColoursAre(s, 18, 1, 11, 14, 1));
  EXPECT_TRUE(ColoursAre(s, 19, 19, 21, 10, 1));
  EXPECT_TRUE(ColoursAre(s, 24, 1, 13, 10, 1));
}

// The first ten blanks take whatever colours are in force; nothing outside the written cells
// changes and row 24 does not scroll.
TEST(HatDiagram, FirstBlanksTakeTheCallersColoursAndNothingScrolls) {
  const ScriptedRun run = RunScripted(
      [] {
        EnterProgram();
        console::SetColours(7, 2);
        console::MoveCursor(1, 1);
        console::WriteText("top");
        console::MoveCursor(18, 19);
        console::WriteText("x");
        console::MoveCursor(24, 17);
        console::WriteText("tail");
        console::SetColours(4, 3);
        DrawHatDiagram();
      },
      Script());
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 16, 1, 10), std::string(10, ' '));
  EXPECT_TRUE(ColoursAre(s, 16, 1, 10, 4, 3));
  EXPECT_EQ(CellText(s, 18, 19, 19), "x");
  EXPECT_EQ(CellText(s, 24, 17, 20), "tail");
  EXPECT_EQ(CellText(s, 1, 1, 3), "top");
  EXPECT_EQ(CellText(s, 24, 14, 16), " 5 ");
}

// The caps on the buttons introduction; highlighted: as while slot 12 is captured, after
// slot 11 was.
ScriptedRun ButtonCaps(bool highlighted) {
  return RunScripted(
      [highlighted] {
        EnterProgram();
        ShowButtonsIntroduction();
        DrawButtonCap(3, 0, {1, 7});
        DrawButtonCap(4, 5, {1, 7});
        if (highlighted) {
          DrawButtonCap(3, 0, {15, 3});
          DrawButtonCap(4, 5, {15, 4});
        }
      },
      Script());
}

TEST(ButtonCaps, PlainAndHighlightedMatchTheirFixtures) {
  const ScriptedRun plain = ButtonCaps(false);
  EXPECT_TRUE(MatchesFixture(plain.outcome.screen, "button_caps"));
  EXPECT_TRUE(ColoursAre(plain.outcome.screen, 16, 10, 16, 1, 7));

  const ScriptedRun lit = ButtonCaps(true);
  const console::Screen& s = lit.outcome.screen;
  EXPECT_TRUE(MatchesFixture(s, "button_caps_highlighted"));
  // Captions stay bright white on blue whatever the cap's colours.
  EXPECT_EQ(CellText(s, 15, 9, 19), "BUTTON # 3 ");
  EXPECT_EQ(CellText(s, 20, 9, 19), "BUTTON # 4 ");
  EXPECT_TRUE(ColoursAre(s, 15, 9, 19, 15, 1));
  EXPECT_TRUE(ColoursAre(s, 20, 9, 19, 15, 1));
  for (int row = 16; row <= 18; ++row) EXPECT_TRUE(ColoursAre(s, row, 10, 16, 15, 3));
  for (int row = 21; row <= 23; ++row) EXPECT_TRUE(ColoursAre(s, row, 10, 16, 15, 4));
  EXPECT_EQ(CellText(s, 21, 10, 16), Cp437("┌─────┐"));
  EXPECT_EQ(CellText(s, 22, 10, 16), Cp437("│ S-L │"));
  EXPECT_EQ(CellText(s, 23, 10, 16), Cp437("└─────┘"));
  EXPECT_EQ(s.CursorRow(), 23);
  EXPECT_EQ(s.CursorColumn(), 17);
  EXPECT_EQ(s.Attribute(), console::MakeAttribute(15, 4));
  EXPECT_EQ(CellText(s, 1, 10, 10), Cp437("╔"));  // the captions' line ends never scroll
}

TEST(ButtonCaps, ShowTheSlotsLabelAsStored) {
  const ScriptedRun run = RunScripted(
      [] {
        EnterProgram();
        AssignmentSlots[11] = NullKey();
        AssignmentSlots[12] = ScrollLockKey();
        DrawButtonCap(3, 0, {15, 3});
        DrawButtonCap(4, 5, {15, 3});
      },
      Script());
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 17, 10, 16), Cp437("│  φ  │"));
  EXPECT_EQ(CellText(s, 22, 10, 16), Cp437("│ S/L │"));
}

}  // namespace
}  // namespace varncfg
