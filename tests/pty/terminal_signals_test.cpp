// Signals in the hard cases: a terminal that has stopped taking output, signals a parent left
// ignored, a second suspend, and a stop and continue from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

enum class Block : uint8_t {
  Xoff,    // output stopped on the program's side
  Unread,  // the reader stopped reading and the terminal's buffer filled (a paused pane)
};

// Leaves the program in a write the terminal does not take.
void BlockOutput(PtySession& session, Block block) {
  if (block == Block::Xoff) {
    session.StopOutput();
    session.Send("*");
  } else {
    // Far more than the terminal buffers: each "*" makes a frame of about 1.3 KB.
    for (int i = 0; i < 300; ++i) {
      session.Send("*");
      ::usleep(2000);
    }
  }
  ::usleep(100'000);
}

// Until the process is stopped, without reading its output.
bool WaitStopped(pid_t pid) {
  for (int i = 0; i < 1500 && ProcessState(pid) != 'T'; ++i) ::usleep(2000);
  return ProcessState(pid) == 'T';
}

struct BlockedCase {
  const char* name;
  Block block;
  int signal;  // 0: the terminal hangs up
};

// Continued: back in full screen, then Q ends the run with status 0.
void ContinueAndQuit(PtySession& session) {
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.View().AltScreen() && session.View().Contains("KEYECHO READY"); }));
  session.Send("Q");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

class BlockedTerminal : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedTerminal, ATerminatingSignalEndsTheRunAndRestoresTheSettings) {
  const BlockedCase c = GetParam();
  PtySession session(KEYECHO_PATH);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  BlockOutput(session, c.block);
  if (c.signal == 0) {
    session.HangUp();
  } else {
    session.Signal(c.signal);
  }
  // Output stays blocked: the program must not wait for it to flow again.
  const auto status = session.WaitExitUnread(3000);
  ASSERT_TRUE(status.has_value()) << "still running while its output is blocked";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), c.signal == 0 ? SIGHUP : c.signal);
  if (c.signal != 0) {
    EXPECT_TRUE(SameSettings(session.Settings(), Baseline()))
        << DescribeSettings(session.Settings());
    // A crash puts back only what its handler can, without waiting for anything.
    if (c.signal == SIGSEGV) return;
    // Once the terminal takes output again, the rest of the frame is gone and the undo bytes
    // arrive: the main screen, the cursor, the keypad as they were.
    if (c.block == Block::Xoff) session.ResumeOutput();
    for (int i = 0; i < 200 && session.View().AltScreen(); ++i) {
      ::usleep(5000);
      session.Pump(0);
    }
    ExpectRestored(session);
  }
}

INSTANTIATE_TEST_SUITE_P(EachBlock, BlockedTerminal,
                         ::testing::Values(BlockedCase{"XoffTerm", Block::Xoff, SIGTERM},
                                           BlockedCase{"XoffInt", Block::Xoff, SIGINT},
                                           BlockedCase{"XoffHup", Block::Xoff, SIGHUP},
                                           BlockedCase{"XoffSegv", Block::Xoff, SIGSEGV},
                                           BlockedCase{"UnreadTerm", Block::Unread, SIGTERM},
                                           BlockedCase{"UnreadUsr1", Block::Unread, SIGUSR1},
                                           BlockedCase{"UnreadHangUp", Block::Unread, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BlockedTerminal, CtrlZStopsWithTheSettingsBackAndTheRunGoesOnOnceOutputFlows) {
  for (const Block block : {Block::Xoff, Block::Unread}) {
    SCOPED_TRACE(block == Block::Xoff ? "xoff" : "unread");
    PtyOptions options;
    options.asJob = true;
    PtySession session(KEYECHO_PATH, options);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    const pid_t program = session.Pid();
    BlockOutput(session, block);
    session.Signal(SIGTSTP);
    ASSERT_TRUE(WaitStopped(program)) << "not stopped while its output is blocked";
    EXPECT_TRUE(SameSettings(session.Settings(), Baseline()))
        << DescribeSettings(session.Settings());
    // Output flows again while the program is stopped: the shell's screen is back.
    if (block == Block::Xoff) session.ResumeOutput();
    ASSERT_TRUE(session.WaitUntil(
        [&] { return !session.View().AltScreen() && session.View().CursorVisible(); }));

    ContinueAndQuit(session);
    if (HasFatalFailure()) return;
    ExpectRestored(session);
  }
}

// Another user's terminal (after su) cannot be opened afresh, so output goes to standard
// output itself, which blocks: a write the terminal does not take still gives way to Ctrl+Z.
TEST(BlockedTerminal, CtrlZStopsWhereTheTerminalCannotBeOpenedAfresh) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  PtyOptions options;
  options.asJob = true;
  options.user = 65534;
  PtySession session(KEYECHO_PATH, options);
  if (!session.WaitForText("KEYECHO READY", 3000)) {
    const auto status = session.WaitExit(100);
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) >= 126)
      GTEST_SKIP() << "an unprivileged user cannot reach the build";
    FAIL() << session.View().Text();
  }
  const pid_t program = session.Pid();
  BlockOutput(session, Block::Xoff);
  session.Signal(SIGTSTP);
  ASSERT_TRUE(WaitStopped(program)) << "not stopped while its output is blocked";
  EXPECT_TRUE(SameSettings(session.Settings(), Baseline()));
  session.ResumeOutput();
  ContinueAndQuit(session);
  if (HasFatalFailure()) return;
}

// Output stopped before the first byte went out: Ctrl+Z stops the program (no hang-up), `fg`
// carries on once output flows, and a terminating signal ends it by that signal.
TEST(BlockedTerminal, FromTheStartCtrlZStopsAndASignalIsThatSignal) {
  for (const int sig : {SIGTSTP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    PtyOptions options;
    options.asJob = true;
    options.outputStoppedAtStart = true;
    PtySession session(KEYECHO_PATH, options);
    ::usleep(200'000);  // in its first write by now
    const pid_t program = session.Pid();
    if (sig == SIGTSTP) {
      session.Send("\x1a");
      ASSERT_TRUE(WaitStopped(program)) << "not stopped while its output is blocked";
      EXPECT_TRUE(SameSettings(session.Settings(), Baseline()))
          << DescribeSettings(session.Settings());
      session.ResumeOutput();
      session.Signal(SIGCONT);
      ASSERT_TRUE(session.WaitUntil([&] {
        return session.View().AltScreen() && session.View().Contains("KEYECHO READY");
      })) << session.View().Text();
      session.Send("a");
      ASSERT_TRUE(session.WaitForText("K=61")) << session.View().Text();
      session.Send("Q");
      const auto status = session.WaitExit();
      ASSERT_TRUE(status && WIFEXITED(*status));
      EXPECT_EQ(WEXITSTATUS(*status), 0);
      ExpectRestored(session);
    } else {
      session.Signal(sig);
      const auto status = session.WaitExitUnread(3000);
      ASSERT_TRUE(status.has_value()) << "still running while its output is blocked";
      ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
      EXPECT_EQ(WTERMSIG(*status), sig);
      EXPECT_TRUE(SameSettings(session.Settings(), Baseline()))
          << DescribeSettings(session.Settings());
    }
  }
}

TEST(TerminalSignals, SignalsIgnoredAtStartStayIgnored) {
  PtyOptions options;
  options.asJob = true;  // so that a suspend would stop it
  options.ignoredSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,  SIGUSR1,
                            SIGPIPE, SIGALRM, SIGTSTP, SIGRTMIN, SIGRTMAX};
  PtySession session(KEYECHO_PATH, options);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  for (const int sig : options.ignoredSignals) session.Signal(sig);
  session.Send("a");
  ASSERT_TRUE(session.WaitForText("K=61")) << session.View().Text();
  EXPECT_NE(ProcessState(session.Pid()), 'T');
  session.Send("Q");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  ExpectRestored(session);
}

TEST(TerminalSignals, EveryCtrlZRestoresTheTerminalNotOnlyTheFirst) {
  PtyOptions options;
  options.asJob = true;
  PtySession session(KEYECHO_PATH, options);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    session.Send("\x1a");
    ASSERT_TRUE(session.WaitUntil([&] {
      return !session.View().AltScreen() && SameSettings(session.Settings(), Baseline());
    }));
    ASSERT_TRUE(session.WaitUntil([&] { return ProcessState(session.Pid()) == 'T'; }));
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitUntil(
        [&] { return session.View().AltScreen() && session.View().Contains("KEYECHO READY"); }));
    EXPECT_FALSE(SameSettings(session.Settings(), Baseline()));
  }
  session.Send("Q");
  ASSERT_TRUE(session.WaitExit());
  ExpectRestored(session);
}

TEST(TerminalSignals, AStopAndContinueFromOutsidePutTheRawSettingsBack) {
  PtyOptions options;
  options.asJob = true;
  PtySession session(KEYECHO_PATH, options);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  const termios raw = session.Settings();
  session.Signal(SIGSTOP);
  ASSERT_TRUE(session.WaitUntil([&] { return ProcessState(session.Pid()) == 'T'; }));
  session.SetSettings(Baseline());  // as the shell does when its job stops
  session.Signal(SIGCONT);
  EXPECT_TRUE(session.WaitUntil([&] { return SameSettings(session.Settings(), raw); }))
      << DescribeSettings(session.Settings());
  // Keys reach it one by one again, unechoed.
  session.Send("a");
  ASSERT_TRUE(session.WaitForText("K=61")) << session.View().Text();
  session.Send("Q");
  ASSERT_TRUE(session.WaitExit());
  ExpectRestored(session);
}

}  // namespace
}  // namespace pty_test
