// The signal handlers as this process sees them: what they take over, what they leave, what
// they put back, and a write the terminal does not take giving way to a signal.
#include "console/terminal/signals.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <poll.h>

#include "console/terminal/tty.hpp"

namespace console {
namespace {

void Previous(int) {}

struct Disposition {
  void (*handler)(int);
  int flags;
};

Disposition Current(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return {now.sa_handler, now.sa_flags};
}

void Set(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

TEST(SignalHandlers, WhatTheParentIgnoredStaysIgnoredAndRemovingPutsBackWhatWasThere) {
  struct Row {
    int signal;
    void (*before)(int);
    bool taken;  // our handler is installed
  } rows[] = {
      {SIGHUP, SIG_IGN, false},  {SIGINT, SIG_IGN, false},  {SIGTERM, SIG_IGN, false},
      {SIGUSR1, SIG_IGN, false}, {SIGTSTP, SIG_IGN, false}, {SIGRTMIN, SIG_IGN, false},
      {SIGQUIT, SIG_DFL, true},  {SIGUSR2, SIG_DFL, true},  {SIGALRM, SIG_DFL, true},
      {SIGRTMAX, SIG_DFL, true}, {SIGPIPE, Previous, true}, {SIGWINCH, SIG_IGN, true},
      {SIGCONT, Previous, true}, {SIGSEGV, Previous, true}, {SIGXFSZ, SIG_DFL, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(sigabbrev_np(row.signal) ? sigabbrev_np(row.signal) : "RT"));
    struct sigaction outside {};  // the test process's own, put back after the row
    sigaction(row.signal, nullptr, &outside);
    Set(row.signal, row.before, SA_RESTART);
    ASSERT_TRUE(InstallSignalHandlers());
    const Disposition during = Current(row.signal);
    EXPECT_EQ(during.handler != row.before, row.taken);
    RemoveSignalHandlers();
    const Disposition after = Current(row.signal);
    EXPECT_EQ(after.handler, row.before);
    EXPECT_EQ(after.flags & SA_RESTART, SA_RESTART);
    sigaction(row.signal, &outside, nullptr);
  }
}

// A terminal that takes nothing, ever: every write finds it full, though it claims room.
class FullTerminal final : public PosixSystem {
 public:
  int writes = 0;
  int polls = 0;
  ssize_t Write(int, const void*, size_t) override {
    ++writes;
    errno = EAGAIN;
    return -1;
  }
  int Poll(pollfd* fds, nfds_t count, int) override {
    // The first wait is ended by a signal that arrives meanwhile.
    if (++polls == 1) {
      ::raise(SIGUSR1);
      errno = EINTR;
      return -1;
    }
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events & POLLOUT;
    return 1;
  }
};

TEST(SignalHandlers, AWriteTheTerminalDoesNotTakeGivesWayToATerminatingSignal) {
  ASSERT_TRUE(InstallSignalHandlers());
  EXPECT_EQ(TerminatingSignal(), 0);
  FullTerminal terminal;
  errno = 0;
  EXPECT_FALSE(WriteAll(terminal, 100, "a frame"));
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(terminal.writes, 1);
  EXPECT_EQ(TerminatingSignal(), SIGUSR1);
  EXPECT_TRUE(InterruptRequested());
  // The way out still tries, for a while, without giving way.
  EXPECT_FALSE(WriteWithin(terminal, 100, "undo", 20));
  EXPECT_GT(terminal.writes, 1);
  RemoveSignalHandlers();
  // A new run starts with nothing recorded.
  ASSERT_TRUE(InstallSignalHandlers());
  EXPECT_EQ(TerminatingSignal(), 0);
  EXPECT_FALSE(InterruptRequested());
  RemoveSignalHandlers();
}

// A resize while the terminal takes nothing wakes the wait once: the wake-up is used up, so
// the wait sleeps again instead of spinning on it.
TEST(SignalHandlers, AResizeWakesAWaitForTheTerminalOnce) {
  class Stalled final : public PosixSystem {
   public:
    int polls = 0;
    bool full = true;
    ssize_t Write(int, const void*, size_t size) override {
      if (!full) return static_cast<ssize_t>(size);
      errno = EAGAIN;
      return -1;
    }
    // The wake-up as the pipe has it; the terminal takes more once that is quiet (or after
    // many rounds, so that a spin ends).
    int Poll(pollfd* fds, nfds_t count, int) override {
      ++polls;
      pollfd wake{SignalWakeFd(), POLLIN, 0};
      const bool woken = ::poll(&wake, 1, 0) > 0 && polls < 50;
      full = woken;
      for (nfds_t i = 0; i < count; ++i) {
        const bool isWake = fds[i].fd == SignalWakeFd();
        fds[i].revents = static_cast<short>(isWake ? (woken ? POLLIN : 0) : (woken ? 0 : POLLOUT));
      }
      return 1;
    }
  };
  ASSERT_TRUE(InstallSignalHandlers());
  Stalled terminal;
  std::raise(SIGWINCH);
  EXPECT_TRUE(WriteAll(terminal, 100, "a frame"));
  EXPECT_EQ(terminal.polls, 2) << "the wake-up was not used up";
  EXPECT_TRUE(TakeResized());  // left for the backend
  RemoveSignalHandlers();
}

// Several terminating signals: the first one ends the run, and its status is the one seen.
TEST(SignalHandlers, TheFirstTerminatingSignalIsTheOneThatCounts) {
  ASSERT_TRUE(InstallSignalHandlers());
  std::raise(SIGUSR2);
  std::raise(SIGTERM);
  std::raise(SIGHUP);
  EXPECT_EQ(TerminatingSignal(), SIGUSR2);
  RemoveSignalHandlers();
  // Nothing recorded is left for the tests after this one.
  ASSERT_TRUE(InstallSignalHandlers());
  RemoveSignalHandlers();
}

}  // namespace
}  // namespace console
