// The terminal backend's input and output through the system-call seam: what each answer of
// poll, read and write makes of the run.
#include "console/terminal/terminal_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/terminal/signals.hpp"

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
  // When set, a write takes this many bytes, and the next one is cut short by SIGTERM.
  std::optional<size_t> takeThenTerminate;
  std::vector<int> timeouts;  // of every wait

  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
    timeouts.push_back(timeoutMs);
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
    if (takeThenTerminate) {
      const size_t n = std::min(size, *takeThenTerminate);
      if (n == 0) {
        takeThenTerminate.reset();
        std::raise(SIGTERM);
        errno = EINTR;
        return -1;
      }
      *takeThenTerminate = 0;
      written.append(static_cast<const char*>(data), n);
      return static_cast<ssize_t>(n);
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
      {"end of input", {0, POLLIN | POLLHUP, "", 0}, 0, true, ""},
      // Ctrl+Z flushes the input between the wait and the read.
      {"input flushed before the read", {0, POLLIN, "", 0}, 0, false, ""},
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
    TerminalBackend backend(kTerminal, kTerminal, modes, {}, system);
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

TEST(TerminalBackend, ATerminalThatIsReadableButNeverHasInputHasHungUp) {
  FakeTerminal system;
  for (int i = 0; i < 200; ++i) system.steps.push_back({0, POLLIN, "", 0});
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, {}, system);
  Screen screen;
  KeyQueue keys;
  int waits = 0;
  try {
    for (; waits < 200; ++waits) backend.Wait(screen, keys);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.signal, SIGHUP);
  }
  EXPECT_GT(waits, 1);
  EXPECT_LT(waits, 200) << "never hung up";
}

TEST(TerminalBackend, AsksWithoutWaitingAndActsOnTheAnswersAsTheyCome) {
  FakeTerminal system;
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, {"xterm-256color", ""}, system);
  // The questions go out, and nothing waits for their answers (an unscripted wait would fail).
  backend.Start();
  EXPECT_EQ(system.written,
            "\x1b[?u\x1b[?2026$p\x1b[?1035$p\x1b[?1036$p\x1b[>0q\x1bP$q q\x1b\\\x1b[>c\x1b[c");
  system.written.clear();

  // The first frame at once, in the colours TERM allows; a key typed before the answers, and
  // kitty's answers split across reads.
  system.steps.push_back({0, POLLIN, "x\x1b[?1", 0});
  system.steps.push_back(
      {0, POLLIN, "u\x1b[?2026;2$y\x1b[?1035;0$y\x1b[?1036;0$y\x1b[>1;4000;26c", 0});
  system.steps.push_back({0, POLLIN, "\x1b[?62;c", 0});
  Screen screen;
  KeyQueue keys;
  for (int i = 0; i < 3; ++i) backend.Wait(screen, keys);
  EXPECT_NE(system.written.find("38;5;"), std::string::npos) << "256 colours before the answers";
  EXPECT_TRUE(backend.Answers().complete);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys.front() == *KeyEventForCharacter('x'));
  // The kitty protocol, and none of xterm's key modes, which it supersedes.
  EXPECT_NE(system.written.find("\x1b[>13u"), std::string::npos) << system.written;
  EXPECT_EQ(system.written.find("\x1b[>4;2m"), std::string::npos) << system.written;
  EXPECT_EQ(system.written.find("\x1b[?103"), std::string::npos) << system.written;

  // The next frame is drawn again in full, in the VGA's own colours, as one synchronized update.
  system.written.clear();
  system.steps.push_back({0, POLLIN, "y", 0});
  backend.Wait(screen, keys);
  EXPECT_EQ(system.written.rfind("\x1b[?2026h", 0), 0u) << system.written;
  EXPECT_NE(system.written.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(system.written.find("48;2;0;0;0"), std::string::npos);
  EXPECT_EQ(system.written.find("38;5;"), std::string::npos);
}

// xterm as it starts: Num Lock turns the keypad into digits, Alt sends 8-bit characters and
// modifyOtherKeys is 0. Each is changed, and leaving puts back what xterm said it had.
TEST(TerminalBackend, XtermKeyModesArePutBackAsTheTerminalHadThem) {
  FakeTerminal system;
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, {"xterm", ""}, system);
  backend.Start();
  system.written.clear();
  system.steps.push_back(
      {0, POLLIN, "\x1b[?2026;0$y\x1b[?1035;1$y\x1b[?1036;2$y\x1b[>41;379;0c\x1b[?64;1;2c", 0});
  system.steps.push_back({0, POLLIN, "\x1b[>4;0m", 0});
  Screen screen;
  KeyQueue keys;
  backend.Wait(screen, keys);
  backend.Wait(screen, keys);
  // XTQMODKEYS asked before modifyOtherKeys is set, so that its answer tells what it was.
  EXPECT_NE(system.written.find("\x1b[?4m\x1b[?1035l\x1b[?1036h\x1b[>4;2m"), std::string::npos)
      << system.written;
  // xterm shows 24-bit colour: the second frame is a full one in the VGA's RGB.
  EXPECT_NE(system.written.find("48;2;0;0;0"), std::string::npos);
  system.written.clear();
  modes.Leave();
  // The cursor's style as xterm said it had it (DECRQSS gave none here: its default).
  EXPECT_EQ(system.written, "\x1b[0 q\x1b[>4;0m\x1b[?1036l\x1b[?1035h");
  EXPECT_TRUE(keys.empty());
}

// A terminal known only as a 16-colour one: its palette is asked for once the first round is
// in, made the VGA's, and put back as it reported it (reset where it did not answer); its
// cursor style comes back as DECRQSS told it. A key typed meanwhile, and Alt+P and Alt+] once
// the rounds are over, are keys.
TEST(TerminalBackend, SixteenColoursGetTheVgaPaletteAndTheTerminalsOwnBack) {
  FakeTerminal system;
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, {"xterm", ""}, system);
  backend.Start();
  system.written.clear();
  system.steps.push_back({0, POLLIN, "\x1bP1$r2 q\x1b\\\x1b[>0;10;1c\x1b[?1;2c", 0});
  Screen screen;
  KeyQueue keys;
  backend.Wait(screen, keys);
  const std::string asked = system.written;
  EXPECT_NE(asked.find("\x1b]4;0;?\a\x1b]4;1;?\a"), std::string::npos) << asked;
  EXPECT_NE(asked.find("\x1b]4;15;?\a\x1b[c"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("\x1b]4;0;rgb"), std::string::npos) << "set before it was asked";

  // Entry 15 unanswered; entry 3's answer split across reads and ended by a lone ESC.
  std::string answers = "\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;1;rgb:cdcd/0000/0000\x1b\\";
  answers += "\x1b]4;2;rgb:0000/cdcd/0000\a\x1b]4;3;rgb:cd";
  std::string rest = "cd/cdcd/0000\x1b";
  for (int index = 4; index < 15; ++index) rest += "\x1b]4;" + std::to_string(index) + ";#123456\a";
  rest += "z\x1b[?1;2c";
  system.written.clear();
  system.steps.push_back({0, POLLIN, answers, 0});
  system.steps.push_back({0, POLLIN, rest, 0});
  backend.Wait(screen, keys);
  backend.Wait(screen, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys.front() == *KeyEventForCharacter('z'));
  // ANSI 3 is the PC's brown, 4 its blue, 12 its bright blue.
  EXPECT_NE(system.written.find("\x1b]4;3;rgb:aa/55/00\a\x1b]4;4;rgb:00/00/aa\a"),
            std::string::npos)
      << system.written;
  EXPECT_NE(system.written.find("\x1b]4;12;rgb:55/55/ff\a"), std::string::npos);

  keys.clear();
  system.steps.push_back({0, POLLIN, "\x1bP\x1b]", 0});
  backend.Wait(screen, keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].key == PcKey::P && (keys[0].mods & kAlt) != 0);
  EXPECT_TRUE(keys[1].key == PcKey::RightBracket && (keys[1].mods & kAlt) != 0);

  system.written.clear();
  modes.Leave();
  const std::string undo = system.written;
  EXPECT_EQ(undo.rfind("\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;1;rgb:cdcd/0000/0000\a", 0), 0u)
      << undo;
  EXPECT_NE(undo.find("\x1b]4;3;rgb:cdcd/cdcd/0000\a\x1b]4;4;#123456\a"), std::string::npos);
  EXPECT_NE(undo.find("\x1b]4;14;#123456\a\x1b]104;15\a"), std::string::npos) << undo;
  EXPECT_NE(undo.find("\x1b[2 q"), std::string::npos) << undo;
}

// A synchronized frame cut short by a signal: the terminal was told a frame began, so leaving
// ends it, or the terminal would wait for the rest of it (and show nothing new).
TEST(TerminalBackend, ASynchronizedFrameCutShortIsEndedOnLeaving) {
  ASSERT_TRUE(InstallSignalHandlers());
  FakeTerminal system;
  {
    TerminalModes modes(kTerminal, kTerminal, system);
    (void)modes.Enter("\x1b[?1049h", "\x1b[?1049l");
    TerminalBackend backend(kTerminal, kTerminal, modes, {"xterm-256color", ""}, system);
    backend.Start();
    system.steps.push_back({0, POLLIN, "\x1b[?2026;2$y\x1b[?62c", 0});
    Screen screen;
    KeyQueue keys;
    backend.Wait(screen, keys);
    screen.Write("X");  // something new to draw
    system.written.clear();
    system.takeThenTerminate = 10;
    system.steps.push_back({0, 0, "", 0});
    EXPECT_THROW(backend.Wait(screen, keys), ProgramEnd);
    EXPECT_EQ(system.written.rfind("\x1b[?2026h", 0), 0u) << system.written;
    EXPECT_EQ(system.written.find("\x1b[?2026l"), std::string::npos);
    // The way out does not wait for a terminal once a signal waits: it asks whether it takes
    // more, and it does.
    system.written.clear();
    system.steps.push_back({0, POLLOUT, "", 0});
    modes.Leave();
    EXPECT_EQ(system.written, "\x1b[?2026l\x1b[0 q\x1b[>4m\x1b[?1049l");
  }
  RemoveSignalHandlers();
  ASSERT_TRUE(InstallSignalHandlers());  // nothing recorded is left for later tests
  RemoveSignalHandlers();
}

// While a lone ESC waits for the rest of a sequence, a step still only looks: it never waits
// for the timeout that would make it Esc.
TEST(TerminalBackend, APendingEscNeverMakesAStepWait) {
  FakeTerminal system;
  TerminalModes modes(kTerminal, kTerminal, system);
  TerminalBackend backend(kTerminal, kTerminal, modes, {"xterm", ""}, system);
  Screen screen;
  KeyQueue keys;
  system.steps.push_back({0, POLLIN, "\x1b", 0});
  for (int i = 0; i < 3; ++i) system.steps.push_back({0, 0, "", 0});
  for (int i = 0; i < 4 && !system.steps.empty(); ++i) {
    backend.Step(screen, keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(system.timeouts.empty());
  for (const int timeout : system.timeouts) EXPECT_EQ(timeout, 0);
}

}  // namespace
}  // namespace console
