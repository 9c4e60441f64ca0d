// The entry sequence of varncfg, each stage once, and the configuration file it ends with.
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

// VARN_FAL.CFG, 15 bytes, read by the TSR exactly as written:
//
//   offset  0..11  slots 1..12: ScanCode + 128 (top bit always set; the null key is 0x80)
//   offset 12      slot 13: the tolerance 3..15, nothing added
//   offset 13..14  CR LF
void WriteConfigFile() {
  CreateFile("VARN_FAL.CFG");
  for (int slot = 1; slot <= kKeySlots; ++slot)
    FileWriteText(Text(1, static_cast<char>(AssignmentSlots[slot].ScanCode + 128)));
  FileWriteLine(Text(1, static_cast<char>(AssignmentSlots.Tolerance)));
  CloseFile();
}

void EnterProgram() {
  SetColours(kText);
  ClearScreen();
  SelectBiosDataArea();
  LoadTables();
}

void RunVarncfg() {
  EnterProgram();
  ShowTitleScreen();
  WaitForAnyKey();
  ShowHatIntroduction();
  ReviewHat(LabelPositions);
  ShowButtonsIntroduction();
  ReviewButtons(SlotPrompts, ReviewCaptions);
  ShowToleranceIntroduction();
  EnterTolerance();
  // The closing screen already says the file has been written; nothing is saved before it.
  ShowClosingScreen();
  WriteConfigFile();
  WaitForAnyKey();
  EndProgram(0);
}

}  // namespace varncfg
