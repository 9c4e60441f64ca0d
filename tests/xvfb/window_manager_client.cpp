/*
 * Talks to a display's window manager through the root window: one function polls a property
 * there, the other sends a client message there. Each call opens its own connection and closes it
 * before returning; a display that cannot be opened gives false.
 */
#include "tests/xvfb/window_manager_client.hpp"

#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Status, Bool) would clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace xvfb {

bool WaitForWindowManager(const std::string& display, int ms) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  // False creates the atom if need be, so it is valid before any window manager has started.
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool named = false;
  while (!named && std::chrono::steady_clock::now() < deadline) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone is not enough: a missing property also returns it, with type None and no
    // items.
    named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &items, &after, &data) == Success &&
            type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    // With ms = 120 the queries start at about 0, 50 and 100, and failure returns near 150.
    if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(x);
  return named;
}

bool AskToLeaveFullScreen(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 0;  // remove
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 2;  // asked by a pager, as a user would through the desktop
  // True means only that the event was sent, not that the window manager acted on it, so a caller
  // must wait for the new size.
  const bool sent = XSendEvent(x, DefaultRootWindow(x), False,
                               SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
  XSync(x, False);
  XCloseDisplay(x);
  return sent;
}

}  // namespace xvfb
