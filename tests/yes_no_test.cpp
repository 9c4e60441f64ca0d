// The yes/no question: what it shows in the question box and what each keystroke answers.
#include <gtest/gtest.h>

#include <string>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using console::PcKey;
using console::testing::RunScripted;
using console::testing::Script;
using console::testing::ScriptedRun;
using varn::testing::CellText;
using varn::testing::ColoursAre;
namespace mod = console;

// A run that asks question `block` in a fresh frame, and what came back.
struct Asked {
  ScriptedRun run;
  std::string answer = "(none)";
  uint8_t shiftStateAfter = 0;
};

Asked AskWith(const Script& script, int16_t block = 0) {
  Asked out;
  out.run = RunScripted(
      [&] {
        EnterProgram();
        DrawSmallFrame({15, 4});
        out.answer = AskYesNo(block, ReviewCaptions);
        out.shiftStateAfter = console::ReadBiosByte(console::kShiftStateOffset);
      },
      script);
  return out;
}

std::string Extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(AskYesNo, AnswersWithTheKeystrokeUpperCased) {
  struct Case {
    const char* name;
    Script script;
    std::string expected;
  } cases[] = {
      {"Y", Script().Key(PcKey::Y), "Y"},
      {"y typed", Script().Type("y"), "Y"},
      {"Shift+Y", Script().Key(PcKey::Y, mod::kShift), "Y"},
      {"N", Script().Key(PcKey::N), "N"},
      {"Enter", Script().Key(PcKey::Enter), "\r"},
      {"Esc", Script().Key(PcKey::Esc), "\x1b"},
      {"Ctrl+Y", Script().Key(PcKey::Y, mod::kCtrl), "\x19"},
      {"Alt+Y", Script().Key(PcKey::Y, mod::kAlt), Extended(21)},
      {"F12", Script().Key(PcKey::F12), Extended(134)},
      {"Up", Script().Key(PcKey::Up), Extended(72)},
      {"Right", Script().Key(PcKey::Right), Extended(77)},
      // Both bytes pass through ToUpper: Alt+F1's scan code 104 comes back as 72.
      {"Alt+F1", Script().Key(PcKey::F1, mod::kAlt), Extended(72)},
      // A lock key alone reports nothing, so the next key answers.
      {"Scroll Lock then N", Script().Key(PcKey::ScrollLock).Key(PcKey::N), "N"},
      // Pressed while the question has long been waiting.
      {"later key", Script().AtStep(500).Key(PcKey::Y), "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Asked asked = AskWith(c.script);
    ASSERT_FALSE(asked.run.ranOut) << asked.run.ranOutWhere;
    EXPECT_EQ(asked.answer, c.expected);
    EXPECT_EQ(asked.run.keysLeft, 0u);
  }
}

TEST(AskYesNo, ScrollLockSwitchedOnWhileWaitingStaysOn) {
  const Asked asked = AskWith(Script().Key(PcKey::ScrollLock).Key(PcKey::N));
  EXPECT_EQ(asked.answer, "N");
  EXPECT_NE(asked.shiftStateAfter & console::kScrollLockBit, 0);
}

TEST(AskYesNo, LockKeysAloneDoNotAnswer) {
  const Asked asked = AskWith(Script().Key(PcKey::ScrollLock).Key(PcKey::CapsLock));
  EXPECT_TRUE(asked.run.ranOut);
  EXPECT_EQ(asked.answer, "(none)");
}

// The question stands inside the frame without disturbing it, and a key typed ahead still
// finds all four lines written before it answers.
TEST(AskYesNo, WritesTheBlocksFourLinesInTheFrame) {
  const char* lastLines[] = {
      "        RECONFIGURE HAT (Y/N)         ",
      "     MAKE OTHER SELECTIONS (Y/N)      ",
      "      RECONFIGURE BUTTONS  (Y/N)      ",
  };
  for (int16_t block : {int16_t{0}, int16_t{4}, int16_t{8}}) {
    SCOPED_TRACE("block " + std::to_string(block));
    const Asked asked = AskWith(Script().Key(PcKey::N), block);
    ASSERT_FALSE(asked.run.ranOut);
    const console::Screen& s = asked.run.outcome.screen;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(CellText(s, 17 + i, 31, 68), ReviewCaptions[block + i]);
      EXPECT_TRUE(ColoursAre(s, 17 + i, 28, 69, 15, 4));
      EXPECT_EQ(CellText(s, 17 + i, 28, 30), console::Cp437("║  "));
      EXPECT_EQ(CellText(s, 17 + i, 69, 69), console::Cp437("║"));
    }
    EXPECT_EQ(CellText(s, 21, 31, 68), lastLines[block / 4]);
    EXPECT_EQ(CellText(s, 22, 28, 28), console::Cp437("╚"));
    EXPECT_EQ(CellText(s, 22, 1, 27), std::string(27, ' '));
    EXPECT_EQ(s.CursorRow(), 22);
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.Attribute(), console::MakeAttribute(15, 4));
  }
}

}  // namespace
}  // namespace varncfg
