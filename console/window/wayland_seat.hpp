// Whether a Wayland compositor has a seat (a keyboard's home) to offer: SDL 2.26 crashes in
// its start-up on one that has none.
#pragma once

namespace console {

// False only when the compositor WAYLAND_DISPLAY names was reached and announced no seat;
// true when it has one, and when it cannot be asked (SDL then says why it cannot open).
bool WaylandSeatOffered();

}  // namespace console
