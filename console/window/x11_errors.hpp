// Xlib ends the process from inside the library when the display's connection breaks, and on
// any error a request brings back, past every cleanup of ours. These handlers take over.
#pragma once

namespace console {

// Installs the handlers, once per process, where Xlib is loaded (SDL's x11 driver links it).
// Call before SDL's video starts: SDL's own error handler then hands errors on to ours.
//
// A lost connection ends the process at once: the temporary file of a replacement under way
// is removed, one line naming `command` and the display goes to stderr, and the status is a
// hang-up's (129), as for a closed window. A wake-up event SDL sent to its window after the
// window closed is dropped; every other error goes to the handler that was there before.
void TakeOverDisplayErrors(const char* command);

}  // namespace console
