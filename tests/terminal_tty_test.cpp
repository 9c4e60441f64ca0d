// Whole writes to the terminal whatever the write call does, and the raw settings.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/terminal/tty.hpp"

namespace console {
namespace {

// A scripted write call: each step takes at most `take` bytes, or fails with `error`.
struct WriteStep {
  ssize_t take;
  int error = 0;
};
std::vector<WriteStep> steps;
size_t stepAt = 0;
std::string written;

ssize_t FakeWrite(int, const void* data, size_t size) {
  if (stepAt >= steps.size()) {
    written.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }
  const WriteStep step = steps[stepAt++];
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  const size_t n = std::min(size, static_cast<size_t>(step.take));
  written.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

TEST(TerminalTty, WriteAllRetriesInterruptionsAndShortWritesAndReportsFailures) {
  struct Case {
    const char* name;
    std::vector<WriteStep> steps;
    bool ok;
    int error;
  };
  const Case cases[] = {
      {"whole at once", {}, true, 0},
      {"short writes", {{3}, {1}, {5}}, true, 0},
      {"interrupted", {{0, EINTR}, {4}, {0, EINTR}}, true, 0},
      {"hung up", {{4}, {0, EIO}}, false, EIO},
      {"takes nothing", {{0}}, false, EIO},
  };
  for (const Case& c : cases) {
    steps = c.steps;
    stepAt = 0;
    written.clear();
    errno = 0;
    const bool ok = WriteAll(-1, "0123456789abcdef", FakeWrite);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(written, "0123456789abcdef") << c.name;
    } else {
      EXPECT_EQ(errno, c.error) << c.name;
    }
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
