// Every way out of a program leaves the terminal as it found it: settings, main screen,
// cursor, keypad mode; a run ended by a signal dies of it and writes no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The one child process of `parent`, or -1.
pid_t OnlyChild(pid_t parent) {
  std::istringstream children(ReadFile("/proc/" + std::to_string(parent) + "/task/" +
                                       std::to_string(parent) + "/children"));
  pid_t child = -1;
  children >> child;
  return child;
}

struct SignalCase {
  int signal;
  bool crash;  // a crash signal: restored in the handler
};

class SignalEnding : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalEnding, RestoresTheTerminalAndDiesOfTheSignal) {
  const SignalCase c = GetParam();
  PtySession session(KEYECHO_PATH);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  ASSERT_TRUE(session.View().AltScreen());
  session.Signal(c.signal);
  const auto status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), c.signal);
  ExpectRestored(session);
}

// Every signal whose default action ends the process and that can be caught.
std::vector<SignalCase> CatchableTerminatingSignals() {
  std::vector<SignalCase> cases;
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                        SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT})
    cases.push_back({sig, false});
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    cases.push_back({sig, true});
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) cases.push_back({sig, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalEnding,
                         ::testing::ValuesIn(CatchableTerminatingSignals()), [](const auto& test) {
                           const int sig = test.param.signal;
                           if (sig >= SIGRTMIN) return "RTMIN_" + std::to_string(sig - SIGRTMIN);
                           return std::string(sigabbrev_np(sig));
                         });

// A signal that comes as the program ends, after its last step, still ends the run by it.
TEST(TerminalRestore, ASignalAsTheProgramEndsIsNotSwallowed) {
  PtySession session(KEYECHO_PATH);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  session.Send("%");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  ExpectRestored(session);
}

TEST(TerminalRestore, NormalEndAndFatalErrorRestoreAndLeaveTheMessageInTheShell) {
  {
    PtySession session(KEYECHO_PATH);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    session.Send("Q");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ExpectRestored(session);
  }
  {
    PtySession session(KEYECHO_PATH);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    session.Send("!");
    ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
    session.Send("x");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status));
    ExpectRestored(session);
    // Back on the main screen, the message stays visible as one line.
    EXPECT_TRUE(session.View().Contains("Test failure in module KEYECHO  at address"))
        << session.View().Text();
  }
}

TEST(TerminalRestore, CtrlCAtANumberPromptIsBreak) {
  PtySession session(KEYECHO_PATH);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  session.Send("#");
  ASSERT_TRUE(session.WaitForText("? "));
  // The cursor is shown where the number is typed.
  EXPECT_TRUE(session.WaitUntil([&] { return session.View().CursorVisible(); }));
  EXPECT_EQ(session.View().CursorRow(), 24);
  EXPECT_EQ(session.View().CursorColumn(), 3);
  session.Send("12\x03");
  ASSERT_TRUE(session.WaitForText("*Break*"));
  ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
  session.Send(" ");
  ASSERT_TRUE(session.WaitExit());
  ExpectRestored(session);
  EXPECT_TRUE(session.View().Contains("*Break*"));
}

TEST(TerminalRestore, ASignalWritesNoFileAndLeavesAnOldOneUntouched) {
  for (const bool existing : {false, true}) {
    char pattern[] = "/tmp/varn-cfg-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    const std::string file = directory + "/VARN_FAL.CFG";
    if (existing) std::ofstream(file, std::ios::binary) << "old contents";
    {
      PtyOptions options;
      options.directory = directory;
      PtySession session(VARNCFG_PATH, options);
      ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
      session.Signal(SIGTERM);
      const auto status = session.WaitExit();
      ASSERT_TRUE(status && WIFSIGNALED(*status));
      EXPECT_EQ(WTERMSIG(*status), SIGTERM);
      ExpectRestored(session);
    }
    if (existing) {
      EXPECT_EQ(ReadFile(file), "old contents");
    } else {
      EXPECT_NE(::access(file.c_str(), F_OK), 0);
    }
    ::unlink(file.c_str());
    ::rmdir(directory.c_str());
  }
}

TEST(TerminalRestore, CtrlZRestoresWhileStoppedAndRedrawsOnContinue) {
  PtyOptions options;
  options.asJob = true;
  options.synchronizedOutput = true;  // no cursor hiding around frames to cover a mistake
  PtySession session(KEYECHO_PATH, options);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  // At a number prompt, so that the cursor is shown.
  session.Send("#");
  ASSERT_TRUE(session.WaitUntil([&] { return session.View().CursorVisible(); }));
  session.Send("\x1a");
  // Stopped: the terminal is the shell's again.
  ASSERT_TRUE(session.WaitUntil(
      [&] { return !session.View().AltScreen() && SameSettings(session.Settings(), Baseline()); }));
  ASSERT_TRUE(session.WaitUntil([&] { return ProcessState(session.Pid()) == 'T'; }));

  session.Signal(SIGCONT);
  // The alternate screen is entered afresh (blank) and the program's screen drawn in full,
  // the cursor shown again where the number is typed.
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.View().AltScreen() && session.View().Contains("KEYECHO READY"); }));
  EXPECT_FALSE(SameSettings(session.Settings(), Baseline()));
  EXPECT_TRUE(session.WaitUntil([&] { return session.View().CursorVisible(); }));
  EXPECT_EQ(session.View().CursorRow(), 24);
  EXPECT_EQ(session.View().CursorColumn(), 3);
  session.Send("5\r");
  ASSERT_TRUE(session.WaitForText("NUMBER 5"));
  session.Send("Q");
  ASSERT_TRUE(session.WaitExit());
  ExpectRestored(session);
}

// A 16-colour terminal that tells its palette: the VGA's colours for the run (brown, not dark
// yellow), and its own back, exactly, on leaving, while stopped, and after a signal.
TEST(TerminalRestore, ThePaletteIsTheVgasForTheRunAndTheTerminalsOwnAfter) {
  const std::vector<std::string> own = {
      "rgb:0000/0000/0000", "rgb:cdcd/0000/0000", "rgb:0000/cdcd/0000", "rgb:cdcd/cdcd/0000",
      "rgb:0000/0000/eeee", "rgb:cdcd/0000/cdcd", "rgb:0000/cdcd/cdcd", "rgb:e5e5/e5e5/e5e5",
      "rgb:7f7f/7f7f/7f7f", "rgb:ffff/0000/0000", "rgb:0000/ffff/0000", "rgb:ffff/ffff/0000",
      "rgb:5c5c/5c5c/ffff", "rgb:ffff/0000/ffff", "rgb:0000/ffff/ffff", "#ffffff"};
  for (const char* way : {"end", "signal", "suspend"}) {
    SCOPED_TRACE(way);
    PtyOptions options;
    options.term = "xterm";
    options.palette = own;
    options.asJob = true;
    PtySession session(KEYECHO_PATH, options);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    ASSERT_TRUE(session.WaitUntil([&] { return session.Palette()[3] == "rgb:aa/55/00"; }))
        << session.Palette()[3];
    EXPECT_EQ(session.Palette()[4], "rgb:00/00/aa");
    EXPECT_EQ(session.Palette()[15], "rgb:ff/ff/ff");
    if (std::string_view(way) == "suspend") {
      session.Send("\x1a");
      ASSERT_TRUE(session.WaitUntil([&] { return ProcessState(session.Pid()) == 'T'; }));
      session.Pump(50);
      EXPECT_EQ(session.Palette(), own);
      session.Signal(SIGCONT);
      ASSERT_TRUE(session.WaitUntil([&] { return session.Palette()[3] == "rgb:aa/55/00"; }));
    }
    if (std::string_view(way) == "signal") {
      session.Signal(SIGTERM);
    } else {
      session.Send("Q");
    }
    ASSERT_TRUE(session.WaitExit());
    ExpectRestored(session);
  }
  // Where the terminal does not tell its palette, it is left alone.
  PtyOptions silent;
  silent.term = "xterm";
  PtySession session(KEYECHO_PATH, silent);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  session.Pump(100);
  session.Send("Q");
  ASSERT_TRUE(session.WaitExit());
  EXPECT_EQ(session.Output().find("\x1b]4;0;rgb"), std::string::npos);
  EXPECT_EQ(session.Output().find("\x1b]104"), std::string::npos);
}

// Under modifyOtherKeys (xterm) and the kitty protocol Ctrl+Z comes as a sequence, which the
// tty does not turn into SIGTSTP: the program stops itself, as the tty would have.
TEST(TerminalRestore, CtrlZSentAsASequenceSuspendsToo) {
  for (const auto& [ctrlZ, ctrlAltZ] :
       {std::pair<std::string, std::string>{"\x1b[27;5;122~", "\x1b[27;7;122~"},
        {"\x1b[122;5u", "\x1b[122;7u"}}) {
    SCOPED_TRACE(ctrlZ.substr(1));
    PtyOptions options;
    options.asJob = true;
    PtySession session(KEYECHO_PATH, options);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    // With Alt it is a key (Alt+Z, 2C:00), which suspends nothing.
    session.Send(ctrlAltZ);
    ASSERT_TRUE(session.WaitForText("000 K=00:2C")) << session.View().Text();
    EXPECT_NE(ProcessState(session.Pid()), 'T');
    session.Send(ctrlZ);
    ASSERT_TRUE(session.WaitUntil([&] { return ProcessState(session.Pid()) == 'T'; }))
        << session.View().Text();
    EXPECT_TRUE(session.WaitUntil([&] { return !session.View().AltScreen(); }));
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitUntil([&] { return session.View().AltScreen(); }));
    // It was no key: the next key is the second.
    session.Send("a");
    EXPECT_TRUE(session.WaitForText("001 K=61")) << session.View().Text();
    session.Send("Q");
    ASSERT_TRUE(session.WaitExit());
    ExpectRestored(session);
  }
}

// keyecho started from an interactive bash and suspended with Ctrl+Z: a job of the shell's.
class SuspendedJob : public ::testing::Test {
 protected:
  void SetUp() override {
    PtyOptions options;
    options.arguments = {"--norc", "--noprofile", "-i"};
    options.environment = {"PS1=$ "};
    shell_ = std::make_unique<PtySession>("/bin/bash", options);
    ASSERT_TRUE(shell_->WaitForText("$"));
    shell_->Send(std::string(KEYECHO_PATH) + "\r");
    ASSERT_TRUE(shell_->WaitForText("KEYECHO READY"));
    shell_->Send("\x1a");
    ASSERT_TRUE(shell_->WaitForText("Stopped")) << shell_->View().Text();
    job_ = OnlyChild(shell_->Pid());
    ASSERT_GT(job_, 0);
  }

  // Gone once bash has reaped it; a job that stopped again (taking the terminal back) stays.
  void ExpectReaped() {
    const std::string proc = "/proc/" + std::to_string(job_);
    ASSERT_TRUE(shell_->WaitUntil([&] { return ::access(proc.c_str(), F_OK) != 0; }))
        << "state " << ProcessState(job_) << "\n"
        << shell_->View().Text();
  }

  std::unique_ptr<PtySession> shell_;
  pid_t job_ = -1;
};

// `kill %1` in the shell: bash continues the job and sends SIGTERM, and the job ends there,
// without taking the terminal back from the shell (which would stop it again).
TEST_F(SuspendedJob, KillOfTheSuspendedJobEndsIt) {
  PtySession& shell = *shell_;
  shell.Send("kill %1\r");
  ExpectReaped();
  shell.Send("jobs; echo jobs listed\r");
  ASSERT_TRUE(shell.WaitForText("jobs listed")) << shell.View().Text();
  EXPECT_TRUE(shell.View().Contains("Terminated")) << shell.View().Text();
  EXPECT_FALSE(shell.View().AltScreen());
  // The alternate screen was entered once, at the start.
  const std::string& out = shell.Output();
  EXPECT_EQ(out.find("\x1b[?1049h"), out.rfind("\x1b[?1049h"));
  shell.Send("exit\r");
  EXPECT_TRUE(shell.WaitExit());
}

// bash's `kill %1` continues a stopped job first and sends SIGTERM after: between the two the
// job runs in the background, where taking the terminal back would stop it for good.
TEST_F(SuspendedJob, ContinuedInTheBackgroundItWaitsForTheTerminalAndALaterSignalEndsIt) {
  PtySession& shell = *shell_;
  const std::string before = shell.Output();
  ::kill(job_, SIGCONT);
  shell.Pump(300);
  EXPECT_NE(ProcessState(job_), 'T') << "continued in the background, it waits running";
  EXPECT_EQ(shell.Output().find("\x1b[?1049h", before.size()), std::string::npos)
      << "nothing of the program's reaches the shell's screen";
  ::kill(job_, SIGTERM);
  ExpectReaped();
  shell.Send("exit\r");
  EXPECT_TRUE(shell.WaitExit());
}

TEST(TerminalRestore, AHangUpEndsTheRunEvenWithSighupIgnored) {
  // As the session leader, and as a job under one: then the terminal going away shows only
  // as the end of its input.
  for (const bool asJob : {false, true}) {
    SCOPED_TRACE(asJob ? "job" : "session leader");
    PtyOptions options;
    options.ignoreHangup = true;
    options.asJob = asJob;
    PtySession session(KEYECHO_PATH, options);
    ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
    session.HangUp();
    // The terminal is gone: the program notices at its next wait instead of spinning on it.
    const auto status = session.WaitExit(3000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGHUP);
  }
}

TEST(TerminalRestore, AFileSizeLimitIsDiskFullAndKeepsTheOldFile) {
  char pattern[] = "/tmp/varn-cfg-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  const std::string file = directory + "/VARN_FAL.CFG";
  std::ofstream(file, std::ios::binary) << "old contents";
  {
    PtyOptions options;
    options.directory = directory;
    options.fileSizeLimit = 0;
    PtySession session(VARNCFG_PATH, options);
    ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
    session.Send("  nn3\r");
    ASSERT_TRUE(session.WaitForText("Disk full in module VARNCFG")) << session.View().Text();
    ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
    session.Send(" ");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << "not killed by the limit";
    EXPECT_NE(WEXITSTATUS(*status), 0);
    ExpectRestored(session);
  }
  EXPECT_EQ(ReadFile(file), "old contents");
  ::unlink(file.c_str());
  EXPECT_EQ(::rmdir(directory.c_str()), 0) << "a temporary file was left behind";
}

TEST(TerminalRestore, RefusesWithoutATerminal) {
  // Standard input not a terminal.
  {
    int pipeOut[2];
    ASSERT_EQ(::pipe(pipeOut), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeOut[1], STDERR_FILENO);
      ::close(pipeOut[0]);
      ::close(pipeOut[1]);
      ::freopen("/dev/null", "r", stdin);
      ::execl(KEYECHO_PATH, KEYECHO_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeOut[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeOut[0], buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<size_t>(n));
    ::close(pipeOut[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("terminal"), std::string::npos) << message;
  }
  // Standard output into a file, standard input the terminal: refused, the terminal left as
  // it was and nothing written into the file.
  {
    PtyOptions options;
    options.arguments = {"-c", std::string("exec ") + KEYECHO_PATH + " > out"};
    PtySession session("/bin/sh", options);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_TRUE(session.View().Contains("must be a terminal")) << session.View().Text();
    EXPECT_TRUE(SameSettings(session.Settings(), Baseline()));
    EXPECT_EQ(ReadFile(session.Directory() + "/out"), "");
  }
  // TERM=dumb: refused on a real terminal too, before anything is sent to it.
  {
    PtyOptions options;
    options.term = "dumb";
    PtySession session(KEYECHO_PATH, options);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(session.View().Contains("TERM=dumb")) << session.View().Text();
    EXPECT_EQ(session.Output().find("\x1b["), std::string::npos);
    EXPECT_TRUE(SameSettings(session.Settings(), Baseline()));
  }
}

}  // namespace
}  // namespace pty_test
