// A built program on a pseudo-terminal, its output shown by a VtermView. Every wait is
// bounded: a program that hangs fails the test instead of the run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <sys/resource.h>
#include <termios.h>

#include "console/testing/temporary_directory.hpp"
#include "tests/pty/vterm_view.hpp"

namespace pty_test {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::vector<std::string> environment;  // further "NAME=value" entries
  std::string directory;                 // working directory; empty: a fresh one, removed after
  bool kittyKeyboard = false;            // answer the kitty flags query as a kitty terminal
  bool synchronizedOutput = false;       // answer DECRQM 2026 as supported
  bool answerQueries = true;             // false: a terminal that answers nothing at all
  // Run as a shell runs a job: in its own foreground process group under a session leader
  // that waits for it, so that job-control stops take effect.
  bool asJob = false;
  bool ignoreHangup = false;            // started with SIGHUP ignored, as nohup does
  std::vector<int> ignoredSignals;      // started with these ignored, as a parent may leave them
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it
  std::vector<std::string> arguments;   // after the program's name
  // The answer to CSI > c in place of the emulator's own: "\x1b[>41;379;0c" poses as xterm.
  std::string secondaryAttributes;
  // Take CSI 8 ; rows ; columns t as xterm does where window operations are allowed.
  bool honourResize = false;
  std::optional<uid_t> user;  // run as this user (and its own group); needs root
  // A palette the terminal keeps and tells (OSC 4 queries answered, sets and OSC 104 resets
  // taken); empty: OSC 4 is not answered, as by the emulator itself.
  std::vector<std::string> palette;
  // Start with output stopped on the program's side, as XOFF would have it.
  bool outputStoppedAtStart = false;
};

// The terminal settings a shell leaves before it starts a program.
termios CookedSettings();
bool SameSettings(const termios& a, const termios& b);
std::string DescribeSettings(const termios& t);
// The settings a fresh pty has after CookedSettings, as the kernel reports them back.
termios Baseline();
// The state letter of /proc/<pid>/stat: 'T' when stopped.
char ProcessState(pid_t pid);

class PtySession {
 public:
  PtySession(const std::string& program, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);
  // Reads output for up to `ms` milliseconds (returns early once the program has ended).
  void Pump(int ms);
  // Pumps until `done` holds or `timeoutMs` has passed; the result of `done`.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  bool WaitForText(std::string_view utf8, int timeoutMs = 5000);
  void Resize(int columns, int rows);
  void Signal(int sig);
  // Closes the terminal's master side: the program's terminal hangs up.
  void HangUp();
  // The wait status once the program has ended, or nothing after `timeoutMs`.
  std::optional<int> WaitExit(int timeoutMs = 5000);
  // The same without reading the program's output: a terminal that has stopped reading.
  std::optional<int> WaitExitUnread(int timeoutMs = 5000);
  // Output flow control on the program's side, as XOFF and XON would do.
  void StopOutput();
  void ResumeOutput();

  // The settings of the terminal now (read on the master side).
  termios Settings() const;
  // Sets them, as a shell does when a job stops.
  void SetSettings(const termios& settings);
  const std::string& Output() const { return output_; }
  // The palette as the terminal now has it (see PtyOptions::palette).
  const std::vector<std::string>& Palette() const { return palette_; }
  const std::vector<std::string>& StartingPalette() const { return options_.palette; }
  const VtermView& View() const { return view_; }
  const std::string& Directory() const { return directory_; }
  // The program's process (for a job, the program itself, not the session leader).
  pid_t Pid() const;

 private:
  void Take(std::string_view bytes);
  std::string TakePalette();

  PtyOptions options_;
  VtermView view_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
  size_t paletteScanned_ = 0;  // output_ up to here has been looked at for OSC 4
  std::vector<std::string> palette_;
  std::string directory_;
  console::testing::TemporaryDirectory ownDirectory_;  // when the options named none
};

// The terminal is back as it was: settings, main screen, cursor shown in the style it had,
// keypad mode reset after it was set, the palette as at the start.
void ExpectRestored(const PtySession& session);

}  // namespace pty_test
