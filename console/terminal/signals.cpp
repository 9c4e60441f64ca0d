#include "console/terminal/signals.hpp"

#include <array>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "console/terminal/terminal_modes.hpp"

namespace console {
namespace signal_state {
volatile sig_atomic_t any = 0;
}  // namespace signal_state

namespace {

volatile sig_atomic_t terminating = 0;
volatile sig_atomic_t suspendRequested = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};

// What each signal does to a run. Real-time signals (SIGRTMIN..SIGRTMAX) are Terminating too.
enum class Kind : uint8_t {
  Terminating,  // recorded; the run ends at its next step, the terminal restored, and dies of it
  Crash,        // the terminal restored in the handler, then the default action
  Notice,       // recorded and acted on at the next step
  Ignored,
};

struct Disposition {
  int signal;
  Kind kind;
};

// Every signal whose default action ends the process and that can be caught, and the few the
// backend acts on. SIGKILL and SIGSTOP cannot be caught.
// clang-format off
constexpr Disposition kDispositions[] = {
    {SIGHUP, Kind::Terminating},  {SIGINT, Kind::Terminating},    {SIGQUIT, Kind::Terminating},
    {SIGTERM, Kind::Terminating}, {SIGUSR1, Kind::Terminating},   {SIGUSR2, Kind::Terminating},
    {SIGALRM, Kind::Terminating}, {SIGVTALRM, Kind::Terminating}, {SIGPROF, Kind::Terminating},
    {SIGXCPU, Kind::Terminating}, {SIGIO, Kind::Terminating},     {SIGPWR, Kind::Terminating},
    {SIGSTKFLT, Kind::Terminating},
    // Neither the terminal nor the output file is a pipe: a SIGPIPE was sent, and ends the run.
    {SIGPIPE, Kind::Terminating},
    {SIGSEGV, Kind::Crash}, {SIGBUS, Kind::Crash}, {SIGFPE, Kind::Crash}, {SIGILL, Kind::Crash},
    {SIGABRT, Kind::Crash}, {SIGTRAP, Kind::Crash}, {SIGSYS, Kind::Crash},
    {SIGWINCH, Kind::Notice}, {SIGTSTP, Kind::Notice}, {SIGCONT, Kind::Notice},
    // A file-size limit must make the write fail ("Disk full"), not kill us with the terminal
    // raw.
    {SIGXFSZ, Kind::Ignored},
};
// clang-format on

struct Saved {
  struct sigaction action {};
  bool installed = false;
};
std::array<Saved, NSIG> saved;

void Wake() {
  const int savedErrno = errno;
  signal_state::any = 1;
  const char byte = 0;
  (void)!::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void OnTerminating(int sig) {
  if (terminating == 0) terminating = sig;
  Wake();
}

void OnNotice(int sig) {
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGTSTP) suspendRequested = 1;
  if (sig == SIGCONT) continued = 1;
  Wake();
}

void OnCrash(int sig) {
  TerminalModes::EmergencyRestore();
  // The handler was reset to the default on entry and the signal is not blocked: this kills.
  ::raise(sig);
}

bool Install(int sig, Kind kind) {
  Saved& slot = saved[static_cast<size_t>(sig)];
  if (::sigaction(sig, nullptr, &slot.action) != 0) return false;
  // What a parent ignores (nohup, a background job of a shell without job control) stays
  // ignored; a resize or a continue is only news to us.
  const bool keepIgnored = kind != Kind::Crash && sig != SIGWINCH && sig != SIGCONT;
  if (keepIgnored && slot.action.sa_handler == SIG_IGN) return true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  switch (kind) {
    case Kind::Terminating: action.sa_handler = OnTerminating; break;
    case Kind::Crash:
      action.sa_handler = OnCrash;
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      break;
    case Kind::Notice:
      action.sa_handler = OnNotice;
      // A terminating signal or a suspend must interrupt a write the terminal does not take;
      // a resize or a continue need not.
      if (sig != SIGTSTP) action.sa_flags = SA_RESTART;
      break;
    case Kind::Ignored: action.sa_handler = SIG_IGN; break;
  }
  if (::sigaction(sig, &action, nullptr) != 0) return false;
  slot.installed = true;
  return true;
}

}  // namespace

bool InstallSignalHandlers() {
  if (wakePipe[0] < 0) {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  }
  DrainSignalWake();
  terminating = 0;
  suspendRequested = 0;
  continued = 0;
  resized = 0;
  signal_state::any = 0;
  bool ok = true;
  for (const Disposition& d : kDispositions) ok &= Install(d.signal, d.kind);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ok &= Install(sig, Kind::Terminating);
  return ok;
}

SignalHandlerScope::SignalHandlerScope()
    : installed_(InstallSignalHandlers()), error_(installed_ ? 0 : errno) {}

void RemoveSignalHandlers() {
  for (size_t sig = 0; sig < saved.size(); ++sig) {
    Saved& slot = saved[sig];
    if (slot.installed) (void)::sigaction(static_cast<int>(sig), &slot.action, nullptr);
    slot.installed = false;
  }
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TerminatingSignal() { return terminating; }

bool InterruptRequested() { return terminating != 0 || suspendRequested != 0; }

bool TakeSuspendRequest() {
  const bool was = suspendRequested != 0;
  suspendRequested = 0;
  return was;
}

bool TakeContinued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

bool TakeResized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

namespace {
bool InForeground(int terminal) {
  const pid_t group = ::tcgetpgrp(terminal);
  return group < 0 || group == ::getpgrp();
}
}  // namespace

void StopForJobControl(int terminal) {
  // A shell's `kill %1` continues a stopped job before it sends SIGTERM, and `bg` continues
  // it for good: continued in the background, we wait without the terminal until the shell
  // hands it back, and a terminating signal meanwhile ends us by its default action, nothing
  // of ours being on the terminal.
  std::array<struct sigaction, NSIG> ours{};
  for (const Disposition& d : kDispositions) {
    if (d.kind != Kind::Terminating || !saved[static_cast<size_t>(d.signal)].installed) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    (void)::sigaction(d.signal, &fallback, &ours[static_cast<size_t>(d.signal)]);
  }
  struct sigaction ownStop {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  (void)::sigaction(SIGTSTP, &fallback, &ownStop);
  // SIGCONT held back until it is waited for, so that a continue cannot slip in between the
  // look at the terminal and the wait.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  sigset_t before;
  (void)::sigprocmask(SIG_BLOCK, &cont, &before);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  (void)::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  sigset_t waiting = before;
  sigdelset(&waiting, SIGCONT);
  sigdelset(&waiting, SIGTSTP);
  while (terminal >= 0 && !InForeground(terminal)) ::sigsuspend(&waiting);
  (void)::sigaction(SIGTSTP, &ownStop, nullptr);
  for (const Disposition& d : kDispositions) {
    if (d.kind != Kind::Terminating || !saved[static_cast<size_t>(d.signal)].installed) continue;
    (void)::sigaction(d.signal, &ours[static_cast<size_t>(d.signal)], nullptr);
  }
  (void)::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void RaiseWithDefaultAction(int sig) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  (void)::sigaction(sig, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

}  // namespace console
