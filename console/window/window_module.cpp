// The window module's one entry: RunOnWindow, with what tells a module of another build.
#include "console/window_module.hpp"

extern "C" {
extern const console::WindowModule varn_window_module;
const console::WindowModule varn_window_module{VARN_VERSION, sizeof(console::WindowProgram),
                                               console::RunOnWindow};
}
