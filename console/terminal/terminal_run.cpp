#include "console/terminal/terminal_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "console/terminal/signals.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminal_modes.hpp"
#include "console/terminal/vt.hpp"

namespace console {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

bool TrueColourAnnounced() {
  const char* colourTerm = std::getenv("COLORTERM");
  if (colourTerm == nullptr) return false;
  const std::string_view value(colourTerm);
  return value == "truecolor" || value == "24bit";
}

int Refuse(const TerminalProgram& program, const char* why) {
  std::fprintf(stderr, "%s: %s\n", program.command, why);
  return 2;
}

}  // namespace

int RunOnTerminal(const TerminalProgram& program) {
  if (!::isatty(kIn) || !::isatty(kOut))
    return Refuse(program, "standard input and output must be a terminal");
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb")
    return Refuse(program, "this terminal (TERM=dumb) cannot show the full screen");

  if (!InstallSignalHandlers()) {
    const int error = errno;
    RemoveSignalHandlers();
    std::fprintf(stderr, "%s: cannot set up signals: %s\n", program.command, std::strerror(error));
    return 1;
  }

  RunOutcome outcome;
  {
    TerminalModes modes(kIn, kOut);
    if (!modes.EnterRaw()) {
      const int error = errno;
      RemoveSignalHandlers();
      std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", program.command,
                   std::strerror(error));
      return 1;
    }
    // Kitty keyboard flags live per screen: push them on the alternate one, pop them before
    // leaving it (the undo stack does that in reverse order).
    bool ok = modes.Enter(vt::kAlternateScreenOn, vt::kAlternateScreenOff);
    // Terminals without an alternate screen (the Linux console) would keep the last picture
    // under the shell's prompt.
    ok = ok && modes.Enter("", vt::kClearAll);
    ok = ok && modes.Enter(vt::kHideCursor, vt::kShowCursor);
    ok = ok && modes.Enter(vt::kKeypadApplication, vt::kKeypadNumeric);

    TerminalBackend backend(kIn, kOut, modes);
    if (ok) {
      const TerminalBackend::Answers answers = backend.QueryTerminal();
      if (answers.kittyKeyboard) modes.Enter(vt::kKittyPush, vt::kKittyPop);
      if (answers.synchronizedOutput) modes.Enter("", vt::kSyncEnd);
      backend.SetCapabilities({TrueColourAnnounced(), answers.synchronizedOutput});

      RunSetup setup;
      setup.backend = &backend;
      setup.sticks = program.sticks;
      setup.programName = program.name;
      try {
        outcome = RunProgram(setup, program.program);
      } catch (...) {
        modes.Leave();
        RemoveSignalHandlers();
        throw;
      }
    } else {
      outcome.signal = SIGHUP;  // the terminal takes no output: it is gone
    }
    modes.Leave();
  }

  const int sig = outcome.signal != 0 ? outcome.signal : TerminatingSignal();
  RemoveSignalHandlers();
  if (sig != 0) {
    RaiseWithDefaultAction(sig);
    return 128 + sig;
  }
  if (!outcome.fatalMessage.empty()) std::fprintf(stderr, "%s\n", outcome.fatalMessage.c_str());
  return outcome.status;
}

}  // namespace console
