#include "console/terminal/terminal_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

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

// The signal handlers for as long as it lives; every way out puts the old dispositions back.
class SignalHandlerScope {
 public:
  SignalHandlerScope() : installed_(InstallSignalHandlers()), error_(installed_ ? 0 : errno) {}
  ~SignalHandlerScope() { RemoveSignalHandlers(); }
  SignalHandlerScope(const SignalHandlerScope&) = delete;
  SignalHandlerScope& operator=(const SignalHandlerScope&) = delete;

  bool installed() const { return installed_; }
  int error() const { return error_; }

 private:
  bool installed_;
  int error_;
};

// The program on the alternate screen in raw mode; the modes are left on every way out.
// Nothing, with the reason on stderr, when the terminal refuses raw mode.
std::optional<RunOutcome> RunInTerminalModes(const TerminalProgram& program) {
  TerminalModes modes(kIn, kOut);
  if (!modes.EnterRaw()) {
    const int error = errno;
    std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", program.command,
                 std::strerror(error));
    return std::nullopt;
  }
  // Kitty keyboard flags live per screen: push them on the alternate one, pop them before
  // leaving it (the undo stack does that in reverse order).
  bool ok = modes.Enter(vt::kAlternateScreenOn, vt::kAlternateScreenOff);
  // Terminals without an alternate screen (the Linux console) would keep the last picture
  // under the shell's prompt.
  ok = ok && modes.Enter("", vt::kClearAll);
  ok = ok && modes.Enter(vt::kHideCursor, vt::kShowCursor);
  ok = ok && modes.Enter(vt::kKeypadApplication, vt::kKeypadNumeric);
  if (!ok) {
    RunOutcome gone;
    gone.signal = SIGHUP;  // the terminal takes no output: it is gone
    return gone;
  }

  TerminalBackend backend(kIn, kOut, modes);
  const TerminalBackend::Answers answers = backend.QueryTerminal();
  if (answers.kittyKeyboard) modes.Enter(vt::kKittyPush, vt::kKittyPop);
  if (answers.synchronizedOutput) modes.Enter("", vt::kSyncEnd);
  backend.SetCapabilities({TrueColourAnnounced(), answers.synchronizedOutput});

  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = program.sticks;
  setup.programName = program.name;
  setup.directoryFd = program.directoryFd;
  setup.directoryName = program.directoryName;
  return RunProgram(setup, program.program);
}

}  // namespace

int RunOnTerminal(const TerminalProgram& program) {
  if (!::isatty(kIn) || !::isatty(kOut))
    return Refuse(program, "standard input and output must be a terminal");
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb")
    return Refuse(program, "this terminal (TERM=dumb) cannot show the full screen");

  RunOutcome outcome;
  int sig = 0;
  try {
    const SignalHandlerScope handlers;
    if (!handlers.installed()) {
      std::fprintf(stderr, "%s: cannot set up signals: %s\n", program.command,
                   std::strerror(handlers.error()));
      return 1;
    }
    std::optional<RunOutcome> run = RunInTerminalModes(program);
    if (!run) return 1;
    outcome = std::move(*run);
    sig = outcome.signal != 0 ? outcome.signal : TerminatingSignal();
  } catch (...) {
    // Caught only so that the scopes above are unwound, the terminal restored and the
    // handlers removed, even where nothing further up catches.
    throw;
  }

  // The handlers are gone: a terminating signal now ends the process as it would have.
  if (sig != 0) {
    RaiseWithDefaultAction(sig);
    return 128 + sig;
  }
  if (!outcome.fileFailure.empty())
    std::fprintf(stderr, "%s: %s\n", program.command, outcome.fileFailure.c_str());
  else if (!outcome.fatalMessage.empty())
    std::fprintf(stderr, "%s\n", outcome.fatalMessage.c_str());
  return outcome.status;
}

}  // namespace console
