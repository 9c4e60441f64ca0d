// The hat and button review loops: show the assignments, and for as long as the user says
// yes, take a new key for every slot of the group in its fixed order.
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

namespace {

constexpr int16_t kAskReconfigureHat = 0;
constexpr int16_t kAskOtherSelections = 4;
constexpr int16_t kAskReconfigureButtons = 8;

constexpr int kPromptRow = 19;
constexpr int kHatPromptColumn = 31;
constexpr int kButtonPromptColumn = 30;

void WritePrompt(const SlotPrompt& prompt, int column) {
  MoveCursor(kPromptRow, column);
  WriteText(prompt.first);
  MoveCursor(kPromptRow + 1, column);
  WriteText(prompt.second);
}

void WriteHatLabel(const LabelPositionTable& positions, int slot) {
  MoveCursor(positions[slot].row, positions[slot].column);
  WriteText(AssignmentSlots[slot].Label);
}

}  // namespace

void ReviewHat(const LabelPositionTable& positions) {
  DrawHatDiagram();
  DrawSmallFrame(15, 4);
  Text answer = AskYesNo(kAskReconfigureHat, ReviewCaptions);
  while (answer == "Y") {
    EditHatSlots(positions);
    // The frame is not redrawn: the question covers the prompt left in it.
    answer = AskYesNo(kAskOtherSelections, ReviewCaptions);
  }
}

void EditHatSlots(const LabelPositionTable& positions) {
  DrawSmallFrame(15, 4);
  for (int16_t slot = 1; slot <= kHatSlots; ++slot) {
    SetColours(15, 4);
    WriteHatLabel(positions, slot);
    WritePrompt(SlotPrompts[slot], kHatPromptColumn);
    CaptureKey(slot);
    // The capture may leave any colours behind.
    SetColours(15, 1);
    WriteHatLabel(positions, slot);
  }
}

void ReviewButtons(const SlotPromptTable& prompts, const ReviewCaptionTable& captions) {
  DrawButtonCap(3, 0, 1, 7);
  DrawButtonCap(4, 5, 1, 7);
  DrawSmallFrame(15, 4);
  Text answer = AskYesNo(kAskReconfigureButtons, captions);
  while (answer == "Y") {
    for (int16_t slot = 11; slot <= 12; ++slot) {
      const auto button = static_cast<int16_t>(slot - 8);
      const auto rowOffset = static_cast<int16_t>(5 * slot - 55);
      DrawSmallFrame(15, 4);
      WritePrompt(prompts[slot], kButtonPromptColumn);
      DrawButtonCap(button, rowOffset, 15, 4);
      CaptureKey(slot);
      DrawButtonCap(button, rowOffset, 15, 3);
    }
    answer = AskYesNo(kAskOtherSelections, captions);
  }
}

}  // namespace varncfg
