// The terminal backend's input and output through the system-call seam: what each answer of
// poll, read and write makes of the run.
#include "console/terminal/terminal_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace console {
namespace {

constexpr int kTerminal = 100;  // never a real descriptor: every call on it is the fake's

// One wait for input and, when it reports the terminal readable, the read that follows.
struct InputStep {
  int pollErrno = 0;       // the wait fails with this
  short revents = POLLIN;  // else what it reports for the terminal
  std::string bytes;       // what the read returns (none: the end of input)
  int readErrno = 0;       // the read fails with this instead
};

class FakeTerminal final : public PosixSystem {
 public:
  std::deque<InputStep> steps;
  int writeErrno = 0;
  std::string written;

  int Poll(pollfd* fds, nfds_t count, int) override {
    if (steps.empty()) {
      ADD_FAILURE() << "a wait the test did not script";
      errno = EINVAL;
      return -1;
    }
    const InputStep& step = steps.front();
    if (step.pollErrno != 0) {
      errno = step.pollErrno;
      steps.pop_front();
      return -1;
    }
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
      fds[i].revents = fds[i].fd == kTerminal ? step.revents : 0;
      ready += fds[i].revents != 0 ? 1 : 0;
    }
    if ((step.revents & POLLIN) == 0) steps.pop_front();
    return ready;
  }
  ssize_t Read(int fd, void* data, size_t size) override {
    EXPECT_EQ(fd, kTerminal);
    const InputStep step = steps.front();
    steps.pop_front();
    if (step.readErrno != 0) {
      errno = step.readErrno;
      return -1;
    }
    const size_t n = std::min(size, step.bytes.size());
    std::memcpy(data, step.bytes.data(), n);
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    EXPECT_EQ(fd, kTerminal);
    if (writeErrno != 0) {
      errno = writeErrno;
      return -1;
    }
    written.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }
};

TEST(TerminalBackend, EachAnswerOfTheWaitAndTheReadEitherGoesOnOrHangsUp) {
  struct Row {
    const char* name;
    InputStep step;
    int writeErrno;
    bool hangsUp;
    std::string keysTyped;  // as the keys that reach the program would be typed
  } rows[] = {
      {"a key", {0, POLLIN, "a", 0}, 0, false, "a"},
      {"keys in one read", {0, POLLIN, "y\r", 0}, 0, false, "y\r"},
      {"interrupted wait", {EINTR, 0, "", 0}, 0, false, ""},
      {"failed wait", {EBADF, 0, "", 0}, 0, true, ""},
      {"interrupted read", {0, POLLIN, "", EINTR}, 0, false, ""},
      {"nothing to read after all", {0, POLLIN, "", EAGAIN}, 0, false, ""},
      {"end of input", {0, POLLIN, "", 0}, 0, true, ""},
      {"read error", {0, POLLIN, "", EIO}, 0, true, ""},
      {"terminal hung up", {0, POLLHUP, "", 0}, 0, true, ""},
      {"terminal gone", {0, POLLNVAL, "", 0}, 0, true, ""},
      {"frame not taken", {0, POLLIN, "a", 0}, EIO, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeTerminal system;
    system.steps.push_back(row.step);
    system.writeErrno = row.writeErrno;
    TerminalModes modes(kTerminal, kTerminal, system);
    TerminalBackend backend(kTerminal, kTerminal, modes, system);
    Screen screen;
    KeyQueue keys;
    bool hungUp = false;
    try {
      backend.Wait(screen, keys);
    } catch (const ProgramEnd& end) {
      hungUp = true;
      EXPECT_EQ(end.signal, SIGHUP);
      EXPECT_EQ(end.status, 128 + SIGHUP);
    }
    EXPECT_EQ(hungUp, row.hangsUp);
    KeyQueue expected;
    for (const char c : row.keysTyped) expected.push_back(*KeyEventForCharacter(c));
    EXPECT_TRUE(keys == expected) << keys.size() << " key(s) arrived";
    if (row.writeErrno == 0) {
      EXPECT_FALSE(system.written.empty()) << "the frame was written";
    }
  }
}

TEST(TerminalBackend, TheStartUpQueryReadsTheAnswersAndKeepsKeysTypedMeanwhile) {
  FakeTerminal system;
  // A key typed before the answers, then the answers split across reads.
  system.steps.push_back({0, POLLIN, "x\x1b[?1", 0});
  system.steps.push_back({0, POLLIN, "u\x1b[?2026;2$y\x1b[?62;22c", 0});
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, system);

  const TerminalBackend::Answers answers = backend.QueryTerminal();
  EXPECT_TRUE(answers.kittyKeyboard);
  EXPECT_TRUE(answers.synchronizedOutput);
  EXPECT_EQ(system.written, "\x1b[?u\x1b[?2026$p\x1b[c");
  EXPECT_TRUE(system.steps.empty()) << "the query stops at the device attributes";

  Screen screen;
  KeyQueue keys;
  backend.Wait(screen, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys.front() == *KeyEventForCharacter('x'));
}

}  // namespace
}  // namespace console
