// The hat and button review loops on the scripted console. A script that runs out stops the
// run inside a capture or a question, so the screen can be read at that moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/varncfg.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using varn::testing::CellText;

using console::PcKey;
using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
using console::testing::ScriptedRun;

// MakeAttribute takes the foreground first and puts the background in the high half of the byte,
// so 15 on 1 is 0x1F and 15 on 4 is 0x4F. In the checks below red marks the label or cap whose key
// is awaited; once captured, a hat label turns blue and a button cap cyan.
constexpr uint8_t kBlueAttr = console::MakeAttribute(15, 1);
constexpr uint8_t kRedAttr = console::MakeAttribute(15, 4);
constexpr uint8_t kCyanAttr = console::MakeAttribute(15, 3);
// The colours of a button cap whose capture has not started yet: 1 on 7, or 0x71.
constexpr uint8_t kPlainCapAttr = console::MakeAttribute(1, 7);
constexpr uint8_t kDiagramLabelAttr = console::MakeAttribute(14, 1);

// Read after a run has loaded the tables; loading here would reset the slots under test.
KeyAssignment Key(int catalogueRow) { return KeyCatalogue[catalogueRow]; }

// Catalogue rows of A..J, the keys the hat passes below type for slots 1..10.
constexpr int kLettersAtoJ[10] = {36, 37, 38, 39, 40, 41, 42, 43, 44, 45};

void StartProgram() {
  using namespace console;
  EnterProgram();
}

// Loads fresh tables, then runs one hat pass. LabelPositions is read only after LoadTables, so the
// default is the loaded table. The local copy is captured by reference, which holds because
// RunScripted has returned before it goes out of scope.
ScriptedRun EditHat(const Script& script, const LabelPositionTable* positions = nullptr) {
  LoadTables();
  const LabelPositionTable used = positions != nullptr ? *positions : LabelPositions;
  return RunScripted(
      [&used] {
        StartProgram();
        EditHatSlots(used);
        // Reached only when the script had a key for each capture; otherwise the run stops inside
        // EditHatSlots with ranOut set.
        console::EndProgram(0);
      },
      script);
}

// A label is three cells wide and CellText takes both end columns as inclusive, hence column to
// column + 2. The colour is checked cell by cell, so a label recoloured only in part fails too.
void ExpectLabel(const console::Screen& s, const ScreenPosition& at, const std::string& label,
                 uint8_t attr) {
  EXPECT_EQ(CellText(s, at.row, at.column, at.column + 2), label)
      << "at " << at.row << "," << at.column << "\n"
      << ScreenText(s);
  for (int c = at.column; c <= at.column + 2; ++c) EXPECT_EQ(s.At(at.row, c).attr, attr);
}

TEST(EditHatSlots, HighlightsTheLabelWhoseKeyIsWantedAndRewritesEachCapturedOneInBlue) {
  // Stopped while slot `waiting` is captured (11: the pass has ended).
  for (int waiting : {1, 2, 5, 10, 11}) {
    SCOPED_TRACE(waiting);
    Script script;
    // One key fewer than the slot under test: waiting = 5 types "abcd", so slots 1 to 4 are
    // captured and the run stops on slot 5. With 1 nothing is typed, and with 11 all ten letters
    // are.
    script.Type(std::string("abcdefghij").substr(0, static_cast<size_t>(waiting - 1)));
    const auto run = EditHat(script);
    ASSERT_EQ(run.ranOut, waiting <= 10) << run.ranOutWhere;
    const console::Screen& s = run.outcome.screen;
    for (int slot = 1; slot <= kHatSlots; ++slot) {
      SCOPED_TRACE(slot);
      if (slot < waiting) {
        ExpectLabel(s, LabelPositions[slot], Key(kLettersAtoJ[slot - 1]).Label, kBlueAttr);
        EXPECT_EQ(AssignmentSlots[slot], Key(kLettersAtoJ[slot - 1]));
      } else if (slot == waiting) {
        // No key has arrived for this slot, so it must still show its default label, only in red.
        ExpectLabel(s, LabelPositions[slot], DefaultAssignments()[slot].Label, kRedAttr);
      } else {
        // Slots the pass has not reached keep their defaults in the table. Their place on the
        // screen is not checked.
        EXPECT_EQ(AssignmentSlots[slot], DefaultAssignments()[slot]);
      }
    }
    const int prompt = waiting <= 10 ? waiting : 10;  // the last prompt stays after the pass
    // Both prompt lines fill columns 31 to 68, 38 cells. The colour is then sampled at two
    // opposite corners, the start of the first line and the end of the second.
    EXPECT_EQ(CellText(s, 19, 31, 68), SlotPrompts[prompt].first);
    EXPECT_EQ(CellText(s, 20, 31, 68), SlotPrompts[prompt].second);
    EXPECT_EQ(s.At(19, 31).attr, kRedAttr);
    EXPECT_EQ(s.At(20, 68).attr, kRedAttr);
    if (waiting == 11) {
      // After a full pass the current colours must be 15 on 1 again, not the red of the last
      // prompt, because whatever is written next uses them.
      EXPECT_EQ(s.Attribute(), kBlueAttr);
    }
  }
}

TEST(EditHatSlots, WritesTheLabelsWhereThePositionsHandedToItSay) {
  LabelPositionTable elsewhere;
  // Slot 1 goes to row 2 and slot 10 to row 11, all in column 50. The slots above the hat's are
  // filled as well, so the table has no unset entry.
  for (int slot = 1; slot <= kKeySlots; ++slot)
    elsewhere[slot] = {static_cast<int16_t>(slot + 1), 50};
  const auto run = EditHat(Script().Type("abcdefghij"), &elsewhere);
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  for (int slot = 1; slot <= kHatSlots; ++slot) {
    SCOPED_TRACE(slot);
    ExpectLabel(run.outcome.screen, elsewhere[slot], Key(kLettersAtoJ[slot - 1]).Label, kBlueAttr);
    // Blanks at the built-in positions show that the pass took each place from its argument and
    // not from the global table.
    EXPECT_EQ(CellText(run.outcome.screen, LabelPositions[slot].row, LabelPositions[slot].column,
                       LabelPositions[slot].column + 2),
              "   ");
  }
}

// Loads no tables itself, so a test must call LoadTables first. That also lets a test run it twice
// and carry the slots over from one run to the next.
void ReviewHatProgram() {
  StartProgram();
  ReviewHat(LabelPositions);
  console::EndProgram(0);
}

// The question comes back after a pass, so a script with a pass needs one more key to answer it. Y
// counts with or without Shift, but not with Ctrl or Alt.
TEST(ReviewHat, OnlyYesStartsAPassAndTheQuestionFollowsEveryPass) {
  struct Case {
    const char* name;
    Script script;
    bool passed;  // the slots end with A..J; otherwise they keep the defaults
  } cases[] = {
      {"n", Script().Type("n"), false},
      {"Enter", Script().Key(PcKey::Enter), false},
      {"Esc", Script().Key(PcKey::Esc), false},
      {"Up", Script().Key(PcKey::Up), false},
      {"Ctrl+Y", Script().Key(PcKey::Y, console::kCtrl), false},
      {"Alt+Y", Script().Key(PcKey::Y, console::kAlt), false},
      {"y, a pass, n", Script().Type("y").Type("abcdefghij").Type("n"), true},
      {"Shift+Y, a pass, Esc", Script().Type("Y").Type("abcdefghij").Key(PcKey::Esc), true},
      {"two passes", Script().Type("y").Type("qrstuvwxyz").Type("y").Type("abcdefghij").Type("n"),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The slots are global and outlive a run, so each case starts again from the defaults.
    LoadTables();
    const auto run = RunScripted(ReviewHatProgram, c.script);
    // Together these two checks pin the number of questions and captures: one too many would run
    // the script out, one too few would leave keys unread.
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(run.keysLeft, 0u);
    const bool passed = c.passed;
    for (int slot = 1; slot <= kHatSlots; ++slot) {
      SCOPED_TRACE(slot);
      // In the case of two passes the first types q to z and the second a to j, so finding A to J
      // also proves that a later pass replaces an earlier one.
      const KeyAssignment expected =
          passed ? Key(kLettersAtoJ[slot - 1]) : DefaultAssignments()[slot];
      EXPECT_EQ(AssignmentSlots[slot], expected);
      // Rewritten labels are bright white on blue; untouched ones keep the diagram's yellow
      // (checked on the first cell: the diagram leaves the last cell of slot 4 unwritten).
      const ScreenPosition at = LabelPositions[slot];
      if (passed) {
        ExpectLabel(run.outcome.screen, at, expected.Label, kBlueAttr);
      } else {
        EXPECT_EQ(CellText(run.outcome.screen, at.row, at.column, at.column + 2), expected.Label);
        EXPECT_EQ(run.outcome.screen.At(at.row, at.column).attr, kDiagramLabelAttr);
      }
    }
    // The remaining slots belong to the buttons, and the hat review must leave them alone.
    for (int slot = 11; slot <= kKeySlots; ++slot)
      EXPECT_EQ(AssignmentSlots[slot], DefaultAssignments()[slot]);
  }
}

TEST(ReviewHat, AfterAPassTheQuestionCoversThePromptAndASecondPassHighlightsAgain) {
  // Loaded once for both runs, so the second run starts with the A to J that the first one left in
  // the slots.
  LoadTables();
  {
    // The script ends with the tenth capture, so the run stops at the repeated question with its
    // text on the screen.
    const auto run = RunScripted(ReviewHatProgram, Script().Type("y").Type("abcdefghij"));
    ASSERT_TRUE(run.ranOut);
    const console::Screen& s = run.outcome.screen;
    // Captions 5 to 7 fill rows 18 to 20 and the question itself stands in row 21. Rows 19 and 20
    // held the capture prompt, so these checks fail if any of it shows through.
    EXPECT_EQ(CellText(s, 18, 31, 68), ReviewCaptions[5]);
    EXPECT_EQ(CellText(s, 19, 31, 68), ReviewCaptions[6]);
    EXPECT_EQ(CellText(s, 20, 31, 68), ReviewCaptions[7]);
    EXPECT_EQ(CellText(s, 21, 31, 68), "     MAKE OTHER SELECTIONS (Y/N)      ");
  }
  {
    // A full pass, another yes, then one key: slot 1 becomes Q, slot 2 is awaited, and slot 3
    // still has the C of the pass before.
    const auto run =
        RunScripted(ReviewHatProgram, Script().Type("y").Type("abcdefghij").Type("y").Type("q"));
    ASSERT_TRUE(run.ranOut);
    const console::Screen& s = run.outcome.screen;
    ExpectLabel(s, LabelPositions[1], " Q ", kBlueAttr);
    ExpectLabel(s, LabelPositions[2], " B ", kRedAttr);  // last pass's key, highlighted again
    ExpectLabel(s, LabelPositions[3], " C ", kBlueAttr);
    EXPECT_EQ(CellText(s, 19, 31, 68), SlotPrompts[2].first);
  }
}

// Buttons: caption row rowOffset+15, cap rows +16..+18 from column 10, label in columns 12..14.
void ExpectCap(const console::Screen& s, int rowOffset, const std::string& label, uint8_t attr) {
  // An offset of 0 is the third button and 5 the fourth, whose caption is then in row 20, its cap
  // in rows 21 to 23 and its label in row 22.
  SCOPED_TRACE(rowOffset == 0 ? "BUTTON #3" : "BUTTON #4");
  EXPECT_EQ(CellText(s, rowOffset + 17, 12, 14), label) << ScreenText(s);
  for (int row = rowOffset + 16; row <= rowOffset + 18; ++row)
    for (int c = 10; c <= 16; ++c) EXPECT_EQ(s.At(row, c).attr, attr) << row << "," << c;
  // The cell left of the cap's first column, in the caption row, stays 15 on 1: a cap's colour
  // must not spread beyond the cap.
  EXPECT_EQ(s.At(rowOffset + 15, 9).attr, kBlueAttr);
}

// Does not load the tables, so the caller must have done so. The slots keep what an earlier run
// left in them.
ScriptedRun ReviewButtonsWith(const Script& script, const SlotPromptTable& prompts,
                              const ReviewCaptionTable& captions) {
  return RunScripted(
      [&] {
        StartProgram();
        ReviewButtons(prompts, captions);
        console::EndProgram(0);
      },
      script);
}

// With the built-in prompts and captions.
ScriptedRun ReviewButtonsWith(const Script& script) {
  // Must come before the call below, which passes the global prompts and captions by reference.
  LoadTables();
  return ReviewButtonsWith(script, SlotPrompts, ReviewCaptions);
}

TEST(ReviewButtons, CapsShowEachStageInItsColours) {
  struct Case {
    const char* name;
    Script script;
    bool ends;
    const char* cap3;
    uint8_t cap3Attr;
    const char* cap4;
    uint8_t cap4Attr;
    int promptSlot;  // 0: no prompt is checked
  } cases[] = {
      {"no", Script().Type("n"), true, " N ", kPlainCapAttr, "S-L", kPlainCapAttr, 0},
      {"capturing button 3", Script().Type("y"), false, " N ", kRedAttr, "S-L", kPlainCapAttr, 11},
      {"capturing button 4", Script().Type("y").Type("a"), false, " A ", kCyanAttr, "S-L", kRedAttr,
       12},
      {"a pass", Script().Type("y").Key(PcKey::F1).Key(PcKey::F12).Type("n"), true, "f1 ",
       kCyanAttr, "\x20\xED\x20", kCyanAttr, 0},
      // The same keys again still turn both caps cyan; Scroll Lock is relabelled.
      {"the same keys", Script().Type("y").Type("n").Key(PcKey::ScrollLock).Type("n"), true, " N ",
       kCyanAttr, "S/L", kCyanAttr, 0},
      {"two passes", Script().Type("y").Type("ab").Type("y").Type("cd").Type("n"), true, " C ",
       kCyanAttr, " D ", kCyanAttr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This overload reloads the tables, so every case starts with N on button 3 and S-L on button
    // 4.
    const auto run = ReviewButtonsWith(c.script);
    ASSERT_EQ(run.ranOut, !c.ends) << run.ranOutWhere;
    EXPECT_EQ(run.keysLeft, 0u);
    const console::Screen& s = run.outcome.screen;
    ExpectCap(s, 0, c.cap3, c.cap3Attr);
    ExpectCap(s, 5, c.cap4, c.cap4Attr);
    // The slots are compared with the caps only when the review has ended. Slot 11 is button 3 and
    // slot 12 is button 4.
    if (c.ends) {
      EXPECT_EQ(AssignmentSlots[11].Label, c.cap3);
      EXPECT_EQ(AssignmentSlots[12].Label, c.cap4);
    }
    if (c.promptSlot != 0) {
      // A button prompt starts one column further left than a hat prompt, in column 30, and its
      // second line is blank across columns 29 to 68.
      EXPECT_EQ(CellText(s, 19, 30, 67), SlotPrompts[c.promptSlot].first);
      EXPECT_EQ(CellText(s, 20, 29, 68), std::string(40, ' '));
      EXPECT_EQ(s.At(19, 30).attr, kRedAttr);
    }
    for (int slot = 1; slot <= kHatSlots; ++slot)
      EXPECT_EQ(AssignmentSlots[slot], DefaultAssignments()[slot]);
  }
}

TEST(ReviewButtons, AsksAgainAfterEveryPassOverTheLastPrompt) {
  const auto run = ReviewButtonsWith(Script().Type("y").Type("ab"));
  ASSERT_TRUE(run.ranOut);
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 18, 30, 68), " " + ReviewCaptions[5]);
  EXPECT_EQ(CellText(s, 19, 30, 68), " " + ReviewCaptions[6]);  // column 30: the prompt's blank
  EXPECT_EQ(CellText(s, 21, 31, 68), "     MAKE OTHER SELECTIONS (Y/N)      ");
}

TEST(ReviewButtons, UsesThePromptsAndCaptionsHandedToIt) {
  // Load before copying, so that the copies hold the built-in texts and differ only in the three
  // entries replaced below.
  LoadTables();
  SlotPromptTable prompts = SlotPrompts;
  ReviewCaptionTable captions = ReviewCaptions;
  // Each replacement is 38 characters, the width of the stretch it is compared with, so it can be
  // matched whole.
  prompts[11].first = " Custom prompt for the third button.  ";
  captions[12] = "       CUSTOM BUTTONS QUESTION        ";
  captions[8] = "        CUSTOM AGAIN QUESTION         ";
  {
    // Each script stops at a different text: an empty one at the first question, "y" at the prompt
    // for button 3, and "y" with two keys at the repeated question.
    const auto run = ReviewButtonsWith(Script(), prompts, captions);
    ASSERT_TRUE(run.ranOut);
    EXPECT_EQ(CellText(run.outcome.screen, 21, 31, 68), captions[12]);
  }
  {
    const auto run = ReviewButtonsWith(Script().Type("y"), prompts, captions);
    ASSERT_TRUE(run.ranOut);
    EXPECT_EQ(CellText(run.outcome.screen, 19, 30, 67), prompts[11].first);
  }
  {
    const auto run = ReviewButtonsWith(Script().Type("y").Type("ab"), prompts, captions);
    ASSERT_TRUE(run.ranOut);
    EXPECT_EQ(CellText(run.outcome.screen, 21, 31, 68), captions[8]);
  }
}

}  // namespace
}  // namespace varncfg
