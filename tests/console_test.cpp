// Console operations as a program sees them, on the scripted console.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/bios_data_area.hpp"
#include "console/console_state.hpp"
#include "console/run.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace console {
namespace {

using varn::testing::CellText;

using testing::RunScripted;
using testing::Script;

// A run that polls until five keys were reported, and the keys.
struct Polled {
  testing::ScriptedRun run;
  std::vector<Text> keys;
};

Polled PollFiveKeys(const Script& script) {
  Polled out;
  out.run = RunScripted(
      [&] {
        while (out.keys.size() < 5) {
          Text key = PollKey();
          if (!key.empty()) out.keys.push_back(key);
        }
      },
      script);
  return out;
}

TEST(PollKey, ReportsCharactersAndExtendedKeys) {
  const Polled got = PollFiveKeys(Script()
                                      .Type("a")
                                      .Key(PcKey::F12)
                                      .Key(PcKey::Home)         // grey key: E0 becomes 0
                                      .Key(PcKey::KeypadEnter)  // E0:0D is a character
                                      .Key(PcKey::Y, kAlt));
  ASSERT_FALSE(got.run.ranOut) << got.run.ranOutWhere;
  const std::vector<Text>& polled = got.keys;
  ASSERT_EQ(polled.size(), 5u);
  EXPECT_EQ(polled[0], "a");
  EXPECT_EQ(polled[1], Text("\0\x86", 2));
  EXPECT_EQ(polled[2], Text("\0\x47", 2));
  EXPECT_EQ(polled[3], "\r");
  EXPECT_EQ(polled[4], Text("\0\x15", 2));
}

// Lock keys store nothing: the next key is the first reported, and each press has toggled its
// own bit of the shift state (the console starts with Num Lock on).
TEST(PollKey, EachLockKeyTogglesItsOwnBit) {
  struct Case {
    const char* name;
    std::vector<PcKey> locks;
    uint8_t shiftState;
  } cases[] = {
      {"Scroll Lock", {PcKey::ScrollLock}, kNumLockBit | kScrollLockBit},
      {"Num Lock", {PcKey::NumLock}, 0},
      {"Caps Lock", {PcKey::CapsLock}, kNumLockBit | kCapsLockBit},
      {"Caps Lock twice", {PcKey::CapsLock, PcKey::CapsLock}, kNumLockBit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    for (const PcKey lock : c.locks) script.Key(lock);
    Text key;
    uint8_t shiftState = 0;
    const auto run = RunScripted(
        [&] {
          SelectBiosDataArea();
          while (key.empty()) key = PollKey();
          shiftState = ReadBiosByte(kShiftStateOffset);
          EndProgram(0);
        },
        script.Type("1"));
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(key, "1");
    EXPECT_EQ(int{shiftState}, int{c.shiftState});
  }
}

TEST(PollKey, AProgramWaitingPastTheScriptEndsTheRunCleanly) {
  const Polled got = PollFiveKeys(Script().Type("ab"));
  EXPECT_TRUE(got.run.ranOut);
  EXPECT_EQ(got.keys.size(), 2u);
}

// A run that reads one number at row 20, column 34, and the number.
struct NumberRead {
  testing::ScriptedRun run;
  int16_t number = 0;
};

NumberRead ReadOneNumber(const Script& script) {
  NumberRead out;
  out.run = RunScripted(
      [&] {
        SetColours(15, 4);
        MoveCursor(20, 34);
        out.number = ReadIntegerLine();
        EndProgram(0);
      },
      script);
  return out;
}

TEST(ReadIntegerLine, RefusedLinesAreAnsweredBelowTheInputRow) {
  struct Case {
    const char* typed;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column 1 (input row from 34)
  } cases[] = {
      {"abc\r7\r", {{21, ""}, {22, "Redo from start"}, {23, "? 7"}, {24, ""}}},
      // The re-ask lands on row 24, so the Enter after it scrolls the window once.
      {"40000\r7\r", {{20, ""}, {21, "Overflow"}, {22, "Redo from start"}, {23, "? 7"}, {24, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const NumberRead read = ReadOneNumber(Script().Type(c.typed));
    ASSERT_FALSE(read.run.ranOut) << read.run.ranOutWhere;
    EXPECT_EQ(read.number, 7);
    for (const auto& [row, text] : c.rows) {
      std::string padded = text;
      padded.resize(20, ' ');
      EXPECT_EQ(CellText(read.run.outcome.screen, row, 1, 20), padded) << "row " << row;
    }
  }
}

TEST(ReadIntegerLine, BackspaceAndEscEditTheLine) {
  const NumberRead read = ReadOneNumber(Script().Type("19\b2\x1b").Type("1\b5\r"));
  ASSERT_FALSE(read.run.ranOut) << read.run.ranOutWhere;
  EXPECT_EQ(read.number, 5);
  EXPECT_EQ(CellText(read.run.outcome.screen, 20, 34, 40), "? 5    ");
}

// The input starts at column 36 of row 20, so 45 characters fill the row.
TEST(ReadIntegerLine, TheLineWrapsAndBackspaceFollowsItBack) {
  const std::string zeros44(44, '0');
  struct Case {
    const char* name;
    std::string typed;
    int16_t number;
    std::string row20, row21;  // from column 36, and from column 1, up to column 80
    int rowAfter;              // where Enter's line end left the cursor
  } cases[] = {
      // The 46th character goes to row 21; taking back two returns to the end of row 20.
      {"backspace from column 1", zeros44 + "12\b\b9\r", 9, zeros44 + "9", std::string(80, ' '),
       21},
      // 255 characters at most: the 255th is taken, the 256th is not.
      {"the longest line", std::string(254, '0') + "12\r", 1, std::string(45, '0'),
       std::string(80, '0'), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberRead read = ReadOneNumber(Script().Type(c.typed));
    ASSERT_FALSE(read.run.ranOut) << read.run.ranOutWhere;
    EXPECT_EQ(read.number, c.number);
    EXPECT_EQ(CellText(read.run.outcome.screen, 20, 36, 80), c.row20);
    EXPECT_EQ(CellText(read.run.outcome.screen, 21, 1, 80), c.row21);
    EXPECT_EQ(read.run.outcome.screen.CursorRow(), c.rowAfter);
  }
}

TEST(ReadIntegerLine, CtrlCBreaksWithAFailureStatus) {
  const auto run =
      ReadOneNumber(Script().Type("1").Key(PcKey::C, kCtrl).AtStep(1000).Type("x")).run;
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(run.outcome.status, 1);
  EXPECT_EQ(run.outcome.fatalMessage, "*Break*");
  EXPECT_EQ(CellText(run.outcome.screen, 20, 34, 44), "? 1*Break* ");
  EXPECT_EQ(CellText(run.outcome.screen, 21, 1, 31), "Hit any key to return to system");
}

void BadCursor() {
  SetColours(7, 0);
  MoveCursor(26, 1);
}

TEST(FatalError, NamesTheFailureAndTheProgramAndWaitsForAKey) {
  // Keys typed ahead are discarded; the one that answers comes later.
  const auto run = RunScripted(BadCursor, Script().AtStep(1000).Type("q"));
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(run.outcome.status, 1);
  EXPECT_EQ(run.keysLeft, 0u);
  EXPECT_EQ(CellText(run.outcome.screen, 2, 1, 61),
            "Illegal function call in module VARNCFG  at address 0000:0002");
  EXPECT_EQ(CellText(run.outcome.screen, 4, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(
      run.outcome.fatalMessage.rfind("Illegal function call in module VARNCFG  at address ", 0),
      0u);
}

TEST(FatalError, KeysTypedBeforeTheMessageDoNotAnswerIt) {
  const auto run = RunScripted(BadCursor, Script().Type("abc"));
  EXPECT_TRUE(run.ranOut);  // all three were discarded; it still waits for one
}

// Arms F1 with an action that counts its runs in `endings` and ends the program.
void ArmCountingEnd(int& endings) {
  OnFunctionKey(1, [&endings] {
    ++endings;
    SetColours(7, 0);
    ClearScreen();
    EndProgram(0);
  });
}

TEST(OnFunctionKey, TheArmedKeyInAnyShiftStateRunsTheActionAndNeverReachesPollKey) {
  for (uint8_t mods : {uint8_t{0}, uint8_t{kShift}, uint8_t{kCtrl}, uint8_t{kAlt}}) {
    SCOPED_TRACE(static_cast<int>(mods));
    int endings = 0;
    const auto run = RunScripted(
        [&] {
          ArmCountingEnd(endings);
          for (;;) {
            SetColours(15, 1);
            if (PollKey() == Text("\0\x3B", 2)) EndProgram(3);  // F1 must never get here
          }
        },
        Script().AtStep(10).Type("x").Key(PcKey::F1, mods));
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(run.outcome.screen.At(1, 1).attr, 0x07);
  }
}

TEST(OnFunctionKey, KeysThatArrivedBeforeArmingAreOrdinaryKeys) {
  int endings = 0;
  const auto armAfterAKeyThenPoll = [&] {
    PollKey();  // the first key is taken before anything is armed
    ArmCountingEnd(endings);
    for (;;) {
      const Text key = PollKey();
      if (key == Text("\0\x3B", 2)) EndProgram(3);  // typed before arming: an ordinary key
    }
  };
  const auto early = RunScripted(armAfterAKeyThenPoll, Script().Type("x").Key(PcKey::F1));
  EXPECT_EQ(early.outcome.status, 3);
  EXPECT_EQ(endings, 0);
  const auto late = RunScripted(armAfterAKeyThenPoll, Script().Type("x").AtStep(50).Key(PcKey::F1));
  EXPECT_EQ(late.outcome.status, 0);
  EXPECT_EQ(endings, 1);
}

// Type-ahead: however many keys wait, each costs one look when it arrives, and an armed
// function key behind them acts at once.
struct Counted {
  int endings = 0;
  size_t ordinaryKeys = 0;
};

// Counts the keys PollKey reports, with F1 armed (`arm`) or not.
std::function<void()> CountKeys(Counted& counted, bool arm) {
  return [&counted, arm] {
    if (arm) ArmCountingEnd(counted.endings);
    for (;;)
      if (!PollKey().empty()) ++counted.ordinaryKeys;
  };
}

TEST(TypeAhead, EachKeyIsLookedAtOnceHoweverManyWait) {
  constexpr size_t kKeys = 200'000;
  constexpr size_t kTyped = 1000;
  const std::string paste(kKeys, 'a');
  // The paste waits from the second step on (once F1 is armed), keys typed one a step arrive
  // behind it, and F1 comes once every key has been taken.
  Script script = Script().AtStep(2).Type(paste);
  for (size_t i = 0; i < kTyped; ++i) script.AtStep(3 + i).Type("b");
  script.AtStep(10 * kKeys).Key(PcKey::F1);
  Counted counted;
  const auto run = RunScripted(CountKeys(counted, true), script);
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(counted.endings, 1);
  EXPECT_EQ(counted.ordinaryKeys, kKeys + kTyped);
  EXPECT_EQ(run.outcome.keysExamined, kKeys + kTyped + 1);

  // F1 behind the whole paste ends the run at the next step, with the paste still waiting.
  Counted behind;
  const auto ended =
      RunScripted(CountKeys(behind, true), Script().AtStep(2).Type(paste).Key(PcKey::F1));
  ASSERT_FALSE(ended.ranOut) << ended.ranOutWhere;
  EXPECT_EQ(behind.endings, 1);
  EXPECT_LT(ended.outcome.steps, 10u);
  EXPECT_EQ(ended.outcome.keysExamined, kKeys + 1);
}

TEST(TypeAhead, APastePastTheBoundLosesItsRestButNotAnArmedKey) {
  const std::string paste(kMaxWaitingKeys + 1000, 'a');
  Counted unarmed;
  const auto counted = RunScripted(CountKeys(unarmed, false), Script().Type(paste));
  EXPECT_TRUE(counted.ranOut);
  EXPECT_EQ(unarmed.ordinaryKeys, kMaxWaitingKeys);

  Counted armed;
  const auto ended =
      RunScripted(CountKeys(armed, true), Script().AtStep(2).Type(paste).Key(PcKey::F1));
  ASSERT_FALSE(ended.ranOut) << ended.ranOutWhere;
  EXPECT_EQ(armed.endings, 1);
}

// A backend that needs a step only now and then, as the terminal does: steps in between cost
// a count. Keys come at the program's waits; whole frames are noted by the step they came at.
class QuietBackend final : public Backend {
 public:
  explicit QuietBackend(std::deque<KeyEvent> keys) : keys_(std::move(keys)) {}
  void Step(const Screen&, KeyQueue&) override { ++steps; }
  int QuietSteps() override { return 7; }
  void Wait(const Screen&, KeyQueue& keys) override {
    if (keys_.empty()) throw ProgramEnd{99, 0};
    keys.push_back(keys_.front());
    keys_.pop_front();
  }
  void PresentFrame(const Screen&) override { framesAt.push_back(StepCount()); }
  bool WaitForSticks(const Screen&, KeyQueue&, std::span<const int>,
                     std::optional<PacingClock::time_point>) override {
    now_ += std::chrono::milliseconds(20);
    return false;
  }
  PacingClock::time_point Now() override { return now_; }

  int steps = 0;
  std::vector<uint64_t> framesAt;

 private:
  std::deque<KeyEvent> keys_;
  PacingClock::time_point now_{};
};

// Skipped steps skip nothing that is due: an armed key taken at a wait acts at the very next
// operation, and a live display's frame is presented at the step right after its last write.
TEST(QuietSteps, AnArmedKeyAndAWholeFrameAreNotPutOff) {
  QuietBackend keys({KeyEvent{PcKey::F1, 0, {}}});
  RunSetup setup;
  setup.backend = &keys;
  uint64_t actedAt = 0;
  uint64_t firstMoveAt = 0;
  const RunOutcome armed = RunProgram(setup, [&] {
    OnFunctionKey(1, [&] {
      actedAt = StepCount();
      EndProgram(0);
    });
    (void)PollKey();  // F1 arrives in the wait: taken out, its action pending
    for (int i = 0; i < 20; ++i) {
      MoveCursor(1, 1);
      if (firstMoveAt == 0) firstMoveAt = StepCount();
    }
  });
  EXPECT_EQ(armed.status, 0);
  EXPECT_EQ(actedAt, firstMoveAt == 0 ? armed.steps : firstMoveAt);
  EXPECT_LE(actedAt, 5u);

  QuietBackend frames({});
  setup.backend = &frames;
  std::vector<uint64_t> lastWrites;
  const RunOutcome display = RunProgram(setup, [&] {
    for (int pass = 0; pass < 4; ++pass) {
      for (int axis = 0; axis < 4; ++axis) {
        (void)ReadStick(axis);
        MoveCursor(axis + 1, 1);
        WriteText("x");
      }
      lastWrites.push_back(StepCount());
      for (int i = 0; i < 3; ++i) MoveCursor(10, 10);
    }
    EndProgram(0);
  });
  EXPECT_EQ(display.status, 0);
  EXPECT_EQ(frames.framesAt.size(), lastWrites.size());
  for (size_t i = 0; i < frames.framesAt.size() && i < lastWrites.size(); ++i)
    EXPECT_EQ(frames.framesAt[i], lastWrites[i] + 1) << "pass " << i;
  // The steps between took no part of the backend.
  EXPECT_LT(frames.steps, static_cast<int>(display.steps) / 2);
}

void NumberLines() {
  SetColours(7, 0);
  ClearScreen();
  WriteNumberLine(3);
  WriteNumberLine(-12);
  WriteNumberLine(0);
  WriteNumberLine(std::numeric_limits<int>::min());
  WriteNumberLine(std::numeric_limits<int>::max());
  EndProgram(0);
}

TEST(WriteNumberLine, BlankOrMinusDigitsBlankThenLineEnd) {
  const auto run = RunScripted(NumberLines, Script());
  EXPECT_EQ(CellText(run.outcome.screen, 1, 1, 4), " 3  ");
  EXPECT_EQ(CellText(run.outcome.screen, 2, 1, 5), "-12  ");
  EXPECT_EQ(CellText(run.outcome.screen, 3, 1, 3), " 0 ");
  EXPECT_EQ(CellText(run.outcome.screen, 4, 1, 13), "-2147483648  ");
  EXPECT_EQ(CellText(run.outcome.screen, 5, 1, 13), " 2147483647  ");
  EXPECT_EQ(run.outcome.screen.CursorRow(), 6);
}

TEST(StringHelpers, RepeatCharAndToUpper) {
  EXPECT_EQ(RepeatChar(3, '-'), "---");
  EXPECT_EQ(RepeatChar(0, '-'), "");
  // A run handed out keeps its bytes while longer runs of it and runs of others follow.
  const std::string_view three = RepeatChar(3, '=');
  EXPECT_EQ(RepeatChar(kMaxRepeat, '='), std::string(kMaxRepeat, '='));
  EXPECT_EQ(RepeatChar(5, '\0'), std::string(5, '\0'));
  EXPECT_EQ(RepeatChar(2, '\xFF'), "\xFF\xFF");
  EXPECT_EQ(three, "===");
  EXPECT_EQ(ToUpper(Text("y\0\x75", 3)), Text("Y\0\x55", 3));  // a scan code in a..z is lowered
  EXPECT_EQ(ToUpper("\xE9{z}"), "\xE9{Z}");
}

}  // namespace
}  // namespace console
