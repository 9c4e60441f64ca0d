// Running a program on the real terminal: raw mode, the alternate screen, the PC keyboard
// decoded from terminal input, and every exit path restoring the terminal.
#pragma once

#include <functional>
#include <string>

#include <fcntl.h>

#include "console/run.hpp"

namespace console {

struct TerminalProgram {
  const char* name = "";     // as fatal errors show it: "VARNCFG"
  const char* command = "";  // as the shell knows it: "varncfg"
  std::function<void()> program;
  StickSource* sticks = nullptr;
  int directoryFd = AT_FDCWD;   // where the program's file goes
  std::string directoryName{};  // the same as a path, for messages; empty: the current one
  bool endsOnF1 = false;        // F1 ends it (joygauge): its way out while the screen is too small
};

// Sets up the controlling terminal, runs the program and restores the terminal exactly.
// Returns the exit status; a run ended by a terminating signal re-raises it after restoring.
// Standard input or output not a terminal, or TERM=dumb: a one-line message on stderr and a
// non-zero status, and the program does not run.
int RunOnTerminal(const TerminalProgram& program);

// Why the full screen cannot run on this process's terminal, or none when it can.
const char* TerminalRefusal();

// The end of a run, once the handlers are removed and the screen is left: dies of `signal`
// when one ended it; else the file written, or the named file failure (or the fatal message),
// on stderr, and the program's status. Both front ends end this way.
int FinishRun(const char* command, const RunOutcome& outcome, int signal);

}  // namespace console
