// The tolerance entry on the scripted console: what is taken, what is refused with the range
// message, and what the console answers itself below the frame.
#include <gtest/gtest.h>

#include <string>

#include "config/varncfg.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using varn::testing::CellText;

using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
using console::testing::ScriptedRun;

constexpr const char* kRangeMessage = " Number MUST be greater than 2 and less than 16 ";
constexpr uint8_t kBlueAttr = console::MakeAttribute(15, 1);
constexpr uint8_t kRedAttr = console::MakeAttribute(15, 4);
constexpr uint8_t kMessageAttr = console::MakeAttribute(0, 14);

void ToleranceProgram() {
  using namespace console;
  EnterProgram();
  EnterTolerance();
  EndProgram(0);
}

ScriptedRun Enter(const char* typed) {
  LoadTables();
  return RunScripted(ToleranceProgram, Script().Type(typed));
}

TEST(EnterTolerance, TakesWholeNumbersThreeToFifteenAfterRounding) {
  struct Case {
    const char* typed;
    uint8_t tolerance;
  } cases[] = {
      {"3\r", 3},   {"15\r", 15}, {"10\r", 10},   {"13\r", 13},
      {"3.4\r", 3}, {"3.5\r", 4}, {"14.5\r", 14}, {"  7  \r", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto run = Enter(c.typed);
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(AssignmentSlots.Tolerance, c.tolerance);
    const console::Screen& s = run.outcome.screen;
    EXPECT_EQ(CellText(s, 19, 34, 64), "Please enter a TOLERANCE value.");
    EXPECT_EQ(s.At(19, 34).attr, kRedAttr);
    EXPECT_EQ(CellText(s, 25, 16, 63), std::string(48, ' '));
    EXPECT_EQ(s.At(25, 16).attr, kBlueAttr);
    EXPECT_EQ(s.At(25, 63).attr, kBlueAttr);
    EXPECT_EQ(s.Attribute(), kRedAttr);
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.CursorColumn(), 64);
  }
}

TEST(EnterTolerance, RefusesNumbersOutsideTheRangeWithTheMessageAndAsksInAFreshFrame) {
  for (const char* typed :
       {"2\r", "16\r", "\r", "-5\r", "2.5\r", "15.5\r", "0\r", "-32768\r", "32767\r"}) {
    SCOPED_TRACE(typed);
    // Stopped while the next attempt waits for its line.
    const auto run = Enter(typed);
    ASSERT_TRUE(run.ranOut);
    EXPECT_EQ(AssignmentSlots.Tolerance, 3);
    const console::Screen& s = run.outcome.screen;
    EXPECT_EQ(CellText(s, 25, 16, 63), kRangeMessage) << ScreenText(s);
    EXPECT_EQ(s.At(25, 16).attr, kMessageAttr);
    EXPECT_EQ(s.At(25, 63).attr, kMessageAttr);
    EXPECT_EQ(s.At(25, 15).attr, kBlueAttr);
    EXPECT_EQ(CellText(s, 19, 34, 64), "Please enter a TOLERANCE value.");
    // The new frame blanked the last input; only the new "? " stands on the input row.
    EXPECT_EQ(CellText(s, 20, 29, 68), std::string(5, ' ') + "? " + std::string(33, ' '));
    EXPECT_EQ(CellText(s, 21, 1, 80).find_first_not_of(' '),
              27u);  // only the frame, from column 28
  }
}

TEST(EnterTolerance, AfterRefusalsTheAcceptedNumberWipesTheMessage) {
  const auto run = Enter("2\r-5\r16\r15\r");
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(AssignmentSlots.Tolerance, 15);
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(CellText(s, 25, 16, 63), std::string(48, ' '));
  EXPECT_EQ(s.At(25, 16).attr, kBlueAttr);
  EXPECT_EQ(CellText(s, 20, 34, 40), "? 15   ");
}

TEST(EnterTolerance, LinesThatAreNoNumberAreAnsweredBelowTheFrameWithoutARedraw) {
  struct Case {
    const char* typed;
    int messageRow;  // where "Redo from start" stands
    const char* overflowAbove;
  } cases[] = {
      {"abc\r", 22, nullptr},
      {"3 4\r", 22, nullptr},
      {"40000\r", 23, "Overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto run = Enter(c.typed);
    ASSERT_TRUE(run.ranOut);
    const console::Screen& s = run.outcome.screen;
    EXPECT_EQ(CellText(s, c.messageRow, 1, 15), "Redo from start") << ScreenText(s);
    if (c.overflowAbove != nullptr) {
      EXPECT_EQ(CellText(s, c.messageRow - 1, 1, 8), c.overflowAbove);
    }
    EXPECT_EQ(CellText(s, c.messageRow + 1, 1, 2), "? ");
    // No range message, and the first line is still in the frame: it was not redrawn.
    EXPECT_EQ(CellText(s, 25, 16, 63), std::string(48, ' '));
    EXPECT_EQ(CellText(s, 20, 34, 36), "? " + std::string(1, c.typed[0]));
  }
  // Once a number comes back, it is taken as any other.
  const auto run = Enter("abc\r40000\r9\r");
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(AssignmentSlots.Tolerance, 9);
}

}  // namespace
}  // namespace varncfg
