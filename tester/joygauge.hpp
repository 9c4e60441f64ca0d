// The joystick tester.
#pragma once

namespace joygauge {

// Program entry: the static screen, then the live axes until F1.
void RunJoygauge();

// The screen column of an axis value 0..255: v / 4 + 9, halves to the even column (9..73).
int MarkerColumn(int v);

// The F1 action: white on black, a clear screen, exit status 0.
void EndTester();

}  // namespace joygauge
