// The tolerance entry: asks until a whole number 3..15 is typed and keeps it in slot 13.
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

namespace {

constexpr const char* kPrompt = "Please enter a TOLERANCE value.";
constexpr const char* kOutOfRange = " Number MUST be greater than 2 and less than 16 ";
constexpr int kMessageWidth = 48;

}  // namespace

// The message is shown exactly when the question is asked again: both tests are the one range
// check.
void EnterTolerance() {
  int16_t value = 0;
  for (;;) {
    // A fresh frame per attempt wipes the previous prompt and input; the console's own
    // "Redo from start" lines fall below the frame and stay.
    DrawSmallFrame(kQuestionBox);
    MoveCursor(19, 34);
    WriteText(kPrompt);
    MoveCursor(20, 34);
    value = ReadIntegerLine();
    if (!IsTolerance(value)) {
      MoveCursor(25, 16);
      SetColours(kMessageBar);
      WriteText(kOutOfRange);
    } else {
      SetColours(kText);
      MoveCursor(25, 16);
      WriteText(RepeatChar(kMessageWidth, ' '));
      SetColours(kQuestionBox);
    }
    if (IsTolerance(value)) break;
  }
  AssignmentSlots.Tolerance = static_cast<uint8_t>(value);
}

}  // namespace varncfg
