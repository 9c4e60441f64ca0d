// Running a program on a console: the platform side (a real terminal, or a script in tests)
// plugs in here. Programs never include this.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>

#include "console/keyboard.hpp"
#include "console/screen.hpp"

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
  // The program looks for a key and none has arrived: present the screen, then wait until
  // input arrives (or a short while) and append it to `keys`.
  virtual void Wait(const Screen& screen, KeyQueue& keys) = 0;
  // The program has ended; `screen` is its last picture.
  virtual void Finish(const Screen& screen) { (void)screen; }
};

// One measurement of the four game-port axes; an axis without a reading stays empty.
using StickReadings = std::array<std::optional<uint8_t>, 4>;

class StickSource {
 public:
  virtual ~StickSource() = default;
  virtual void Measure(StickReadings& readings) = 0;
};

// Thrown to unwind a program run: EndProgram, the end of a fatal error, or a signal noticed
// by the backend (then `signal` is its number and the run writes no file).
struct ProgramEnd {
  int status = 0;
  int signal = 0;
};

struct RunSetup {
  Backend* backend = nullptr;
  StickSource* sticks = nullptr;  // none: no joystick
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
  Screen screen;       // the last picture
  uint64_t steps = 0;  // console operations made
};

// Runs `program` to its end on a fresh console. Exceptions other than ProgramEnd pass through
// (a test's script running out, say); an open output file is abandoned either way.
RunOutcome RunProgram(const RunSetup& setup, const std::function<void()>& program);

// Number of console operations made so far in the current run.
uint64_t StepCount();

}  // namespace console
