#include "tests/pty/pty_session.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pty_test {
namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// In the forked session leader: start the program as a foreground job and wait for it as a
// shell would, ending as it ends.
[[noreturn]] void RunAsJob(char* const* argv) {
  int go[2];
  if (::pipe(go) != 0) ::_exit(126);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    char byte;
    ::close(go[1]);
    (void)!::read(go[0], &byte, 1);  // until it owns the terminal
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(STDIN_FILENO, job);
  ::close(go[0]);
  ::close(go[1]);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) {
      if (errno == EINTR) continue;
      ::_exit(126);
    }
    if (WIFSTOPPED(status)) continue;  // stays stopped until the test continues it
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
    ::_exit(128 + WTERMSIG(status));
  }
}

}  // namespace

termios CookedSettings() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8 | BRKINT | IMAXBEL;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL | B38400;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1C;
  t.c_cc[VERASE] = 0x7F;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  t.c_cc[VSUSP] = 0x1A;
  t.c_cc[VREPRINT] = 0x12;
  t.c_cc[VWERASE] = 0x17;
  t.c_cc[VLNEXT] = 0x16;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string DescribeSettings(const termios& t) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "iflag=%o oflag=%o cflag=%o lflag=%o vmin=%d vintr=%d",
                t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, t.c_cc[VMIN], t.c_cc[VINTR]);
  return buffer;
}

termios Baseline() {
  termios cooked = CookedSettings();
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  int slave = -1;
  termios out{};
  if (::openpty(&master, &slave, nullptr, &cooked, &size) == 0) {
    ::tcgetattr(master, &out);
    ::close(slave);
    ::close(master);
  }
  return out;
}

char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

void ExpectRestored(const PtySession& session) {
  const termios now = session.Settings();
  EXPECT_TRUE(SameSettings(now, Baseline()))
      << "now " << DescribeSettings(now) << ", before " << DescribeSettings(Baseline());
  EXPECT_FALSE(session.View().AltScreen());
  EXPECT_TRUE(session.View().CursorVisible());
  const std::string& out = session.Output();
  EXPECT_NE(out.find("\x1b="), std::string::npos);
  EXPECT_GT(out.rfind("\x1b>"), out.rfind("\x1b="));
  // The last cursor style asked for (DECSCUSR) is not the run's own.
  size_t lastStyle = std::string::npos;
  for (size_t at = out.find(" q"); at != std::string::npos; at = out.find(" q", at + 1))
    if (at >= 3 && out.compare(at - 3, 2, "\x1b[") == 0 && out[at - 1] >= '0' && out[at - 1] <= '6')
      lastStyle = at - 1;
  if (lastStyle != std::string::npos) {
    EXPECT_NE(out[lastStyle], '3') << "the run's cursor left on";
  }
  EXPECT_EQ(session.Palette(), session.StartingPalette());
}

PtySession::PtySession(const std::string& program, PtyOptions options)
    : options_(std::move(options)), view_(options_.columns, options_.rows) {
  // The Linux console shows bold as bright.
  view_.SetBoldIsBright(options_.term.starts_with("linux"));
  directory_ = options_.directory;
  palette_ = options_.palette;
  if (directory_.empty()) {
    ownDirectory_ = console::testing::TemporaryDirectory("varn-pty-");
    directory_ = ownDirectory_.path().string();
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options_.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  termios settings = CookedSettings();
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options_.columns);
  size.ws_row = static_cast<unsigned short>(options_.rows);
  pid_ = ::forkpty(&master_, nullptr, &settings, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    if (::chdir(directory_.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", options_.term.c_str(), 1);
    // What the terminal running the tests says of itself is not this terminal's.
    for (const char* name : {"COLORTERM", "XTERM_VERSION", "TMUX", "STY"}) ::unsetenv(name);
    for (const std::string& entry : options_.environment)
      ::putenv(const_cast<char*>(entry.c_str()));
    // As a shell starts a foreground job, whatever the test runner was started with (a
    // background job of a script ignores SIGINT and SIGQUIT).
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options_.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
    for (const int sig : options_.ignoredSignals) ::signal(sig, SIG_IGN);
    if (options_.fileSizeLimit) {
      const rlimit limit{*options_.fileSizeLimit, *options_.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options_.user) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(*options_.user) != 0 ||
          ::setuid(*options_.user) != 0)
        ::_exit(126);
    }
    if (options_.outputStoppedAtStart) ::tcflow(STDOUT_FILENO, TCOOFF);
    if (options_.asJob) RunAsJob(argv.data());
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // A sanitizer build of the program reports on its terminal; no test may pass over that.
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
    if (output_.find(report) != std::string::npos)
      ADD_FAILURE() << "sanitizer report from the program:\n" << output_;
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

void PtySession::Take(std::string_view bytes) {
  const size_t before = output_.size();
  output_.append(bytes);
  // A question that ends in these bytes, though it may have begun in the last read.
  const auto asked = [&](std::string_view question) {
    const size_t from = before >= question.size() ? before - question.size() + 1 : 0;
    return output_.find(question, from) != std::string::npos;
  };
  // Answers a real terminal would give, ahead of what the emulator itself answers.
  if (options_.answerQueries && options_.kittyKeyboard && asked("\x1b[?u")) Send("\x1b[?0u");
  if (options_.answerQueries && options_.synchronizedOutput && asked("\x1b[?2026$p"))
    Send("\x1b[?2026;2$y");
  view_.Feed(bytes);
  if (options_.honourResize) {
    for (size_t at = bytes.find("\x1b[8;"); at != std::string_view::npos;
         at = bytes.find("\x1b[8;", at + 1)) {
      int rows = 0, columns = 0;
      char final = 0;
      const std::string request(bytes.substr(at + 4, 16));
      if (std::sscanf(request.c_str(), "%d;%d%c", &rows, &columns, &final) == 3 && final == 't')
        Resize(columns, rows);
    }
  }
  std::string answers = view_.TakeAnswers();
  if (!options_.answerQueries) return;
  // In order: the palette's answers come before those of the questions that followed them.
  if (!palette_.empty()) answers.insert(0, TakePalette());
  if (options_.synchronizedOutput) {
    // The emulator does not know the mode and would say so; our answer above stands.
    for (size_t at; (at = answers.find("\x1b[?2026;0$y")) != std::string::npos;)
      answers.erase(at, 11);
  }
  if (!options_.secondaryAttributes.empty()) {
    const std::string_view own = "\x1b[>0;100;0c";  // libvterm's
    if (const size_t at = answers.find(own); at != std::string::npos)
      answers.replace(at, own.size(), options_.secondaryAttributes);
  }
  Send(answers);
}

// OSC 4 and OSC 104 as a terminal with a palette takes them: "4;n;?" answered, "4;n;colour"
// set, "104;n" reset to the terminal's own default, which differs from what it had. Only BEL-ended
// ones, as the programs send them.
std::string PtySession::TakePalette() {
  std::string answers;
  for (;;) {
    const size_t start = output_.find("\x1b]", paletteScanned_);
    if (start == std::string::npos) break;
    const size_t end = output_.find('\a', start);
    if (end == std::string::npos) break;
    paletteScanned_ = end + 1;
    const std::string body = output_.substr(start + 2, end - start - 2);
    int index = -1;
    char rest[64] = "";
    if (std::sscanf(body.c_str(), "104;%d", &index) == 1) {
      // The colour the terminal starts with, which is not the one it had (set by a theme).
      if (index >= 0 && index < 16) palette_[index] = "reset";
    } else if (std::sscanf(body.c_str(), "4;%d;%63s", &index, rest) == 2 && index >= 0 &&
               index < 16) {
      if (std::string(rest) == "?")
        answers += "\x1b]4;" + std::to_string(index) + ';' + palette_[index] + '\a';
      else
        palette_[index] = rest;
    }
  }
  return answers;
}

void PtySession::HangUp() {
  ::close(master_);
  master_ = -1;
}

void PtySession::Pump(int ms) {
  const auto start = Clock::now();
  if (master_ < 0) {
    for (; !status_ && MsSince(start) < ms; ::usleep(2000)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    return;
  }
  for (;;) {
    char buffer[8192];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Take(std::string_view(buffer, static_cast<size_t>(n)));
      continue;
    }
    if (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    const int left = ms - MsSince(start);
    if (left <= 0) return;
    if (status_ && n <= 0) return;  // ended and nothing more to read
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, std::min(left, 10));
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto start = Clock::now();
  for (;;) {
    if (done()) return true;
    if (MsSince(start) >= timeoutMs) return false;
    Pump(5);
    if (status_) {
      Pump(0);
      return done();
    }
  }
}

bool PtySession::WaitForText(std::string_view utf8, int timeoutMs) {
  return WaitUntil([&] { return view_.Contains(utf8); }, timeoutMs);
}

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  view_.Resize(columns, rows);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

void PtySession::Signal(int sig) { ::kill(Pid(), sig); }

pid_t PtySession::Pid() const {
  if (!options_.asJob) return pid_;
  const pid_t foreground = ::tcgetpgrp(master_);
  return foreground > 0 ? foreground : pid_;
}

std::optional<int> PtySession::WaitExit(int timeoutMs) {
  const auto start = Clock::now();
  while (!status_ && MsSince(start) < timeoutMs) Pump(10);
  Pump(0);
  return status_;
}

std::optional<int> PtySession::WaitExitUnread(int timeoutMs) {
  const auto start = Clock::now();
  for (; !status_ && MsSince(start) < timeoutMs; ::usleep(2000)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }
  return status_;
}

void PtySession::StopOutput() {
  // Flow control acts on the program's side of the terminal.
  const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0) << std::strerror(errno);
  EXPECT_EQ(::tcflow(slave, TCOOFF), 0) << std::strerror(errno);
  ::close(slave);
}

void PtySession::ResumeOutput() {
  const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0) << std::strerror(errno);
  EXPECT_EQ(::tcflow(slave, TCOON), 0) << std::strerror(errno);
  ::close(slave);
}

void PtySession::SetSettings(const termios& settings) { ::tcsetattr(master_, TCSANOW, &settings); }

termios PtySession::Settings() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

}  // namespace pty_test
