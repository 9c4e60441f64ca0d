// Whether a window manager runs on the X display a window is on: full screen is its to give.
#pragma once

#include <SDL.h>

namespace console {

// True when the window is on X and a window manager that follows the freedesktop.org
// protocols runs there (the root window names it in _NET_SUPPORTING_WM_CHECK); false
// without one, and on any other display system.
bool X11WindowManagerRunning(SDL_Window* window);

}  // namespace console
