// The pictures of the assignments: the coolie hat's cross with its ten label fields, and
// the key caps of buttons 3 and 4.
#include <array>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"

namespace varncfg {

using namespace console;

namespace {

constexpr int kLines = 10;   // light green on blue
constexpr int kLabels = 14;  // yellow on blue
constexpr int kKeep = -1;    // no colour change: the colours in force

struct DiagramWrite {
  int foreground;    // set with background 1 before the write, unless kKeep
  const char* text;  // UTF-8
  bool lineEnd;
};

// One write per step, cursor placed once at row 16, column 1; every later row is reached by
// the line end of the row before. Labels are the defaults of slots 1 to 10 in their
// LabelPositions fields. Row 18 stops at column 18, so the third cell of slot 4's field keeps
// what the screen held. Row 24 ends without a line end, which would scroll.
//
//              1         2
//     ....5....0....5....0....5
//  16           3     8
//  17           │     │
//  18           φ     φ
//  19           └──┬──┘
//  20     4 ─── 3 ─┼─ 3 ─── 6
//  21              3
//  22              │
//  23              │
//  24              5
constexpr std::array<DiagramWrite, 19> kDiagram = {{
    {kKeep, "          ", false},
    {kLabels, " 3     8 ", true},
    {kLines, "           │     │", true},
    {kLabels, "           φ     φ", true},
    {kLines, "           └──┬──┘   ", true},
    {kLines, "    ", false},
    {kLabels, " 4 ", false},
    {kLines, "───", false},
    {kLabels, " 3 ", false},
    {kLines, "─┼─", false},
    {kLabels, " 3 ", false},
    {kLines, "───", false},
    {kLabels, " 6 ", true},
    {kLines, "             ", false},
    {kLabels, " 3 ", true},
    {kLines, "              │", true},
    {kKeep, "              │", true},
    {kKeep, "             ", false},
    {kLabels, " 5 ", false},
}};

}  // namespace

void DrawHatDiagram() {
  static const auto texts = [] {
    std::array<Text, kDiagram.size()> converted;
    for (size_t i = 0; i < kDiagram.size(); ++i) converted[i] = Cp437(kDiagram[i].text);
    return converted;
  }();
  MoveCursor(16, 1);
  for (size_t i = 0; i < kDiagram.size(); ++i) {
    if (kDiagram[i].foreground != kKeep) SetColours(kDiagram[i].foreground, 1);
    if (kDiagram[i].lineEnd)
      WriteLine(texts[i]);
    else
      WriteText(texts[i]);
  }
}

// The caption stays bright white on blue whatever the cap's colours; its line end only moves
// the cursor down (rows 15 and 20 are never the last rows). The cap rows have no line end.
void DrawButtonCap(int16_t button, int16_t rowOffset, int16_t foreground, int16_t background) {
  static const Text top = Cp437("┌─────┐");
  static const Text left = Cp437("│ ");
  static const Text right = Cp437(" │");
  static const Text bottom = Cp437("└─────┘");
  MoveCursor(rowOffset + 15, 9);
  SetColours(15, 1);
  WriteText("BUTTON #");
  WriteNumberLine(button);
  SetColours(foreground, background);
  MoveCursor(rowOffset + 16, 10);
  WriteText(top);
  MoveCursor(rowOffset + 17, 10);
  WriteText(left);
  WriteText(AssignmentSlots[button + 8].Label);
  WriteText(right);
  MoveCursor(rowOffset + 18, 10);
  WriteText(bottom);
}

}  // namespace varncfg
