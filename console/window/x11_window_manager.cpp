/*
 * Reads one property of the X root window over SDL's own connection, calling Xlib through pointers
 * looked up at run time. Any step that fails answers false.
 */
#include "console/window/x11_window_manager.hpp"

#include <dlfcn.h>

// Last: Xlib's macros (None, Status, Bool) would clash with names of ours.
#include <SDL_syswm.h>

namespace console {

bool X11WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  // Xlib is SDL's: loaded already, and linked by nothing of ours.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  const auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(::dlsym(xlib, "XInternAtom"));
  const auto getProperty =
      reinterpret_cast<decltype(&XGetWindowProperty)>(::dlsym(xlib, "XGetWindowProperty"));
  const auto rootWindow =
      reinterpret_cast<decltype(&XDefaultRootWindow)>(::dlsym(xlib, "XDefaultRootWindow"));
  const auto release = reinterpret_cast<decltype(&XFree)>(::dlsym(xlib, "XFree"));
  if (!internAtom || !getProperty || !rootWindow || !release) return false;
  Display* display = info.info.x11.display;
  // True asks for an existing atom only: None means no client has ever named it, so the property
  // cannot be there.
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length 1 counts 32-bit units, enough for one window id. A missing property still returns
  // Success, with type None and no items, hence the three tests below.
  const int status = getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                 &format, &items, &after, &data);
  const bool named = status == Success && type == XA_WINDOW && items == 1;
  // Xlib may allocate even for an empty result, so this does not depend on `named`.
  if (data != nullptr) release(data);
  return named;
}

}  // namespace console
