// The stages of varncfg, as the entry sequence runs them.
#pragma once

#include <cstdint>

#include "config/colours.hpp"
#include "config/tables.hpp"
#include "console/console.hpp"

namespace varncfg {

// Program entry: the whole fixed sequence from the blue screen to the last key.
void RunVarncfg();
// The same sequence with the slots starting from `start` (an existing file's, for --edit)
// instead of the built-in defaults.
void RunVarncfgFrom(const AssignmentSlotTable& start);
// Its opening: the screen bright white on blue and cleared, the BIOS data area selected, the
// tables loaded. Every stage runs from the state this leaves.
void EnterProgram();
void WriteConfigFile();

// Frames, pauses and the information screens.
void DrawLargeFrame(ColourPair colours);
void DrawSmallFrame(ColourPair colours);
void WaitForAnyKey();
// Columns 10 to 69 of row 25 blank in bright white on blue: wipes the pause prompt and every
// message. Leaves kText in force and the cursor at 25, 70.
void ClearStatusLine();
void ShowTitleScreen();
void ShowHatIntroduction();
void ShowButtonsIntroduction();
void ShowToleranceIntroduction();
void ShowClosingScreen();

// The assignment pictures.
void DrawHatDiagram();
// The cap of button 3 or 4 in `colours`, its caption on row rowOffset + 15.
void DrawButtonCap(int16_t button, int16_t rowOffset, ColourPair colours);

// Puts lines block+1..block+4 of `captions` into the question box and returns the next
// keystroke upper-cased.
console::Text AskYesNo(int16_t block, const ReviewCaptionTable& captions);

// Waits for a key and makes it the assignment of slot 1..12.
void CaptureKey(int16_t slot);

// The review loops and the tolerance entry.
void ReviewHat(const LabelPositionTable& positions);
void EditHatSlots(const LabelPositionTable& positions);
void ReviewButtons(const SlotPromptTable& prompts, const ReviewCaptionTable& captions);
void EnterTolerance();

}  // namespace varncfg
