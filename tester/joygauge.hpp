// The joystick tester.
#pragma once

namespace joygauge {

// Program entry: the static screen, then the live axes until F1.
void RunJoygauge();

}  // namespace joygauge
