// The key capture on the scripted console: which assignment each keystroke makes, what the
// status line and the colours show afterwards, and the Scroll Lock watch.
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
using console::testing::Script;
using console::testing::ScriptedRun;
namespace mod = console;

constexpr const char* kRefusal = "  The key you selected is not supported. Please try again.  ";
constexpr uint8_t kCallerAttr = console::MakeAttribute(7, 2);
constexpr uint8_t kRefusalAttr = console::MakeAttribute(0, 14);
constexpr uint8_t kBaseAttr = console::MakeAttribute(15, 1);

// A run of `count` captures of slot 5, and what each left: the slot and the shift state.
struct Captures {
  ScriptedRun run;
  std::vector<KeyAssignment> keys;
  std::vector<uint8_t> shiftAfter;
};

// Row 25 is filled with 'x' in the caller's colours first, so "untouched" can be told from
// "blanked".
Captures Capture(const Script& script, int count = 1, bool scrollLockOn = false) {
  Captures out;
  out.run = RunScripted(
      [&] {
        using namespace console;
        EnterProgram();
        SetColours(7, 2);
        MoveCursor(25, 1);
        WriteText(RepeatChar(80, 'x'));
        if (scrollLockOn)
          WriteBiosByte(kShiftStateOffset,
                        static_cast<uint8_t>(ReadBiosByte(kShiftStateOffset) | kScrollLockBit));
        for (int i = 0; i < count; ++i) {
          CaptureKey(5);
          out.keys.push_back(AssignmentSlots[5]);
          out.shiftAfter.push_back(ReadBiosByte(kShiftStateOffset));
        }
        EndProgram(0);
      },
      script);
  return out;
}

KeyAssignment Row(int row) {
  LoadTables();
  return KeyCatalogue[row];
}

TEST(CaptureKey, TakesTheKeyByTheScanCodeOfItsBufferEntry) {
  struct Case {
    const char* name;
    PcKey key;
    uint8_t mods;
    KeyAssignment expected;
  } cases[] = {
      {"A", PcKey::A, 0, Row(36)},
      {"Shift+A", PcKey::A, mod::kShift, Row(36)},
      {"Ctrl+A", PcKey::A, mod::kCtrl, Row(36)},
      {"Alt+A", PcKey::A, mod::kAlt, Row(36)},
      {"Z", PcKey::Z, 0, Row(61)},
      {"Shift+1", PcKey::Digit1, mod::kShift, Row(26)},
      {"0", PcKey::Digit0, 0, Row(35)},
      {"backslash", PcKey::Backslash, 0, Row(17)},
      {"Ctrl+[", PcKey::LeftBracket, mod::kCtrl, Row(20)},
      {"apostrophe", PcKey::Apostrophe, 0, Row(18)},
      {"F1", PcKey::F1, 0, Row(1)},
      {"F10", PcKey::F10, 0, Row(10)},
      {"Tab", PcKey::Tab, 0, Row(11)},
      {"grey Insert", PcKey::Insert, 0, Row(22)},
      {"keypad 0", PcKey::Keypad0, 0, Row(22)},
      {"grey Delete", PcKey::Delete, 0, Row(23)},
      {"keypad point", PcKey::KeypadPoint, 0, Row(23)},
      {"grey Home", PcKey::Home, 0, Row(24)},
      {"keypad 7", PcKey::Keypad7, 0, Row(24)},
      {"grey End", PcKey::End, 0, Row(25)},
      {"keypad 1", PcKey::Keypad1, 0, Row(25)},
      {"F12", PcKey::F12, 0, NullKey()},
      {"Scroll Lock", PcKey::ScrollLock, 0, ScrollLockKey()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Captures got = Capture(Script().Key(c.key, c.mods));
    ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
    ASSERT_EQ(got.keys.size(), 1u);
    EXPECT_EQ(got.keys[0], c.expected);
    EXPECT_EQ(got.keys[0].Label.size(), 3u);
  }
}

TEST(CaptureKey, KeypadSevenIsHomeWithNumLockOnOrOffAndLockKeysAloneDoNotEndIt) {
  // The console starts with Num Lock on; the first press switches it off.
  const Captures got = Capture(Script()
                                   .Key(PcKey::NumLock)
                                   .Key(PcKey::CapsLock)
                                   .Key(PcKey::Keypad7)
                                   .Key(PcKey::NumLock)
                                   .Key(PcKey::Keypad7),
                               2);
  ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
  ASSERT_EQ(got.keys.size(), 2u);
  EXPECT_EQ(got.keys[0], Row(24));
  EXPECT_EQ(got.keys[1], Row(24));
}

// What each ending leaves on row 25 and as the colours in force.
enum class Status { Untouched, Blanked, Refusal };

void ExpectStatus(const ScriptedRun& run, Status status) {
  const console::Screen& s = run.outcome.screen;
  EXPECT_EQ(s.At(25, 9), (console::Cell{'x', kCallerAttr}));
  EXPECT_EQ(s.At(25, 70), (console::Cell{'x', kCallerAttr}));
  const std::string text = CellText(s, 25, 10, 69);
  switch (status) {
    case Status::Untouched:
      EXPECT_EQ(text, std::string(60, 'x'));
      EXPECT_EQ(s.At(25, 10).attr, kCallerAttr);
      EXPECT_EQ(s.Attribute(), kCallerAttr);
      break;
    case Status::Blanked:
      EXPECT_EQ(text, std::string(60, ' '));
      EXPECT_EQ(s.At(25, 10).attr, kBaseAttr);
      EXPECT_EQ(s.At(25, 69).attr, kBaseAttr);
      EXPECT_EQ(s.Attribute(), kBaseAttr);
      break;
    case Status::Refusal:
      EXPECT_EQ(text, kRefusal);
      EXPECT_EQ(s.At(25, 10).attr, kRefusalAttr);
      EXPECT_EQ(s.At(25, 69).attr, kRefusalAttr);
      EXPECT_EQ(s.Attribute(), kRefusalAttr);
      break;
  }
}

TEST(CaptureKey, EachEndingLeavesItsStatusLineAndColours) {
  struct Case {
    const char* name;
    Script script;
    KeyAssignment expected;
    Status status;
  } cases[] = {
      {"catalogue key", Script().Type("q"), Row(52), Status::Blanked},
      {"F12", Script().Key(PcKey::F12), NullKey(), Status::Untouched},
      {"Scroll Lock", Script().Key(PcKey::ScrollLock), ScrollLockKey(), Status::Untouched},
      {"refused, then a catalogue key", Script().Key(PcKey::Esc).Type("q"), Row(52),
       Status::Blanked},
      {"refused, then F12", Script().Key(PcKey::Esc).Key(PcKey::F12), NullKey(), Status::Refusal},
      {"refused twice, then Scroll Lock",
       Script().Key(PcKey::Esc).Key(PcKey::Up).Key(PcKey::ScrollLock), ScrollLockKey(),
       Status::Refusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Captures got = Capture(c.script);
    ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
    ASSERT_EQ(got.keys.size(), 1u);
    EXPECT_EQ(got.keys[0], c.expected);
    ExpectStatus(got.run, c.status);
  }
}

TEST(CaptureKey, RefusesKeysOutsideTheCatalogue) {
  struct Case {
    const char* name;
    PcKey key;
    uint8_t mods;
  } cases[] = {
      {"Esc", PcKey::Esc, 0},
      {"Space", PcKey::Space, 0},
      {"Backspace", PcKey::Backspace, 0},
      {"Enter", PcKey::Enter, 0},
      {"back-quote", PcKey::Backquote, 0},
      {"F11", PcKey::F11, 0},
      {"Up", PcKey::Up, 0},
      {"Left", PcKey::Left, 0},
      {"Page Up", PcKey::PageUp, 0},
      {"Page Down", PcKey::PageDown, 0},
      {"Shift+F1", PcKey::F1, mod::kShift},
      {"Alt+F10", PcKey::F10, mod::kAlt},
      {"Shift+F12", PcKey::F12, mod::kShift},
      {"Ctrl+F12", PcKey::F12, mod::kCtrl},
      {"Alt+1", PcKey::Digit1, mod::kAlt},
      {"keypad 8", PcKey::Keypad8, 0},
      {"keypad 5", PcKey::Keypad5, 0},
      {"keypad Enter", PcKey::KeypadEnter, 0},
      {"keypad slash", PcKey::KeypadSlash, 0},
      {"Ctrl+Home", PcKey::Home, mod::kCtrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // F12 after the refused key ends the capture and leaves the message to be seen.
    const Captures got = Capture(Script().Key(c.key, c.mods).Key(PcKey::F12));
    ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
    ASSERT_EQ(got.keys.size(), 1u);
    EXPECT_EQ(got.keys[0], NullKey());
    ExpectStatus(got.run, Status::Refusal);
  }
}

TEST(CaptureKey, ScrollLockOnAtTheStartEndsTheCaptureBeforeAnyPollAndSwitchesItOff) {
  const Captures got = Capture(Script().Type("b"), 2, /*scrollLockOn=*/true);
  ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
  ASSERT_EQ(got.keys.size(), 2u);
  EXPECT_EQ(got.keys[0], ScrollLockKey());
  EXPECT_EQ(got.shiftAfter[0] & console::kScrollLockBit, 0);
  // The other lock bits stay as they were.
  EXPECT_EQ(got.shiftAfter[0] & console::kNumLockBit, console::kNumLockBit);
  EXPECT_EQ(got.keys[1], Row(37));  // the B waited for the next capture
  ExpectStatus(got.run, Status::Blanked);
  // The lights follow: on when the program set the bit, off when the capture took it.
  EXPECT_EQ(got.run.lights, (std::vector<uint8_t>{console::kNumLockBit | console::kScrollLockBit,
                                                  console::kNumLockBit}));
}

// The examined entry is the one at the tail recorded when the attempt began, not the one the
// poll took: a key stored ahead of the capture is reported, but the stale bytes at the
// recorded tail decide.
TEST(CaptureKey, TheEntryAtTheRecordedTailDecidesNotTheKeyPolled) {
  KeyAssignment captured;
  const auto run = RunScripted(
      [&] {
        using namespace console;
        SelectBiosDataArea();
        LoadTables();
        const int tail = ReadBiosByte(kBufferTailOffset);
        // Store 'a' (scan 0x1E) by hand as the keyboard interrupt would, and leave a stale Z
        // entry (scan 0x2C) in the next free position.
        WriteBiosByte(tail, 'a');
        WriteBiosByte(tail + 1, 0x1E);
        WriteBiosByte(kBufferTailOffset, static_cast<uint8_t>(tail + 2));
        WriteBiosByte(tail + 2, 'z');
        WriteBiosByte(tail + 3, 0x2C);
        CaptureKey(1);
        captured = AssignmentSlots[1];
        EndProgram(0);
      },
      Script());
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(captured, Row(61));
}

}  // namespace
}  // namespace varncfg
