// The joystick tester: a static header, then every axis blanked and redrawn without pause.
#include "tester/joygauge.hpp"

#include <array>
#include <cmath>

#include "console/colour_names.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"

namespace joygauge {

using namespace console;

namespace {

// The whole screen, header and markers alike; and what the shell gets back at the end.
constexpr ColourPair kGaugeColours{kBrightWhite, kBlue};
constexpr ColourPair kShellColours{kWhite, kBlack};

struct HeaderLine {
  int row;
  int column;
  Text text;
};

// Sixty-one characters over columns 10..70, a tick on every fifth column.
const Text kRuler = Cp437("┌────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┬────┐");

// Written in this order; the last line end scrolls it all up one row.
const std::array<HeaderLine, 7> kHeader{{
    {3, 32, "Joystick  Tester"},
    {5, 35, "Joystick A"},
    {6, 10, kRuler},
    {14, 35, "Joystick B"},
    {15, 10, kRuler},
    {23, 12, "This program does not indicate centering - only movement"},
    {24, 27, "Press the `F1' key to quit"},
}};

struct AxisRow {
  int axis;
  int row;
  const char* marker;
};

// Below the scrolled rulers: X two rows under its ruler, Y three.
constexpr std::array<AxisRow, 4> kAxisRows{{
    {0, 7, "X"},
    {1, 8, "Y"},
    {2, 16, "X"},
    {3, 17, "Y"},
}};

}  // namespace

int MarkerColumn(int v) {
  // nearbyint rounds in the default mode, to nearest with halves to even.
  return static_cast<int>(std::nearbyint(v / 4.0 + 9.0));
}

void EndTester() {
  SetColours(kShellColours);
  ClearScreen();
  EndProgram(0);
}

void RunJoygauge() {
  SetColours(kGaugeColours);  // before the clear, so all 25 rows turn blue
  OnFunctionKey(1, EndTester);
  ClearScreen();
  for (const HeaderLine& line : kHeader) {
    MoveCursor(line.row, line.column);
    WriteLine(line.text);
  }
  const Text blanks(RepeatChar(76, ' '));
  for (;;) {
    for (const AxisRow& axis : kAxisRows) {
      MoveCursor(axis.row, 1);
      WriteLine(blanks);
      const int v = ReadStick(axis.axis);  // after the row is blank, as the marker shows it
      MoveCursor(axis.row, MarkerColumn(v));
      WriteLine(axis.marker);
    }
  }
}

}  // namespace joygauge
