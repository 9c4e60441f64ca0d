// What `joygauge --list` prints: one line per attached stick, in the order the tester hands
// out joysticks A and B.
#pragma once

#include <string>
#include <vector>

#include "console/sdl/sdl_sticks.hpp"

namespace joygauge {

// "A", "B", "A+B" (one stick alone feeds both) or "unused".
std::string StickRole(const console::ListedStick& stick);

// One line per stick: role, SDL index, name, axes/buttons/hats, GUID, device node; "no
// joystick found" when there are none.
std::string FormatStickList(const std::vector<console::ListedStick>& sticks);

// For the end of a run that never saw a stick (every marker stayed in column 9): the line
// that says so, with SDL's reason where it could not start; empty after a run with a stick,
// or when the tester never ran.
std::string NoStickNotice(const console::SdlSticks& sticks);

}  // namespace joygauge
