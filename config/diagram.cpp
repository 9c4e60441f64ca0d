// The pictures of the assignments: the coolie hat's cross with its ten label fields, and
// the key caps of buttons 3 and 4.
#include <array>
#include <optional>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"

namespace varncfg {

using namespace console;

namespace {

constexpr std::optional<ColourPair> kKeep;  // no colour change: the colours in force

struct DiagramWrite {
  std::optional<ColourPair> colours;  // set before the write, unless kKeep
  const char* text;                   // UTF-8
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
    {kDiagramLabels, " 3     8 ", true},
    {kDiagramLines, "           │     │", true},
    {kDiagramLabels, "           φ     φ", true},
    {kDiagramLines, "           └──┬──┘   ", true},
    {kDiagramLines, "    ", false},
    {kDiagramLabels, " 4 ", false},
    {kDiagramLines, "───", false},
    {kDiagramLabels, " 3 ", false},
    {kDiagramLines, "─┼─", false},
    {kDiagramLabels, " 3 ", false},
    {kDiagramLines, "───", false},
    {kDiagramLabels, " 6 ", true},
    {kDiagramLines, "             ", false},
    {kDiagramLabels, " 3 ", true},
    {kDiagramLines, "              │", true},
    {kKeep, "              │", true},
    {kKeep, "             ", false},
    {kDiagramLabels, " 5 ", false},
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
    if (kDiagram[i].colours) SetColours(*kDiagram[i].colours);
    if (kDiagram[i].lineEnd)
      WriteLine(texts[i]);
    else
      WriteText(texts[i]);
  }
}

// The caption stays bright white on blue whatever the cap's colours; its line end only moves
// the cursor down (rows 15 and 20 are never the last rows). The cap rows have no line end.
void DrawButtonCap(int16_t button, int16_t rowOffset, ColourPair colours) {
  static const Text top = Cp437("┌─────┐");
  static const Text left = Cp437("│ ");
  static const Text right = Cp437(" │");
  static const Text bottom = Cp437("└─────┘");
  MoveCursor(rowOffset + 15, 9);
  SetColours(kText);
  WriteText("BUTTON #");
  WriteNumberLine(button);
  SetColours(colours);
  MoveCursor(rowOffset + 16, 10);
  WriteText(top);
  MoveCursor(rowOffset + 17, 10);
  WriteText(left);
  WriteText(AssignmentSlots[SlotOfButton(button)].Label);
  WriteText(right);
  MoveCursor(rowOffset + 18, 10);
  WriteText(bottom);
}

}  // namespace varncfg
