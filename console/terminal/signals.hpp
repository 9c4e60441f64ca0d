// Signals as the terminal backend sees them. Handlers only record what arrived and wake the
// backend through a self-pipe; the backend acts on it at its next step or wait. Every signal
// whose default action ends the process is caught: crash signals (SEGV, BUS, FPE, ILL, ABRT,
// TRAP, SYS) restore the terminal in the handler (TerminalModes::EmergencyRestore) and die as
// they would; the others end the run at its next step, which restores the terminal, and the
// process then dies of the signal.
#pragma once

#include <csignal>

namespace console {

namespace signal_state {
// Set by any handler; cleared by the backend before it looks at the rest.
extern volatile sig_atomic_t any;
}  // namespace signal_state

// False when the self-pipe cannot be made. Terminating signals and SIGTSTP ignored at start
// (nohup) stay ignored. Forgets what earlier handlers recorded.
bool InstallSignalHandlers();
// Dispositions as they were before InstallSignalHandlers.
void RemoveSignalHandlers();

// The handlers for as long as it lives; every way out puts the old dispositions back.
class SignalHandlerScope {
 public:
  SignalHandlerScope();
  ~SignalHandlerScope() { RemoveSignalHandlers(); }
  SignalHandlerScope(const SignalHandlerScope&) = delete;
  SignalHandlerScope& operator=(const SignalHandlerScope&) = delete;

  bool installed() const { return installed_; }
  int error() const { return error_; }  // errno when not installed

 private:
  bool installed_;
  int error_;
};

// Cheap enough for every console step.
inline bool SignalArrived() { return signal_state::any != 0; }
// The read end of the self-pipe, readable after a signal; Drain empties it.
int SignalWakeFd();
void DrainSignalWake();

// The first terminating signal that came, or 0. Stays set.
int TerminatingSignal();
// A terminating signal or a suspend waits to be acted on: a wait for the terminal to take
// output must give up.
bool InterruptRequested();
bool TakeSuspendRequest();  // SIGTSTP
bool TakeContinued();       // SIGCONT
bool TakeResized();         // SIGWINCH

// Stops the process as SIGTSTP would have; returns once it is continued, and where `terminal`
// is given, only once it is in the terminal's foreground again. Nothing of ours may be on the
// terminal meanwhile: until it returns, a terminating signal ends the process by its default
// action.
void StopForJobControl(int terminal = -1);
// Dies of `signal` with its default action (the exit status the shell expects); returns
// only if the signal cannot kill.
void RaiseWithDefaultAction(int signal);

}  // namespace console
