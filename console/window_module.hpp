// The window front end as a module of its own, opened only when a window is chosen, so that a
// terminal run loads none of the window system's libraries. What the module offers the
// program that opens it; the console itself the module takes from that program.
#pragma once

#include <cstddef>

#include "console/window/window_run.hpp"

namespace console {

struct WindowModule {
  const char* version;  // the build's version: a module of another build is not used
  size_t programSize;   // sizeof(WindowProgram) as the module was built
  int (*run)(const WindowProgram& program);
};

inline constexpr char kWindowModuleSymbol[] = "varn_window_module";

}  // namespace console
