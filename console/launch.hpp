// Where a full-screen program shows: on the terminal it was started from, or in a window of
// its own. The options that choose, shared by both programs, and the run on what they chose.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>

#include "console/command_line.hpp"

union SDL_Event;

namespace console {

class StickSource;
struct WindowModule;

// `own` followed by --window, --terminal, --scale=N and --fullscreen.
std::vector<OptionSpec> WithDisplayOptions(std::span<const OptionSpec> own = {});

inline constexpr int kMaxWindowScale = 16;

struct DisplayChoice {
  bool window = false;
  int scale = 0;  // 0: the window's own choice
  bool fullscreen = false;
  std::string error;  // the options ask for what cannot be
};

// --window or --terminal, the last one given; --scale and --fullscreen ask for the window
// too. Without any of them: the terminal where it can show the screen, else the window where
// there is a display, else the terminal (which then says why it cannot run).
DisplayChoice ChooseDisplay(const CommandLine& line, bool terminalUsable, bool displayPresent);

struct LaunchedProgram {
  const char* name = "";  // as fatal errors show it: "VARNCFG"
  std::function<void()> program;
  StickSource* sticks = nullptr;  // none: no joystick
  // The joystick events of the window's event loop, for `sticks` (SdlSticks::HandleEvent).
  std::function<void(const SDL_Event&)> windowEvents{};
  int directoryFd = AT_FDCWD;   // where the program's file goes
  std::string directoryName{};  // the same as a path, for messages; empty: the current one
  bool endsOnF1 = false;        // F1 ends it (joygauge): its way out while the screen is too small
};

// The window module, from where the program's build or install put it; none, with `error`
// set, when it is missing, not a library or from another build. It stays loaded.
const WindowModule* OpenWindowModule(std::string& error);

// Runs the program where the command line and the environment say; returns the exit status.
// The window comes from its module: where that is missing or broken, one line says so and
// the status is that of a window that cannot open (the terminal needs no module).
int Launch(const CommandLine& line, const CommandInfo& info, const LaunchedProgram& program);

}  // namespace console
