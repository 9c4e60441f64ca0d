/*
 * Decides whether a full-screen program shows on the terminal or in a window, then runs it there.
 * Launch passes the command line and environment to ChooseDisplay, which returns either an error
 * or a choice. A terminal run starts directly, while a window run first loads a shared library
 * through OpenWindowModule and hands it the program. The display options used here are the ones
 * WithDisplayOptions appends to a program's own list.
 */
#include "console/launch.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <dlfcn.h>

#include "console/quote.hpp"
#include "console/terminal/terminal_run.hpp"
#include "console/window_module.hpp"

namespace console {
namespace {

constexpr OptionSpec kDisplayOptions[] = {
    {"window", 0, nullptr, "show in a window of its own (default without a terminal)"},
    {"terminal", 0, nullptr, "show in the terminal, also where a window could open"},
    {"scale", 0, "N", "make the window N times 720x400 (1 to 16)"},
    {"fullscreen", 0, nullptr, "fill the screen with the window"},
};

// A variable set to nothing counts as unset, so DISPLAY="" does not announce a display.
bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// It stays loaded: SDL keeps threads and exit handlers of its own.
const WindowModule* OpenWindowModule(std::string& error) {
  // From the program's own directory, so the build tree and any install prefix work; named
  // in full for the message (the dynamic linker's $ORIGIN would say the same, less clearly).
  std::string path = "$ORIGIN/" VARN_WINDOW_MODULE;
  std::error_code failed;
  // The error_code overload reports failure without throwing; if the link cannot be read, the
  // $ORIGIN form set above stays in use.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) path = (program.parent_path() / VARN_WINDOW_MODULE).lexically_normal().string();
  // RTLD_NOW resolves the library's functions here, so a missing one gives a null handle and a
  // message instead of failing in the middle of a run.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : path;
    return nullptr;
  }
  const auto* module = static_cast<const WindowModule*>(::dlsym(handle, kWindowModuleSymbol));
  if (module == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : path + ": no entry point";
    return nullptr;
  }
  // Checked before anything calls run: both sides must agree on the layout of WindowProgram, and
  // the size catches a struct that changed while the version string stayed the same.
  if (std::strcmp(module->version, VARN_VERSION) != 0 ||
      module->programSize != sizeof(WindowProgram)) {
    error =
        path + " is from another build (version " + module->version + ", this is " VARN_VERSION ")";
    return nullptr;
  }
  return module;
}

std::vector<OptionSpec> WithDisplayOptions(std::span<const OptionSpec> own) {
  std::vector<OptionSpec> all(own.begin(), own.end());
  all.insert(all.end(), std::begin(kDisplayOptions), std::end(kDisplayOptions));
  return all;
}

DisplayChoice ChooseDisplay(const CommandLine& line, bool terminalUsable, bool displayPresent) {
  DisplayChoice choice;
  const char* asked = nullptr;  // the last of --window and --terminal
  // By reference, because asked keeps a pointer into the option's own name after the loop.
  for (const CommandLine::Given& given : line.options)
    if (given.name == "window" || given.name == "terminal") asked = given.name.c_str();
  const bool windowOptions = line.Has("scale") || line.Has("fullscreen");

  // Comes before the look at asked, so a bad scale is reported even together with --terminal.
  if (const auto value = line.Value("scale")) {
    int scale = 0;
    const char* end = value->data() + value->size();
    const auto [at, ec] = std::from_chars(value->data(), end, scale);
    // The at != end test refuses trailing text: "2x" parses as 2 but stops at the x. An empty
    // value or one too large for int sets ec, and 0 and 17 fail the range.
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
  // With a usable terminal and no options this is false even where a display exists; --scale=2
  // alone makes it true.
  choice.window = windowOptions || (!terminalUsable && displayPresent);
  return choice;
}

int Launch(const CommandLine& line, const CommandInfo& info, const LaunchedProgram& program) {
  const DisplayChoice choice = ChooseDisplay(line, TerminalRefusal() == nullptr,
                                             HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY"));
  if (!choice.error.empty()) return RefuseCommandLine(info, choice.error);
  if (!choice.window) {
    return RunOnTerminal({program.name, info.command, program.program, program.sticks,
                          program.directoryFd, program.directoryName, program.endsOnF1});
  }
  std::string error;
  const WindowModule* module = OpenWindowModule(error);
  if (module == nullptr) {
    // The module's path is the program's directory, which may hold anything.
    std::fprintf(stderr, "%s: window support is not installed: %s\n", info.command,
                 PrintableText(error).c_str());
    return 1;  // as for a window that cannot be opened
  }
  WindowProgram window;
  window.name = program.name;
  window.command = info.command;
  window.program = program.program;
  window.sticks = program.sticks;
  window.directoryFd = program.directoryFd;
  window.directoryName = program.directoryName;
  // Still 0 when --scale was not given, which leaves the size to the window.
  window.options.scale = choice.scale;
  window.options.fullscreen = choice.fullscreen;
  window.options.joystickEvents = program.windowEvents;
  return module->run(window);
}

}  // namespace console
