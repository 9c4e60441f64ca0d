// Running a program on a console: the platform side (a real terminal, or a script in tests)
// plugs in here. Programs never include this.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>

#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/stick_pacing.hpp"

namespace console {

class System;

// Keystrokes that have arrived but not yet reached the BIOS keyboard buffer. A keystroke
// enters the buffer only when the program looks for one, so keys typed ahead are each
// handled as the key that was typed.
using KeyQueue = std::deque<KeyEvent>;

// Where the screen goes and the keys come from.
class Backend {
 public:
  virtual ~Backend() = default;
  // Every console operation starts with a step: append whatever input has already arrived to
  // `keys`, without waiting. A backend may present the screen here when a frame is due.
  virtual void Step(const Screen& screen, KeyQueue& keys) = 0;
  // Right after a Step: how many further steps may pass without one, as nothing would be due
  // before (a signal is then noticed that much later, a few microseconds at most).
  virtual int QuietSteps() { return 0; }
  // The program looks for a key and none has arrived: present the screen, then wait until
  // input arrives (or a short while) and append it to `keys`.
  virtual void Wait(const Screen& screen, KeyQueue& keys) = 0;

  // A live stick display (see frame_rule.hpp) presents only whole frames: this one, now. From
  // the first such frame on, Step presents nothing of its own.
  virtual void PresentFrame(const Screen& screen) = 0;
  // The display waits for its next sample, presenting nothing (its screen is mid-pass): until
  // input arrives (appended to `keys`), one of `devices` is readable, or `deadline` has
  // passed (none: no limit). True when a device is readable.
  virtual bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                             std::optional<PacingClock::time_point> deadline) = 0;
  // The time the pacing goes by.
  virtual PacingClock::time_point Now() = 0;
  // The program changed the lock bits of the shift-state byte itself: the keyboard's lights,
  // where the backend drives them, show `locks` (kScrollLockBit, kNumLockBit, kCapsLockBit).
  virtual void ShowLocks(uint8_t locks) { (void)locks; }
  // The program has ended; `screen` is its last picture.
  virtual void Finish(const Screen& screen) { (void)screen; }
};

// One measurement of the four game-port axes; an axis without a reading stays empty.
using StickReadings = std::array<std::optional<uint8_t>, 4>;

// What tells a waiting display that the sticks have news.
struct StickWatch {
  std::vector<int> devices;  // descriptors readable when a stick has moved (or come and gone)
  // Sample at least this often, for news that only sampling finds (none: on news alone).
  std::optional<std::chrono::nanoseconds> period = kFramePeriod;
};

class StickSource {
 public:
  virtual ~StickSource() = default;
  // Takes in whatever the watched devices have brought and measures the four axes.
  virtual void Measure(StickReadings& readings) = 0;
  virtual StickWatch Watch() { return {}; }
};

// Thrown to unwind a program run: EndProgram, the end of a fatal error, or a signal noticed
// by the backend (then `signal` is its number and the run writes no file).
struct ProgramEnd {
  int status = 0;
  int signal = 0;
};

struct RunSetup {
  Backend* backend = nullptr;
  StickSource* sticks = nullptr;  // none: no joystick, axes at rest, paced by the clock
  std::string programName;        // "VARNCFG", shown by fatal errors
  int directoryFd = AT_FDCWD;     // where files are created; AT_FDCWD by default
  std::string directoryName;      // the same as a path, for messages; empty: the current one
  System* system = nullptr;       // the output file's system calls; none: the real ones
};

struct RunOutcome {
  int status = 0;
  int signal = 0;
  std::string fatalMessage;  // the message line of a fatal error, for stderr
  // For a file that could not be written: "cannot write DIR/NAME: <the system's reason>",
  // which says more on stderr than the fatal message the screen keeps.
  std::string fileFailure;
  std::string fileWritten;      // the file the run wrote, as an absolute path
  bool writtenInPlace = false;  // its directory took no new file: the old one was written over
  Screen screen;                // the last picture
  uint64_t steps = 0;           // console operations made
  uint64_t keysExamined = 0;    // looks at arriving keys for armed function keys
};

// Runs `program` to its end on a fresh console. Exceptions other than ProgramEnd pass through
// (a test's script running out, say); an open output file is abandoned either way.
RunOutcome RunProgram(const RunSetup& setup, const std::function<void()>& program);

// Number of console operations made so far in the current run.
uint64_t StepCount();

}  // namespace console
