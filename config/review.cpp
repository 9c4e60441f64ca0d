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
  // The diagram prints the built-in labels; slots that start from a file's other keys show
  // those in their place, in the diagram's label colours.
  for (int slot = kFirstHatSlot; slot <= kLastHatSlot; ++slot) {
    if (AssignmentSlots[slot] == DefaultAssignments()[slot]) continue;
    SetColours(kDiagramLabels);
    WriteHatLabel(positions, slot);
  }
  DrawSmallFrame(kQuestionBox);
  Text answer = AskYesNo(kAskReconfigureHat, ReviewCaptions);
  while (answer == "Y") {
    EditHatSlots(positions);
    // The frame is not redrawn: the question covers the prompt left in it.
    answer = AskYesNo(kAskOtherSelections, ReviewCaptions);
  }
}

void EditHatSlots(const LabelPositionTable& positions) {
  DrawSmallFrame(kQuestionBox);
  for (int16_t slot = kFirstHatSlot; slot <= kLastHatSlot; ++slot) {
    SetColours(kHighlight);
    WriteHatLabel(positions, slot);
    WritePrompt(SlotPrompts[slot], kHatPromptColumn);
    CaptureKey(slot);
    // The capture may leave any colours behind.
    SetColours(kText);
    WriteHatLabel(positions, slot);
  }
}

void ReviewButtons(const SlotPromptTable& prompts, const ReviewCaptionTable& captions) {
  DrawButtonCap(3, 0, kPlainCap);
  DrawButtonCap(4, 5, kPlainCap);
  DrawSmallFrame(kQuestionBox);
  Text answer = AskYesNo(kAskReconfigureButtons, captions);
  while (answer == "Y") {
    for (int16_t slot = kFirstButtonSlot; slot <= kLastButtonSlot; ++slot) {
      DrawSmallFrame(kQuestionBox);
      WritePrompt(prompts[slot], kButtonPromptColumn);
      DrawButtonCap(ButtonOfSlot(slot), CapRowOffset(slot), kHighlight);
      CaptureKey(slot);
      DrawButtonCap(ButtonOfSlot(slot), CapRowOffset(slot), kCapturedCap);
    }
    answer = AskYesNo(kAskOtherSelections, captions);
  }
}

}  // namespace varncfg
