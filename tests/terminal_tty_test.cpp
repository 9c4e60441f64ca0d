// Whole writes to the terminal whatever the write call does, and the raw settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal/tty.hpp"

namespace console {
namespace {

// Scripted write calls: each step takes at most `take` bytes, or fails with `error`; once the
// steps are used up every write takes everything.
struct WriteStep {
  ssize_t take;
  int error = 0;
};

class ScriptedWrites final : public PosixSystem {
 public:
  explicit ScriptedWrites(std::vector<WriteStep> steps) : steps_(std::move(steps)) {}

  ssize_t Write(int, const void* data, size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    if (next_ >= steps_.size()) {
      written.append(bytes, size);
      return static_cast<ssize_t>(size);
    }
    const WriteStep step = steps_[next_++];
    if (step.error != 0) {
      errno = step.error;
      return -1;
    }
    const size_t n = std::min(size, static_cast<size_t>(step.take));
    written.append(bytes, n);
    return static_cast<ssize_t>(n);
  }
  // The wait for a non-blocking descriptor to take more: it always may.
  int Poll(pollfd* fds, nfds_t count, int) override {
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events;
    ++polls;
    return static_cast<int>(count);
  }

  std::string written;
  int polls = 0;

 private:
  std::vector<WriteStep> steps_;
  size_t next_ = 0;
};

TEST(TerminalTty, WriteAllRetriesInterruptionsAndShortWritesAndReportsFailures) {
  struct Case {
    const char* name;
    std::vector<WriteStep> steps;
    bool ok;
    int error;
    int waits;  // for the terminal to take more, rather than trying again at once
  };
  const Case cases[] = {
      {"whole at once", {}, true, 0, 0},
      {"short writes", {{3}, {1}, {5}}, true, 0, 0},
      {"interrupted", {{0, EINTR}, {4}, {0, EINTR}}, true, 0, 0},
      {"non-blocking and full", {{2}, {0, EAGAIN}, {0, EAGAIN}}, true, 0, 2},
      {"hung up", {{4}, {0, EIO}}, false, EIO, 0},
      {"takes nothing", {{0}}, false, EIO, 0},
  };
  for (const Case& c : cases) {
    ScriptedWrites system(c.steps);
    errno = 0;
    const bool ok = WriteAll(system, -1, "0123456789abcdef");
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(system.written, "0123456789abcdef") << c.name;
    } else {
      EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_EQ(system.polls, c.waits) << c.name;
  }
}

TEST(TerminalTty, RawSettingsKeepSignalsButMakeCtrlCAndCtrlBackslashKeys) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ISIG | ICANON | ECHO | IEXTEN;
  cooked.c_cflag = CS7 | PARENB | CREAD;
  cooked.c_cc[VINTR] = 3;
  cooked.c_cc[VQUIT] = 0x1C;
  cooked.c_cc[VSUSP] = 0x1A;
  cooked.c_cc[VMIN] = 1;
  const termios raw = RawTermios(cooked);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cflag & PARENB, 0u);
  EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], 0x1A);  // Ctrl+Z still suspends
  EXPECT_EQ(raw.c_cc[VMIN], 0);      // reads never block; poll waits
}

}  // namespace
}  // namespace console
