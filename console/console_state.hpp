// What a program run on the console keeps, shared by the files that implement console.hpp.
// Not for the programs: they see only console.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/bios_data_area.hpp"
#include "console/frame_rule.hpp"
#include "console/replace_file.hpp"
#include "console/run.hpp"

namespace console {

struct ConsoleState {
  explicit ConsoleState(const RunSetup& s) : setup(s), file(s.system ? *s.system : RealSystem()) {}

  const RunSetup& setup;
  Screen screen;
  BiosDataArea bios;
  bool biosSelected = false;
  // Every key in the queue was examined once, when it arrived: a function key armed later
  // does not take it (on the PC it was already in the keyboard buffer).
  KeyQueue keys;
  uint64_t keysExamined = 0;
  std::array<std::function<void()>, 11> armed{};  // by function key number 1..10
  std::function<void()> pendingAction;
  bool inAction = false;
  bool inFatal = false;
  std::array<uint8_t, 4> stick{};  // the last reading of each axis
  FrameRule frames;
  std::optional<PacingClock::time_point> lastSample;
  bool stickNews = false;  // a watched stick device was readable since the last sample
  ReplacingFile file;
  std::string fileName;     // as CreateFile was given it
  std::string fileFailure;  // see RunOutcome
  std::string fileWritten;  // see RunOutcome
  bool writtenInPlace = false;
  uint64_t steps = 0;
  // Steps the backend has said it does not need (Backend::QuietSteps): taken without it.
  // Zero whenever the next step has more to do (an action pending, a whole frame to present):
  // those who make such work set it so (NeedFullStep).
  int quietSteps = 0;
  std::string fatalMessage;
};

// The run in progress; none outside one.
extern ConsoleState* currentRun;
[[noreturn]] void NoRun();

// The state of the run in progress; aborts outside a run.
inline ConsoleState& State() {
  if (currentRun == nullptr) NoRun();
  return *currentRun;
}

// A step the backend takes part in: what has arrived is delivered, armed function keys are
// taken out, a whole frame of a live display is presented and a pending action runs.
void FullStep(ConsoleState& s);

// The next step is a full one: there is an action to run or a whole frame to present.
inline void NeedFullStep(ConsoleState& s) { s.quietSteps = 0; }

// The start of every console operation. Most cost a count only: while the backend needs no
// step and nothing is pending (an action, a whole frame to present), nothing else happens.
// Returns the run's state, for the operation that follows.
inline ConsoleState& Step() {
  ConsoleState& s = State();
  ++s.steps;
  if (s.quietSteps > 0) {
    --s.quietSteps;
    return s;
  }
  FullStep(s);
  return s;
}

// The program wrote to the screen: for a live stick display that may complete its frame.
inline void Wrote(ConsoleState& s) {
  s.frames.Wrote();
  if (s.frames.Due()) NeedFullStep(s);
}

// Far more keys than anyone types ahead (a PC buffer held 15): a paste past this many waiting
// keys loses the rest, while armed function keys are still taken.
inline constexpr size_t kMaxWaitingKeys = size_t{1} << 20;

// Examines the keys the backend appended to the queue, those from `from` on, once each: armed
// function keys are taken out (the last one pressed is acted on), and keys past
// kMaxWaitingKeys are dropped.
void TakeArrivals(ConsoleState& s, size_t from);

[[noreturn]] void IllegalFunctionCall();

// FatalError("Illegal function call") unless `ok`.
inline void Require(bool ok) {
  if (!ok) IllegalFunctionCall();
}

// "Hit any key to return to system", pending keys discarded, one key awaited, then the end.
[[noreturn]] void CommonEnding(int status);

// Waits for one keystroke that PollKey reports.
Text NextKey();

}  // namespace console
