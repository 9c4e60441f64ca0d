// Running a program in a window of its own: the video driver chosen and named, signals that
// end the run cleanly even while the window waits, and closing the window as a hang-up.
#pragma once

#include <functional>
#include <string>

#include <fcntl.h>

#include "console/run.hpp"
#include "console/window/window_backend.hpp"

namespace console {

struct WindowProgram {
  const char* name = "";     // as fatal errors show it: "VARNCFG"
  const char* command = "";  // as the shell knows it: "varncfg"; also the window's title
  std::function<void()> program;
  StickSource* sticks = nullptr;
  int directoryFd = AT_FDCWD;   // where the program's file goes
  std::string directoryName{};  // the same as a path, for messages; empty: the current one
  System* system = nullptr;     // the output file's system calls; none: the real ones
  WindowOptions options;        // the title is the command's
};

// The video driver for the window: SDL_VIDEODRIVER when set, else x11 under DISPLAY, else
// wayland under WAYLAND_DISPLAY; empty when there is no display. SDL itself would fall back to
// an invisible offscreen window without a word.
std::string ChooseVideoDriver();

// Opens the window, runs the program and closes the window. Returns the exit status: the
// program's; 129 (as for a hang-up) when the window was closed, with no file written; a run
// ended by a terminating signal re-raises it. No display, or a window that cannot be opened:
// a one-line message on stderr, a non-zero status, and the program does not run.
int RunOnWindow(const WindowProgram& program);

}  // namespace console
