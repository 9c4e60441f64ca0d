/*
 * Runs a program in an SDL window and turns the way it ended into an exit status. RunOnWindow
 * picks the driver, sets up the signal handlers, opens the backend and gives it to RunProgram,
 * while a SignalWaker thread turns signals into window events. The scopes must unwind in order:
 * the waker before the backend it refers to, the backend before the handlers, and FinishRun only
 * after all three.
 */
#include "console/window/window_run.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "console/quote.hpp"
#include "console/terminal/signals.hpp"
#include "console/terminal/terminal_run.hpp"
#include "console/window/wayland_seat.hpp"
#include "console/window/x11_errors.hpp"

namespace console {
namespace {

// Unset and empty come out alike, so an empty DISPLAY counts as no display.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// SDL's wait does not end on a signal (it retries its poll); this thread watches the signal
// self-pipe and wakes the window's wait with an event.
class SignalWaker {
 public:
  explicit SignalWaker(WindowBackend& backend) : backend_(backend) {
    // Without the pipe nothing could stop the thread, so none is started; stop_ stays at -1 and
    // the destructor has nothing to join or close.
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~SignalWaker() {
    if (thread_.joinable()) {
      // The byte ends the poll in Run. The join comes before the closes, so the thread never polls
      // a descriptor that is closed or already reused.
      const char byte = 0;
      (void)!::write(stop_[1], &byte, 1);
      thread_.join();
    }
    for (const int fd : stop_)
      if (fd >= 0) ::close(fd);
  }
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  void Run() {
    for (;;) {
      pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) != 0) {
        // Drained before the wake: a signal landing in between makes the pipe readable again and
        // brings another wake, while draining afterwards could swallow it. Undrained, the poll
        // would return at once for ever.
        DrainSignalWake();
        backend_.WakeFromAnyThread();
      }
    }
  }

  WindowBackend& backend_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace

std::string ChooseVideoDriver() {
  // A forced name is taken unchecked, so SDL_VIDEODRIVER=dummy gets past the refusal for want of a
  // display.
  if (std::string forced = Environment("SDL_VIDEODRIVER"); !forced.empty()) return forced;
  if (!Environment("DISPLAY").empty()) return "x11";
  if (!Environment("WAYLAND_DISPLAY").empty()) return "wayland";
  return "";
}

int RunOnWindow(const WindowProgram& program) {
  const std::string driver = ChooseVideoDriver();
  if (driver.empty()) {
    std::fprintf(stderr,
                 "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
                 program.command);
    return 2;
  }
  // Set before Open starts SDL's video, so that SDL uses the driver named in the messages below
  // instead of choosing for itself.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
  if (driver == "x11") TakeOverDisplayErrors(program.command);

  // These outlive the try block because the status is worked out after its scopes have unwound.
  RunOutcome outcome;
  bool closed = false;
  int sig = 0;
  try {
    const SignalHandlerScope handlers;
    if (!handlers.installed()) {
      std::fprintf(stderr, "%s: cannot set up signals: %s\n", program.command,
                   std::strerror(handlers.error()));
      return 1;
    }
    WindowOptions options = program.options;
    options.title = program.command;
    const auto refuse = [&](const std::string& error) {
      // SDL's own words name neither the display nor the driver ("x11 not available").
      std::string where = "driver " + QuoteName(driver);
      if (driver == "x11" && !Environment("DISPLAY").empty())
        where += ", DISPLAY " + QuoteName(Environment("DISPLAY"));
      if (driver == "wayland" && !Environment("WAYLAND_DISPLAY").empty())
        where += ", WAYLAND_DISPLAY " + QuoteName(Environment("WAYLAND_DISPLAY"));
      std::fprintf(stderr, "%s: cannot open a window (%s): %s\n", program.command, where.c_str(),
                   PrintableText(error).c_str());
      return 1;
    };
    // The Wayland library would say so first in words of its own.
    if (driver == "wayland" && Environment("WAYLAND_DISPLAY").rfind('/', 0) != 0 &&
        Environment("XDG_RUNTIME_DIR").empty())
      return refuse("XDG_RUNTIME_DIR is not set");
    // SDL's start-up would crash there.
    if (driver == "wayland" && !WaylandSeatOffered())
      return refuse("the compositor offers no seat, so no keyboard");
    std::string error;
    std::unique_ptr<WindowBackend> backend = WindowBackend::Open(options, error);
    if (!backend) return refuse(error);
    {
      const SignalWaker waker(*backend);
      RunSetup setup;
      setup.backend = backend.get();
      setup.sticks = program.sticks;
      setup.programName = program.name;
      setup.directoryFd = program.directoryFd;
      setup.directoryName = program.directoryName;
      setup.system = program.system;
      outcome = RunProgram(setup, program.program);
    }
    closed = backend->Closed();
    backend.reset();
    // Read once the window is gone but with the handlers still in place, so a signal that came
    // during the closing counts too. The run's own signal goes first; a closed window overrides
    // both.
    sig = closed ? 0 : outcome.signal != 0 ? outcome.signal : TerminatingSignal();
  } catch (...) {
    // Caught only so that the scopes above are unwound (window closed, handlers removed)
    // even where nothing further up catches.
    throw;
  }
  // 128 + 1 = 129, returned without going through FinishRun.
  if (closed) return 128 + SIGHUP;
  return FinishRun(program.command, outcome, sig);
}

}  // namespace console
