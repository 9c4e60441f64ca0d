// When a live stick display's screen is whole: the rule alone over scripted passes, then the
// tester's every presented frame on the scripted console.
#include "console/frame_rule.hpp"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "console/testing/scripted.hpp"
#include "tester/joygauge.hpp"

namespace console {
namespace {

// Console operations in the order a program makes them, each beginning with a step:
//   m   an operation that writes nothing (MoveCursor, SetColours)
//   w   a write (WriteLine, WriteText, ClearScreen)
//   rN  ReadStick(N); "rN*" when it takes a new sample
// A leading '!' marks the operations at whose step the screen is presented.
void RunOperations(const std::string& operations) {
  FrameRule rule;
  std::istringstream in(operations);
  std::string op;
  for (int n = 1; in >> op; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + " \"" + op + "\"");
    const bool presented = op[0] == '!';
    if (presented) op.erase(0, 1);
    EXPECT_EQ(rule.Step(), presented);
    if (op == "w") rule.Wrote();
    if (op[0] == 'r') {
      EXPECT_EQ(rule.Read(op[1] - '0'), op.size() == 3 && op[2] == '*');
    }
  }
}

// One pass of the tester for the axes given: blank the row, read, place the marker.
std::string Pass(const std::string& axes, bool presentedFirst) {
  std::string out;
  for (size_t i = 0; i < axes.size(); ++i) {
    out += (i == 0 && presentedFirst ? "!m w r" : "m w r") + std::string(1, axes[i]);
    out += i == 0 ? "* m w " : " m w ";
  }
  return out;
}

TEST(FrameRule, PresentsOnlyWhereThePassIsWhole) {
  const std::string header = "m m w m w m w m w m w m w m w m w ";
  struct Case {
    const char* what;
    std::string operations;
  };
  const std::vector<Case> cases{
      {"nothing before the first pass is through; then once a pass, at its end",
       header + Pass("0123", false) + Pass("0123", true) + Pass("0123", true) + "!m"},
      {"the marker's write, not the cursor move before it, completes the pass",
       "r0* r1 r2 r3 m m w !m"},
      {"reads with no write after them complete nothing", "r0* r1 r2 r3 m m m r0* m"},
      {"once a pass: further writes before the next sample present nothing",
       "r0* r1 r2 r3 w !m w w m w m r0* r1 r2 r3 w !m"},
      {"a pass of fewer axes is learnt from the first sample",
       Pass("01", false) + Pass("01", false) + Pass("01", true) + "!m"},
      {"a program of one axis", "r0* w m r0* w !m r0* w !w"},
      {"the axes of a pass in another order", "r2* r0 r3 r1 w !m r2* r1 r3 r0 w !m"},
      {"a pass that reads more axes presents after each; the next one waits for them all",
       "r0* r1 w m r0* r1 w !m r0* r1 r2 w !m r3 w !m r0* r1 w m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOperations(c.operations);
  }
}

// The tester's value for each axis on each pass: every pass moves every marker.
class SweepingSticks final : public StickSource {
 public:
  void Measure(StickReadings& readings) override {
    for (size_t axis = 0; axis < 4; ++axis)
      readings[axis] = static_cast<uint8_t>((measured_ * 37 + axis * 60) % 256);
    ++measured_;
  }
  int measured() const { return measured_; }

 private:
  int measured_ = 0;
};

TEST(FrameRule, EveryFrameOfTheTesterShowsAllFourMarkersWhereThatPassPutThem) {
  SweepingSticks sticks;
  const std::array<int, 4> rows{7, 8, 16, 17};
  int frames = 0;
  testing::ScriptedOptions options;
  options.programName = "JOYGAUGE";
  options.sticks = &sticks;
  options.maxSteps = 17 + 20 * 50;
  options.onFrame = [&](const Screen& screen) {
    ++frames;
    // The frame shows the pass of the latest sample.
    const int sample = sticks.measured() - 1;
    for (size_t axis = 0; axis < 4; ++axis) {
      const int v = (sample * 37 + static_cast<int>(axis) * 60) % 256;
      const int column = joygauge::MarkerColumn(v);
      for (int c = 1; c <= 76; ++c) {
        const uint8_t expected = c != column ? ' ' : axis % 2 == 0 ? 'X' : 'Y';
        ASSERT_EQ(screen.At(rows[axis], c).ch, expected)
            << "frame " << frames << ", axis " << axis << ", column " << c << "\n"
            << testing::ScreenText(screen);
      }
    }
    ASSERT_EQ(screen.At(5, 10).ch, 0xDA) << "the ruler of joystick A";
  };
  const testing::ScriptedRun run = RunScripted(joygauge::RunJoygauge, {}, options);
  ASSERT_TRUE(run.ranOut);
  // One a pass, at the next pass's first step: the run stops at the 51st pass's first step,
  // before its frame.
  EXPECT_EQ(frames, 49);
  EXPECT_EQ(run.frames, 49u);
  EXPECT_EQ(sticks.measured(), 50);
}

}  // namespace
}  // namespace console
