// The joystick tester run whole on the scripted console.
#include "tester/joygauge.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/testing/scripted.hpp"

namespace joygauge {
namespace {

using console::Cell;
using console::kAlt;
using console::kColumns;
using console::kCtrl;
using console::kRows;
using console::kShift;
using console::PcKey;
using console::Screen;
using console::StickReadings;
using console::StickSource;
using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
using console::testing::ScriptedOptions;
using console::testing::ScriptedRun;

// Console operations before the loop: SetColours, OnFunctionKey, ClearScreen and seven
// MoveCursor + WriteLine pairs; then each pass makes five per axis.
constexpr uint64_t kHeaderSteps = 17;
constexpr uint64_t kPassSteps = 20;
constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr uint8_t kWhiteOnBlack = 0x07;
constexpr std::array<int, 4> kMarkerRows{7, 8, 16, 17};

// The tester never ends by itself: the run is stopped after `passes` whole passes.
ScriptedRun RunPasses(int passes, StickSource* sticks = nullptr, const Script& script = {}) {
  ScriptedOptions options;
  options.programName = "JOYGAUGE";
  options.sticks = sticks;
  options.maxSteps = kHeaderSteps + kPassSteps * static_cast<uint64_t>(passes);
  return RunScripted(RunJoygauge, script, options);
}

ScriptedRun RunUntilEnd(const Script& script) {
  ScriptedOptions options;
  options.programName = "JOYGAUGE";
  options.maxSteps = 10'000;
  return RunScripted(RunJoygauge, script, options);
}

// The columns of a row that hold anything but a blank.
std::vector<int> FilledColumns(const Screen& screen, int row) {
  std::vector<int> columns;
  for (int column = 1; column <= kColumns; ++column)
    if (screen.At(row, column).ch != ' ') columns.push_back(column);
  return columns;
}

// Gives each axis the next value of its list on every pass (one measurement of all four axes
// a pass); past the end of its list an axis has no reading.
class ListedSticks final : public StickSource {
 public:
  explicit ListedSticks(std::array<std::vector<int>, 4> values) : values_(std::move(values)) {}
  void Measure(StickReadings& readings) override {
    const size_t pass = measured_;
    for (size_t axis = 0; axis < 4; ++axis)
      if (pass < values_[axis].size()) readings[axis] = static_cast<uint8_t>(values_[axis][pass]);
    ++measured_;
  }

 private:
  std::array<std::vector<int>, 4> values_;
  size_t measured_ = 0;
};

TEST(MarkerColumn, QuarterOfTheValuePlusNineHalvesToEven) {
  const std::array<std::array<int, 2>, 14> cases{{{0, 9},
                                                  {1, 9},
                                                  {2, 10},
                                                  {3, 10},
                                                  {4, 10},
                                                  {6, 10},
                                                  {10, 12},
                                                  {14, 12},
                                                  {124, 40},
                                                  {126, 40},
                                                  {130, 42},
                                                  {244, 70},
                                                  {254, 72},
                                                  {255, 73}}};
  for (const auto& [v, column] : cases) EXPECT_EQ(MarkerColumn(v), column) << "v = " << v;
}

TEST(Joygauge, StartUpScreenWithoutJoystick) {
  const ScriptedRun run = RunPasses(1);
  ASSERT_TRUE(run.ranOut) << "the tester ended by itself";
  const Screen& screen = run.outcome.screen;

  // Everything one row above where it was written: the last header line scrolled it.
  std::array<std::string, kRows + 1> expected;
  expected.fill(std::string(kColumns, ' '));
  const auto put = [&](int row, int column, const std::string& text) {
    expected[static_cast<size_t>(row)].replace(static_cast<size_t>(column - 1), text.size(), text);
  };
  const std::string ruler =
      console::Cp437("┌────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┐");
  put(2, 32, "Joystick  Tester");
  put(4, 35, "Joystick A");
  put(5, 10, ruler);
  put(13, 35, "Joystick B");
  put(14, 10, ruler);
  put(22, 12, "This program does not indicate centering - only movement");
  put(23, 27, "Press the `F1' key to quit");
  put(7, 9, "X");
  put(8, 9, "Y");
  put(16, 9, "X");
  put(17, 9, "Y");

  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell expectedCell{
          static_cast<uint8_t>(expected[static_cast<size_t>(row)][static_cast<size_t>(column - 1)]),
          kWhiteOnBlue};
      ASSERT_EQ(screen.At(row, column), expectedCell)
          << "row " << row << ", column " << column << "\n"
          << ScreenText(screen);
    }
  }
  EXPECT_EQ(screen.CursorRow(), 18);  // the line end after the last marker
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Joygauge, F1InAnyShiftStateEndsAtTheNextStepOnABlankWhiteOnBlackScreen) {
  struct Case {
    const char* what;
    Script script;
    uint64_t step;  // the step at which F1 arrives
  };
  const std::vector<Case> cases{
      {"F1 in the first pass", Script().AtStep(kHeaderSteps + 1).Key(PcKey::F1), kHeaderSteps + 1},
      {"Shift+F1 between a reading and its marker",
       Script().AtStep(kHeaderSteps + 23).Key(PcKey::F1, kShift), kHeaderSteps + 23},
      {"Ctrl+F1 many passes in",
       Script().AtStep(kHeaderSteps + 50 * kPassSteps).Key(PcKey::F1, kCtrl),
       kHeaderSteps + 50 * kPassSteps},
      {"Alt+F1", Script().AtStep(kHeaderSteps + 7).Key(PcKey::F1, kAlt), kHeaderSteps + 7},
      {"F1 while the header is drawn", Script().AtStep(5).Key(PcKey::F1), 5},
      {"F1 as a terminal sends it", Script().AtStep(30).Terminal("\x1bOP"), 30},
      {"Shift+F1 as a terminal sends it", Script().AtStep(30).Terminal("\x1b[1;2P"), 30},
      {"Ctrl+F1 as a terminal sends it", Script().AtStep(30).Terminal("\x1b[1;5P"), 30},
      {"Alt+F1 as a terminal sends it", Script().AtStep(30).Terminal("\x1b[1;3P"), 30},
      // The console sends Num Lock and Pause as xterm sends F1; they are not F1 there.
      {"F1 after Num Lock and Pause on the Linux console",
       Script().AtStep(30).Terminal("\x1bOP\x1b[P\x1b[[A", console::KeyDialect::LinuxConsole), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptedRun run = RunUntilEnd(c.script);
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(run.outcome.status, 0);
    // The action's own SetColours and ClearScreen, and not one operation of the loop more.
    EXPECT_EQ(run.outcome.steps, c.step + 2);
    const Screen& screen = run.outcome.screen;
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        ASSERT_EQ(screen.At(row, column), (Cell{' ', kWhiteOnBlack}))
            << "row " << row << ", column " << column;
    EXPECT_EQ(screen.CursorRow(), 1);
    EXPECT_EQ(screen.CursorColumn(), 1);
  }
}

TEST(Joygauge, OtherKeysChangeNothing) {
  Script keys;
  keys.AtStep(3).Key(PcKey::Esc).Type("q\r");
  keys.AtStep(kHeaderSteps + 3).Key(PcKey::F2).Key(PcKey::F10, kAlt).Key(PcKey::F12).Type("\x03");
  keys.AtStep(kHeaderSteps + kPassSteps + 9)
      .Key(PcKey::X, kAlt)
      .Key(PcKey::Space)
      .Key(PcKey::ScrollLock);
  ListedSticks plain({{{40, 80}, {90, 10}, {200, 0}, {255, 255}}});
  ListedSticks typedAt({{{40, 80}, {90, 10}, {200, 0}, {255, 255}}});

  const ScriptedRun quiet = RunPasses(3, &plain);
  const ScriptedRun typed = RunPasses(3, &typedAt, keys);
  ASSERT_TRUE(typed.ranOut) << "a key other than F1 ended the tester";
  EXPECT_EQ(typed.keysLeft, 0u);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      ASSERT_EQ(typed.outcome.screen.At(row, column), quiet.outcome.screen.At(row, column))
          << "row " << row << ", column " << column;

  // F1 still works after all of them.
  Script thenF1 = keys;
  thenF1.AtStep(kHeaderSteps + 3 * kPassSteps).Key(PcKey::F1);
  const ScriptedRun ended = RunUntilEnd(thenF1);
  ASSERT_FALSE(ended.ranOut) << ended.ranOutWhere;
  EXPECT_EQ(ended.outcome.status, 0);
}

TEST(Joygauge, EachPassBlanksTheRowsAndPutsTheMarkersAtTheNewReadings) {
  struct Case {
    std::array<std::vector<int>, 4> values;  // per axis, one value a pass
    int passes;
    std::array<int, 4> columns;  // where the markers stand after the last pass
  };
  const std::vector<Case> cases{
      {{{{255}, {2}, {130}, {10}}}, 1, {73, 10, 42, 12}},
      // The second pass moves every marker; the first pass's markers are gone.
      {{{{0, 244}, {244, 4}, {124, 126}, {6, 254}}}, 2, {70, 10, 40, 72}},
      // An axis without a reading keeps its last value, so its marker stays.
      {{{{100}, {20, 200}, {}, {60, 60, 160}}}, 3, {34, 59, 9, 49}},
  };
  for (const Case& c : cases) {
    ListedSticks sticks(c.values);
    const ScriptedRun run = RunPasses(c.passes, &sticks);
    ASSERT_TRUE(run.ranOut);
    for (size_t axis = 0; axis < 4; ++axis) {
      SCOPED_TRACE("axis " + std::to_string(axis) + ", after " + std::to_string(c.passes) +
                   " passes");
      const int row = kMarkerRows[axis];
      EXPECT_EQ(FilledColumns(run.outcome.screen, row), std::vector<int>{c.columns[axis]});
      EXPECT_EQ(run.outcome.screen.At(row, c.columns[axis]).ch, axis % 2 == 0 ? 'X' : 'Y');
    }
  }
}

}  // namespace
}  // namespace joygauge
