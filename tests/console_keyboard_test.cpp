// The virtual console's keyboard through the system-call seam: raw mode and the lights set for
// the run and put back on every way out, and the keys read by their scan codes.
#include <gtest/gtest.h>

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminal_modes.hpp"

namespace console {
namespace {

constexpr int kConsole = 100;  // never a real descriptor: every call on it is the fake's

// A virtual console: its keyboard mode and lock state answered, every change recorded.
class FakeConsole final : public PosixSystem {
 public:
  int mode = K_UNICODE;
  unsigned char flags = LED_NUM;  // the console's lock state
  bool virtualConsole = true;
  bool permitted = true;
  std::vector<std::string> calls;
  std::deque<std::string> reads;  // each a read's bytes; none left: nothing arrives
  std::string written;

  int Ioctl(int fd, unsigned long request, unsigned long arg) override {
    EXPECT_EQ(fd, kConsole);
    if (!virtualConsole) return Fail(ENOTTY);
    switch (request) {
      case KDGKBMODE: *reinterpret_cast<int*>(arg) = mode; return 0;
      case KDGKBLED: *reinterpret_cast<char*>(arg) = static_cast<char>(flags); return 0;
      case KDSKBMODE:
        if (!permitted) return Fail(EPERM);
        mode = static_cast<int>(arg);
        calls.push_back(std::string("mode ") + ModeName(mode));
        return 0;
      case KDSETLED: calls.push_back("lights " + std::to_string(arg)); return 0;
      case TCFLSH: calls.push_back("flush input"); return 0;
      case VT_ACTIVATE: calls.push_back("console " + std::to_string(arg)); return 0;
      default: return Fail(EINVAL);
    }
  }
  int Poll(pollfd* fds, nfds_t count, int) override {
    for (nfds_t i = 0; i < count; ++i)
      fds[i].revents = fds[i].fd == kConsole && !reads.empty() ? POLLIN : 0;
    return reads.empty() ? 0 : 1;
  }
  ssize_t Read(int, void* data, size_t size) override {
    const std::string bytes = reads.front();
    reads.pop_front();
    const size_t n = std::min(size, bytes.size());
    std::memcpy(data, bytes.data(), n);
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(int, const void* data, size_t size) override {
    written.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
  static const char* ModeName(int m) {
    switch (m) {
      case K_RAW: return "raw";
      case K_XLATE: return "xlate";
      case K_UNICODE: return "unicode";
      default: return "other";
    }
  }
};

using Calls = std::vector<std::string>;

// Raw mode on, the characters typed before dropped, the lights as the console had them.
const Calls kEntered = {"mode raw", "flush input", "lights 2"};
// The console's mode back, the lights its own again, the scan codes not read dropped.
const Calls kLeft = {"mode unicode", "lights 255", "flush input"};

Calls Then(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConsoleKeyboard, RawModeIsPutBackOnEveryWayOut) {
  struct Case {
    const char* what;
    void (*way)(TerminalModes&);
    Calls calls;
    bool dies = false;  // the process ends there: what was done until then counts
  };
  const Case cases[] = {
      {"the end of the run, or a fatal error unwinding it", [](TerminalModes&) {},
       Then(kEntered, kLeft)},
      {"a terminating signal", [](TerminalModes& m) { m.LeaveAtOnce(); }, Then(kEntered, kLeft)},
      {"a crash", [](TerminalModes&) { TerminalModes::EmergencyRestore(); }, Then(kEntered, kLeft),
       true},
      {"Ctrl+Z, then fg, then the end",
       [](TerminalModes& m) {
         m.LeaveAtOnce();
         m.Resume();
       },
       Then(Then(Then(kEntered, kLeft), kEntered), kLeft)},
      {"stopped and continued from outside", [](TerminalModes& m) { m.ReapplyRaw(); },
       Then(Then(kEntered, {"mode raw"}), kLeft)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsole console;
    Calls calls;
    {
      TerminalModes modes(kConsole, kConsole, console);
      ASSERT_TRUE(modes.Enter("", ""));
      ASSERT_TRUE(modes.EnterRawKeyboard());
      EXPECT_EQ(modes.ConsoleLocks(), kNumLockBit);
      c.way(modes);
      calls = console.calls;
    }
    EXPECT_EQ(c.dies ? calls : console.calls, c.calls);
    EXPECT_EQ(console.mode, K_UNICODE);
  }
}

TEST(ConsoleKeyboard, WithoutRawModeNothingIsChanged) {
  struct Case {
    const char* what;
    FakeConsole console;
  };
  Case cases[] = {{"no virtual console", {}}, {"not permitted", {}}, {"already raw", {}}};
  cases[0].console.virtualConsole = false;
  cases[1].console.permitted = false;
  cases[2].console.mode = K_RAW;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TerminalModes modes(kConsole, kConsole, c.console);
      ASSERT_TRUE(modes.Enter("", ""));
      EXPECT_FALSE(modes.EnterRawKeyboard());
      EXPECT_FALSE(modes.RawKeyboard());
      TerminalModes::EmergencyRestore();
    }
    EXPECT_TRUE(c.console.calls.empty()) << c.console.calls.front();
  }
}

// Scan codes in: keys to the program, the lights after the lock keys, the PC's console
// switching on Ctrl+Alt+F1..F12, and no questions to the console.
TEST(ConsoleKeyboard, KeysByTheirScanCodes) {
  FakeConsole console;
  console.flags = LED_NUM | LED_CAP;
  TerminalModes modes(kConsole, kConsole, console);
  ASSERT_TRUE(modes.Enter("", ""));
  ASSERT_TRUE(modes.EnterRawKeyboard());
  TerminalEnvironment environment;
  environment.virtualConsole = true;
  TerminalBackend backend(kConsole, kConsole, modes, environment, console);
  backend.Start();
  EXPECT_EQ(console.written, "") << "the console was asked something";
  console.calls.clear();

  const auto read = [&](std::string bytes) {
    console.reads.push_back(std::move(bytes));
    KeyQueue keys;
    backend.Wait(Screen(), keys);
    std::string names;
    for (const KeyEvent& key : keys) names += (names.empty() ? "" : ", ") + KeyEventName(key);
    return names;
  };
  // The console's Caps Lock comes with the first key; then Scroll Lock, then Num Lock off.
  EXPECT_EQ(read("\x2a\x3b\xbb\xaa"), "Caps Lock, Shift+F1");
  EXPECT_EQ(read("\x46\xc6"), "Scroll Lock");
  EXPECT_EQ(read("\x45\xc5\x47\xc7"), "Num Lock, Keypad 7");
  EXPECT_EQ(read("\xe1\x1d\x45\xe1\x9d\xc5\xe0\x35\xe0\xb5"), "Pause, Keypad /");
  EXPECT_EQ(read("\x1d\x38\x3c"), "");  // Ctrl+Alt+F2
  EXPECT_EQ(read("\x3b"), "F1");        // Ctrl and Alt were let go on the other console
  backend.ShowLocks(kCapsLockBit);      // the program's own change of the shift-state byte
  EXPECT_EQ(console.calls, (Calls{"lights " + std::to_string(LED_SCR | LED_NUM | LED_CAP),
                                  "lights " + std::to_string(LED_SCR | LED_CAP), "console 2",
                                  "lights " + std::to_string(LED_CAP)}));
}

}  // namespace
}  // namespace console
