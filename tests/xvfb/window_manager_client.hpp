// What a test asks of an X display's window manager, as a pager or a user's key would.
#pragma once

#include <string>

namespace xvfb {

// Waits up to `ms` for a window manager to name itself on the root window.
bool WaitForWindowManager(const std::string& display, int ms);

// Asks the window manager to take `window` out of full screen.
bool AskToLeaveFullScreen(const std::string& display, unsigned long window);

}  // namespace xvfb
