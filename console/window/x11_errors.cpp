#include "console/window/x11_errors.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include "console/quote.hpp"
#include "console/replace_file.hpp"

// Last: Xlib's macros (None, Status, Bool) would clash with names of ours.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace console {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);

ErrorHandler previousError = nullptr;
std::string lostLine;  // made before it is needed: the IO handler only writes it

int OnError(Display* display, XErrorEvent* error) {
  // SDL wakes its own wait with an event sent to the window through a second connection.
  // The server may take that connection's request after the window was closed through the
  // first one: the window is gone, and there is nothing left to wake.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousError != nullptr ? previousError(display, error) : 0;
}

[[noreturn]] void EndOnLostDisplay() {
  static std::atomic<bool> ending = false;
  if (ending.exchange(true)) {
    for (;;) ::pause();  // another thread lost it too and is ending the process
  }
  RemovePendingTemporaryFiles();
  (void)!::write(STDERR_FILENO, lostLine.data(), lostLine.size());
  ::_exit(128 + SIGHUP);
}

int OnIoError(Display*) { EndOnLostDisplay(); }

}  // namespace

void TakeOverDisplayErrors(const char* command) {
  static bool taken = false;
  if (taken) return;
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto setError =
      reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(xlib, "XSetErrorHandler"));
  const auto setIoError =
      reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(::dlsym(xlib, "XSetIOErrorHandler"));
  if (setError == nullptr || setIoError == nullptr) return;
  const char* display = std::getenv("DISPLAY");
  lostLine = std::string(command) + ": the window is gone: the connection to display " +
             QuoteName(display != nullptr ? display : "") + " was lost\n";
  previousError = setError(OnError);
  (void)setIoError(OnIoError);
  taken = true;
}

}  // namespace console
