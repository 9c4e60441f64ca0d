#include "console/terminal/signals.hpp"

#include <array>
#include <cerrno>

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

constexpr std::array kTerminating = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kCrash = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kOthers = {SIGWINCH, SIGTSTP, SIGCONT};
// A file-size limit must make the write fail ("Disk full"), not kill us with the terminal raw.
constexpr std::array kIgnored = {SIGXFSZ};

struct Saved {
  int signal = 0;
  struct sigaction action {};
  bool installed = false;
};
std::array<Saved, kTerminating.size() + kCrash.size() + kOthers.size() + kIgnored.size()> saved;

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

void OnOther(int sig) {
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

bool Install(Saved& slot, int sig, void (*handler)(int), int flags, bool keepIgnored) {
  slot.signal = sig;
  if (::sigaction(sig, nullptr, &slot.action) != 0) return false;
  if (keepIgnored && slot.action.sa_handler == SIG_IGN) return true;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (::sigaction(sig, &action, nullptr) != 0) return false;
  slot.installed = true;
  return true;
}

}  // namespace

bool InstallSignalHandlers() {
  if (wakePipe[0] < 0) {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  }
  size_t i = 0;
  bool ok = true;
  for (int sig : kTerminating) ok &= Install(saved[i++], sig, OnTerminating, 0, true);
  for (int sig : kCrash) ok &= Install(saved[i++], sig, OnCrash, SA_RESETHAND | SA_NODEFER, false);
  for (int sig : kOthers) ok &= Install(saved[i++], sig, OnOther, SA_RESTART, false);
  for (int sig : kIgnored) ok &= Install(saved[i++], sig, SIG_IGN, 0, true);
  return ok;
}

void RemoveSignalHandlers() {
  for (Saved& slot : saved) {
    if (slot.installed) (void)::sigaction(slot.signal, &slot.action, nullptr);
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

void StopForJobControl() {
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  (void)::sigaction(SIGTSTP, &fallback, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  (void)::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  (void)::sigaction(SIGTSTP, &ours, nullptr);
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
