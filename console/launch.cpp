#include "console/launch.hpp"

#include <SDL.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "console/quote.hpp"
#include "console/sdl/sdl_sticks.hpp"
#include "console/terminal/terminal_run.hpp"
#include "console/window/window_run.hpp"

namespace console {
namespace {

constexpr OptionSpec kDisplayOptions[] = {
    {"window", 0, nullptr, "show in a window of its own (default without a terminal)"},
    {"terminal", 0, nullptr, "show in the terminal, also where a window could open"},
    {"scale", 0, "N", "make the window N times 720x400 (1 to 16)"},
    {"fullscreen", 0, nullptr, "fill the screen with the window"},
};

bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::vector<OptionSpec> WithDisplayOptions(std::span<const OptionSpec> own) {
  std::vector<OptionSpec> all(own.begin(), own.end());
  all.insert(all.end(), std::begin(kDisplayOptions), std::end(kDisplayOptions));
  return all;
}

DisplayChoice ChooseDisplay(const CommandLine& line, bool terminalUsable, bool displayPresent) {
  DisplayChoice choice;
  const char* asked = nullptr;  // the last of --window and --terminal
  for (const CommandLine::Given& given : line.options)
    if (given.name == "window" || given.name == "terminal") asked = given.name.c_str();
  const bool windowOptions = line.Has("scale") || line.Has("fullscreen");

  if (const auto value = line.Value("scale")) {
    int scale = 0;
    const char* end = value->data() + value->size();
    const auto [at, ec] = std::from_chars(value->data(), end, scale);
    if (ec != std::errc() || at != end || scale < 1 || scale > kMaxWindowScale) {
      choice.error = "'--scale' takes a whole number from 1 to 16, not " + QuoteName(*value);
      return choice;
    }
    choice.scale = scale;
  }
  choice.fullscreen = line.Has("fullscreen");

  if (asked != nullptr) {
    choice.window = std::string_view(asked) == "window";
    if (!choice.window && windowOptions)
      choice.error = "'--scale' and '--fullscreen' are for the window, not with '--terminal'";
    return choice;
  }
  choice.window = windowOptions || (!terminalUsable && displayPresent);
  return choice;
}

int Launch(const CommandLine& line, const CommandInfo& info, const LaunchedProgram& program) {
  const DisplayChoice choice = ChooseDisplay(line, TerminalRefusal() == nullptr,
                                             HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY"));
  if (!choice.error.empty()) return RefuseCommandLine(info, choice.error);
  if (!choice.window) {
    return RunOnTerminal({program.name, info.command, program.program, program.sticks,
                          program.directoryFd, program.directoryName});
  }
  WindowProgram window;
  window.name = program.name;
  window.command = info.command;
  window.program = program.program;
  window.sticks = program.sticks;
  window.directoryFd = program.directoryFd;
  window.directoryName = program.directoryName;
  window.options.scale = choice.scale;
  window.options.fullscreen = choice.fullscreen;
  if (SdlSticks* sticks = program.sticks)
    window.options.joystickEvents = [sticks](const SDL_Event& event) {
      sticks->HandleEvent(event);
    };
  return RunOnWindow(window);
}

}  // namespace console
