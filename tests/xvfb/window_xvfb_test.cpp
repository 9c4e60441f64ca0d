// The built programs in their window on a real X server (Xvfb), typed at through xdotool by X
// keycode: the window opens by itself without a terminal, at the scale the screen suggests or
// the one asked for, or full screen; keys are taken by position under a German layout, Scroll
// Lock and the keypad reach the key capture, the file is written where -C says, and the run
// stops for job control.
//
// Each test starts its own Xvfb on a free display of VARN_TEST_DISPLAYS ("100-109" unless
// set). It is skipped, saying why, only where Xvfb, xdotool or setxkbmap is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/testing/temporary_directory.hpp"
#include "tests/xvfb/window_manager_client.hpp"
#include "console/window/x11_errors.hpp"

// Last: Xlib's macros (None, Bool, ...) must not meet the headers above.
#include <X11/Xlib.h>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A child process with its own environment, working directory and standard streams
// (/dev/null unless `out` is given).
struct Child {
  pid_t pid = -1;

  static Child Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd = "", int out = -1, int extraFd = -1,
                     bool ownGroup = false) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(out >= 0 ? out : null, 1);
      ::dup2(out >= 0 ? out : null, 2);
      if (extraFd >= 0) ::dup2(extraFd, 3);
      // A job of its own, as a shell starts it: the stop signals stop a process only where its
      // group has a parent in the session outside it (the test's runner may have none).
      if (ownGroup) ::setpgid(0, 0);
      if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    return child;
  }

  // The exit status (128 + signal when killed), or none when it is still running then.
  std::optional<int> WaitFor(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(10));
    }
  }

  // Whether it stopped (`stopped`) or was continued within `limit`.
  bool WaitForJobControl(bool stopped, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid, &status, WNOHANG | WUNTRACED | WCONTINUED);
      if (done == pid && (stopped ? WIFSTOPPED(status) : WIFCONTINUED(status))) return true;
      if (done == pid && !WIFSTOPPED(status) && !WIFCONTINUED(status)) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// The standard output of a short command, or none when it failed.
std::optional<std::string> Output(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  Child child = Child::Start(argv, env, "", pipeFds[1]);
  ::close(pipeFds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  const std::optional<int> status = child.WaitFor(milliseconds(10'000));
  if (!status) child.Kill();
  if (status != 0) return std::nullopt;
  return out;
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "setxkbmap"}) {
      const std::optional<std::string> found = FindProgram(tool);
      if (!found)
        GTEST_SKIP() << tool
                     << " is not installed (./build.sh installs xvfb, xdotool, x11-xkb-utils)";
      tools_[tool] = *found;
    }
    int first = 100, last = 109;
    if (const char* range = std::getenv("VARN_TEST_DISPLAYS")) {
      ASSERT_EQ(std::sscanf(range, "%d-%d", &first, &last), 2) << "VARN_TEST_DISPLAYS=" << range;
    }
    for (int n = first; n <= last && display_.empty(); ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      // -noreset: a layout set with setxkbmap would go when its last client leaves.
      Child server = Child::Start({tools_["Xvfb"], ":" + std::to_string(n), "-noreset", "-nolisten",
                                   "tcp", "-displayfd", "3", "-screen", "0", screen_},
                                  {}, "", -1, ready[1]);
      ::close(ready[1]);
      char answer[16] = {};
      const ssize_t got = ::read(ready[0], answer, sizeof answer - 1);  // the number, once ready
      ::close(ready[0]);
      if (got > 0) {
        server_ = server;
        display_ = ":" + std::to_string(n);
      } else {
        server.WaitFor(milliseconds(2000));  // the display was taken meanwhile
      }
    }
    if (display_.empty()) FAIL() << "no free display in " << first << "-" << last;
  }

  void TearDown() override { server_.Kill(); }

  std::vector<std::string> Environment() const {
    std::vector<std::string> env = {"DISPLAY=" + display_, "PATH=/usr/bin:/bin"};
    for (const char* keep : {"HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
    return env;
  }

  std::optional<std::string> Tool(const char* tool, std::vector<std::string> args) {
    args.insert(args.begin(), tools_[tool]);
    return Output(args, Environment());
  }

  // The window of that name, once it is there and has the keyboard.
  std::string FocusWindow(const std::string& name) {
    const auto deadline = Clock::now() + milliseconds(10'000);
    std::optional<std::string> id;
    while (!(id = Tool("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"})) &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(milliseconds(50));
    if (!id) return "";
    const std::string window = id->substr(0, id->find('\n'));
    // No window manager here: the focus has to be given.
    if (!Tool("xdotool", {"windowfocus", "--sync", window})) return "";
    return window;
  }

  // The window's width and height.
  std::string Geometry(const std::string& window) {
    const std::optional<std::string> out = Tool("xdotool", {"getwindowgeometry", window});
    if (!out) return "";
    const size_t at = out->find("Geometry: ");
    return at == std::string::npos ? "" : out->substr(at + 10, out->find('\n', at) - at - 10);
  }

  // Three quarters of it take a window of scale 2, not 3.
  std::string screen_ = "1920x1200x24";
  std::map<std::string, std::string> tools_;
  Child server_;
  std::string display_;
};

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string File(std::vector<int> scans, int tolerance) {
  std::string bytes;
  for (int scan : scans) bytes += static_cast<char>(scan + 128);
  return bytes + static_cast<char>(tolerance) + "\r\n";
}

TEST_F(XvfbTest, VarncfgOpensItsWindowAndTakesKeysByPositionUnderAGermanLayout) {
  ASSERT_TRUE(Tool("setxkbmap", {"-layout", "de"}));
  const console::testing::TemporaryDirectory dir("window_xvfb_test.");
  const console::testing::TemporaryDirectory elsewhere("window_xvfb_test.");
  // No terminal on standard input and output: the window opens by itself.
  const console::testing::TemporaryDirectory outDir("window_xvfb_test.");
  const int out = ::open((outDir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Child program =
      Child::Start({VARNCFG_PATH, "-C", dir.path().string()}, Environment(), elsewhere.path(), out);
  ::close(out);
  const std::string window = FocusWindow("varncfg");
  ASSERT_FALSE(window.empty()) << "no varncfg window on " << display_ << ": "
                               << ReadWhole(outDir.path() / "out");
  EXPECT_EQ(Geometry(window), "1440x800");  // the largest scale that fits 3/4 of the screen
  {
    std::ifstream maps("/proc/" + std::to_string(program.pid) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    EXPECT_NE(mapped.find("/window.so"), std::string::npos) << "the window comes from its module";
  }

  // X keycodes are the key positions (evdev code + 8). Under the de layout 29 types z, 52
  // types y, 20 ß, 21 a dead acute, 35 +, 51 #: the program sees the US positions.
  const std::vector<std::string> keys = {
      "65",  "65",               // the title, the hat introduction's second page
      "29",                      // Y: RECONFIGURE HAT
      "78",                      // Scroll Lock: 70
      "52",                      // Z: 44
      "105", "20",               // right Ctrl stores nothing; - is 12
      "21",                      // =: 13
      "94",  "35",               // the 102nd key is refused; ] is 27
      "51",                      // \: 43
      "110",                     // Home: 71
      "79",                      // keypad 7: 71
      "96",                      // F12: the null key
      "10",                      // 1: 2
      "57",  "57",               // N: no more selections, keep the buttons
      "77",  "87", "11", "104",  // Num Lock on, keypad 1, 2 on the main row, keypad Enter: 12
      "65",                      // the last key
  };
  std::vector<std::string> args = {"key", "--delay", "20"};
  args.insert(args.end(), keys.begin(), keys.end());
  ASSERT_TRUE(Tool("xdotool", args));

  const std::optional<int> status = program.WaitFor(milliseconds(20'000));
  if (!status) program.Kill();
  ASSERT_EQ(status, 0) << ReadWhole(outDir.path() / "out");
  std::ifstream in(dir.path() / "VARN_FAL.CFG", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(file, File({70, 44, 12, 13, 27, 43, 71, 71, 0, 2, 49, 70}, 12));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// Ctrl+Z's signal stops the window's run as it stops the terminal's; continued, it goes on and
// still ends on a signal.
TEST_F(XvfbTest, AWindowRunStopsForJobControl) {
  const console::testing::TemporaryDirectory dir("window_xvfb_test.");
  const console::testing::TemporaryDirectory outDir("window_xvfb_test.");
  const int out = ::open((outDir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Child program =
      Child::Start({VARNCFG_PATH, "--window"}, Environment(), dir.path(), out, -1, true);
  ::close(out);
  ASSERT_FALSE(FocusWindow("varncfg").empty()) << "no varncfg window on " << display_;
  ::kill(program.pid, SIGTSTP);
  EXPECT_TRUE(program.WaitForJobControl(true, milliseconds(10'000)))
      << "not stopped: " << ReadWhole("/proc/" + std::to_string(program.pid) + "/status")
      << ReadWhole(outDir.path() / "out");
  ::kill(program.pid, SIGCONT);
  EXPECT_TRUE(program.WaitForJobControl(false, milliseconds(10'000))) << "not continued";
  ::kill(program.pid, SIGTERM);
  const std::optional<int> status = program.WaitFor(milliseconds(10'000));
  if (!status) program.Kill();
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Of the errors a request brings back, only an event sent to a window that is gone (SDL's
// wake of a window that has just closed) is dropped; any other still ends the program.
TEST_F(XvfbTest, OnlyAnEventToAGoneWindowIsForgiven) {
  for (const bool send : {true, false}) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);  // Xlib's report of the fatal one
      console::TakeOverDisplayErrors("test");
      Display* display = XOpenDisplay(display_.c_str());
      if (display == nullptr) ::_exit(3);
      const Window gone =
          XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
      XDestroyWindow(display, gone);
      if (send) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = gone;
        event.xclient.format = 32;
        XSendEvent(display, gone, 0, NoEventMask, &event);
      } else {
        XMapWindow(display, gone);
      }
      XSync(display, 0);
      XCloseDisplay(display);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), send ? 0 : 1) << (send ? "XSendEvent" : "XMapWindow");
  }
}

TEST_F(XvfbTest, JoygaugeScaledOrFullScreenEndsOnF1) {
  struct Case {
    std::vector<std::string> options;
    const char* geometry;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {{"--scale=1"}, "720x400", {"keydown", "50", "key", "67", "keyup", "50"}},  // Shift+F1
      {{"--fullscreen"}, "1920x1200", {"key", "67"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {JOYGAUGE_PATH, "--window"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const console::testing::TemporaryDirectory dir("window_xvfb_test.");
    const int out = ::open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    Child program = Child::Start(argv, Environment(), "", out);
    ::close(out);
    const std::string window = FocusWindow("joygauge");
    ASSERT_FALSE(window.empty()) << "no joygauge window on " << display_;
    // Full screen may come a moment after the window is shown.
    std::string geometry = Geometry(window);
    for (const auto until = Clock::now() + milliseconds(5000);
         geometry != c.geometry && Clock::now() < until; geometry = Geometry(window))
      std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(geometry, c.geometry) << c.options[0];
    // Without a window manager, going full screen may take the focus away again meanwhile.
    std::optional<int> status;
    for (int i = 0; i < 20 && !status; ++i) {
      (void)Tool("xdotool", {"windowfocus", "--sync", window});
      (void)Tool("xdotool", c.keys);
      status = program.WaitFor(milliseconds(500));
    }
    if (!status) program.Kill();
    EXPECT_EQ(status, 0) << c.options[0] << ": " << ReadWhole(dir.path() / "out");
  }
}

// Losing the display while the file is written ends the run as a closed window does (the
// status of a hang-up, one line of ours) and leaves no temporary file: the X server killed,
// or the window's client killed through the server.
TEST_F(XvfbTest, ALostDisplayDuringTheWriteEndsTheRunAndLeavesNoTemporaryFile) {
  for (const bool killServer : {false, true}) {  // the server last: it is gone afterwards
    SCOPED_TRACE(killServer ? "the server killed" : "the window killed");
    const console::testing::TemporaryDirectory dir("window_xvfb_test.");
    const console::testing::TemporaryDirectory outDir("window_xvfb_test.");
    const int out = ::open((outDir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    int writing[2];
    ASSERT_EQ(::pipe2(writing, O_CLOEXEC), 0);
    Child program = Child::Start({SLOW_WRITE_PATH}, Environment(), dir.path(), out, writing[1]);
    ::close(out);
    ::close(writing[1]);
    const std::string window = FocusWindow("slow_write");
    pollfd started{writing[0], POLLIN, 0};
    const bool inWrite = ::poll(&started, 1, 10'000) == 1;
    ::close(writing[0]);
    if (!inWrite) program.Kill();
    ASSERT_TRUE(inWrite) << "the write did not start: " << ReadWhole(outDir.path() / "out");
    if (killServer) {
      server_.Kill();
    } else {
      ASSERT_FALSE(window.empty()) << ReadWhole(outDir.path() / "out");
      ASSERT_TRUE(Tool("xdotool", {"windowkill", window}));
    }
    const std::optional<int> status = program.WaitFor(milliseconds(10'000));
    if (!status) program.Kill();
    EXPECT_EQ(status, 129);
    EXPECT_EQ(
        ReadWhole(outDir.path() / "out"),
        "slow_write: the window is gone: the connection to display '" + display_ + "' was lost\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// A display of 256 colours: the window could only stay black, so it is refused in one line.
class XvfbEightBitTest : public XvfbTest {
 protected:
  XvfbEightBitTest() { screen_ = "1280x1024x8"; }
};

TEST_F(XvfbEightBitTest, TheWindowIsRefusedInOneLine) {
  const console::testing::TemporaryDirectory dir("window_xvfb_test.");
  const int out = ::open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Child program = Child::Start({JOYGAUGE_PATH, "--window"}, Environment(), "", out);
  ::close(out);
  const std::optional<int> status = program.WaitFor(milliseconds(10'000));
  if (!status) program.Kill();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadWhole(dir.path() / "out"),
            "joygauge: cannot open a window (driver 'x11', DISPLAY '" + display_ +
                "'): the display has too few colours (the window needs 15 or more bits a "
                "pixel)\n");
}

// Under a window manager, leaving full screen its way (a user's key, a pager) gives back the
// window's normal size, not a normal window as big as the screen.
TEST_F(XvfbTest, LeavingFullScreenThroughTheWindowManagerGivesTheNormalSize) {
  const std::optional<std::string> openbox = FindProgram("openbox");
  if (!openbox) GTEST_SKIP() << "openbox is not installed (./build.sh installs it)";
  // It names itself before it takes windows in: a window mapped in between is never mapped,
  // and SDL waits for that for ever. Its startup command runs once it takes them.
  const console::testing::TemporaryDirectory wmDir("window_xvfb_test.");
  const std::filesystem::path running = wmDir.path() / "running";
  Child wm = Child::Start({*openbox, "--startup", "touch " + running.string()}, Environment());
  ASSERT_TRUE(xvfb::WaitForWindowManager(display_, 10'000)) << "openbox did not start";
  for (const auto deadline = Clock::now() + milliseconds(10'000);
       !std::filesystem::exists(running) && Clock::now() < deadline;)
    std::this_thread::sleep_for(milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(running)) << "openbox did not finish starting";
  const console::testing::TemporaryDirectory outDir("window_xvfb_test.");
  const int out = ::open((outDir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Child program = Child::Start({JOYGAUGE_PATH, "--window", "--fullscreen"}, Environment(), "", out);
  ::close(out);
  // Found, not focused: openbox may keep the focus from a new window, and nothing is typed.
  std::string window;
  for (const auto deadline = Clock::now() + milliseconds(10'000);
       window.empty() && Clock::now() < deadline; std::this_thread::sleep_for(milliseconds(50))) {
    const std::optional<std::string> id =
        Tool("xdotool", {"search", "--onlyvisible", "--name", "^joygauge$"});
    if (id) window = id->substr(0, id->find('\n'));
  }
  const auto waitForGeometry = [&](const std::string& wanted) {
    const auto deadline = Clock::now() + milliseconds(10'000);
    std::string seen;
    while ((seen = Geometry(window)) != wanted && Clock::now() < deadline)
      std::this_thread::sleep_for(milliseconds(50));
    return seen;
  };
  EXPECT_FALSE(window.empty()) << "no joygauge window: " << ReadWhole(outDir.path() / "out")
                               << (program.WaitFor(milliseconds(0)) ? " (it has ended)" : "");
  if (!window.empty()) {
    EXPECT_EQ(waitForGeometry("1920x1200"), "1920x1200");
    ASSERT_TRUE(xvfb::AskToLeaveFullScreen(display_, std::stoul(window)));
    EXPECT_EQ(waitForGeometry("1440x800"), "1440x800");  // scale 2, as without --fullscreen
  }
  program.Kill();
  wm.Kill();
}

}  // namespace
