#include "console/terminal/terminal_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "console/quote.hpp"
#include "console/terminal/signals.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminal_modes.hpp"
#include "console/terminal/tty.hpp"
#include "console/terminal/vt.hpp"

namespace console {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

TerminalEnvironment EnvironmentOfProcess() {
  TerminalEnvironment environment;
  if (const char* term = std::getenv("TERM")) environment.term = term;
  if (const char* colourTerm = std::getenv("COLORTERM")) environment.colourTerm = colourTerm;
  if (const char* xterm = std::getenv("XTERM_VERSION"))
    (void)std::sscanf(xterm, "XTerm(%d)", &environment.xtermVersion);
  environment.multiplexed = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
  environment.virtualConsole = TerminalModes::IsVirtualConsole(kIn);
  return environment;
}

// The first keyboard layout the system was set up with (console-setup's file, which Debian's
// installer writes), or empty where unknown or where it is not this user's keyboard (a login
// from elsewhere).
std::string SystemKeyboardLayout() {
  if (std::getenv("SSH_CONNECTION") != nullptr) return {};
  std::ifstream in("/etc/default/keyboard");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return FirstKeyboardLayout(text);
}

// What the user should hear once the terminal is restored.
struct Notices {
  bool keyPositionsUnknown = false;
};

int Refuse(const TerminalProgram& program, const char* why) {
  std::fprintf(stderr, "%s: %s\n", program.command, why);
  return 2;
}

// Our own non-blocking descriptor on the terminal for as long as it lives, or standard
// output where the terminal cannot be opened afresh.
class OwnOutput {
 public:
  OwnOutput() : own_(OpenOwnOutput(RealSystem(), kOut)) {}
  ~OwnOutput() {
    if (own_ >= 0) ::close(own_);
  }
  OwnOutput(const OwnOutput&) = delete;
  OwnOutput& operator=(const OwnOutput&) = delete;

  int fd() const { return own_ >= 0 ? own_ : kOut; }

 private:
  int own_;
};

// The program on the alternate screen in raw mode; the modes are left on every way out.
// Nothing, with the reason on stderr, when the terminal refuses raw mode.
std::optional<RunOutcome> RunInTerminalModes(const TerminalProgram& program, Notices& notices) {
  const OwnOutput output;
  TerminalModes modes(kIn, output.fd());
  if (!modes.EnterRaw()) {
    const int error = errno;
    std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", program.command,
                 std::strerror(error));
    return std::nullopt;
  }
  // Every mode is on the stack even where its bytes did not go out: a suspend that cut the
  // writes short (a terminal taking no output yet) leaves them all and enters them all on `fg`.
  bool ok = modes.Enter(vt::kAlternateScreenOn, vt::kAlternateScreenOff);
  int error = ok ? 0 : errno;
  const auto enter = [&](std::string_view on, std::string_view off) {
    if (!modes.Enter(on, off) && ok) {
      ok = false;
      error = errno;
    }
  };
  // Terminals without an alternate screen (the Linux console) would keep the last picture
  // under the shell's prompt.
  enter("", vt::kClearAll);
  enter(vt::kHideCursor, vt::kShowCursor);
  enter(vt::kKeypadApplication, vt::kKeypadNumeric);
  // The terminal takes no output: it is gone, unless a signal gave up on it. A suspend is
  // acted on by the run's first step.
  if (!ok && (error != EINTR || TerminatingSignal() != 0)) {
    RunOutcome gone;
    gone.signal = TerminatingSignal() != 0 ? TerminatingSignal() : SIGHUP;
    return gone;
  }
  // On a virtual console the keyboard itself, by scan codes; elsewhere, or where the console
  // refuses, what the terminal sends.
  (void)modes.EnterRawKeyboard();

  TerminalBackend backend(kIn, output.fd(), modes, EnvironmentOfProcess());
  backend.SetWayOut(program.endsOnF1, program.command);
  backend.Start();

  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = program.sticks;
  setup.programName = program.name;
  setup.directoryFd = program.directoryFd;
  setup.directoryName = program.directoryName;
  // A signal's end of the run comes back here as an outcome too.
  RunOutcome outcome = RunProgram(setup, program.program);
  notices.keyPositionsUnknown = KeyPositionsUnknown(
      backend.Answers().kittyFlags.has_value(), backend.DroppedNonAscii(), SystemKeyboardLayout());
  return outcome;
}

// Printed last: the one place a user sees it after the full screen.
void PrintNotices(const TerminalProgram& program, const Notices& notices) {
  if (notices.keyPositionsUnknown)
    std::fprintf(stderr,
                 "%s: this terminal sends the characters keys type, not where the keys are: keys "
                 "were taken as the US keyboard's keys for those characters, and characters "
                 "outside ASCII were ignored. kitty reports every key where it is, and so does "
                 "%s --window.\n",
                 program.command, program.command);
}

}  // namespace

const char* TerminalRefusal() {
  if (!::isatty(kIn) || !::isatty(kOut)) return "standard input and output must be a terminal";
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb")
    return "this terminal (TERM=dumb) cannot show the full screen";
  return nullptr;
}

int RunOnTerminal(const TerminalProgram& program) {
  if (const char* why = TerminalRefusal()) return Refuse(program, why);

  RunOutcome outcome;
  Notices notices;
  int sig = 0;
  try {
    const SignalHandlerScope handlers;
    if (!handlers.installed()) {
      std::fprintf(stderr, "%s: cannot set up signals: %s\n", program.command,
                   std::strerror(handlers.error()));
      return 1;
    }
    std::optional<RunOutcome> run = RunInTerminalModes(program, notices);
    if (!run) return 1;
    outcome = std::move(*run);
    sig = outcome.signal != 0 ? outcome.signal : TerminatingSignal();
  } catch (...) {
    // Caught only so that the scopes above are unwound, the terminal restored and the
    // handlers removed, even where nothing further up catches.
    throw;
  }

  PrintNotices(program, notices);
  return FinishRun(program.command, outcome, sig);
}

int FinishRun(const char* command, const RunOutcome& outcome, int signal) {
  // The handlers are gone: a terminating signal now ends the process as it would have.
  if (signal != 0) {
    RaiseWithDefaultAction(signal);
    return 128 + signal;
  }
  if (!outcome.fileWritten.empty())
    std::fprintf(stderr, "%s: wrote %s%s\n", command, QuoteName(outcome.fileWritten).c_str(),
                 outcome.writtenInPlace ? " in place (its directory takes no new file)" : "");
  if (!outcome.fileFailure.empty())
    std::fprintf(stderr, "%s: %s\n", command, outcome.fileFailure.c_str());
  else if (!outcome.fatalMessage.empty())
    std::fprintf(stderr, "%s\n", outcome.fatalMessage.c_str());
  return outcome.status;
}

}  // namespace console
