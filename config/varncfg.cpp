// The entry sequence of varncfg, each stage once, and the configuration file it ends with.
#include "config/varncfg.hpp"

#include "config/config_record.hpp"

namespace varncfg {

using namespace console;

// One byte a slot, then the tolerance as a line (config_record.hpp has the layout).
void WriteConfigFile() {
  const std::string record = EncodeConfigRecord(AssignmentSlots);
  CreateFile(kConfigFileName);
  for (size_t slot = 1; slot <= kKeySlots; ++slot) FileWriteText(record.substr(slot - 1, 1));
  FileWriteLine(record.substr(kKeySlots, 1));
  CloseFile();
}

void EnterProgram() {
  SetColours(kText);
  ClearScreen();
  SelectBiosDataArea();
  LoadTables();
}

namespace {

void RunEntrySequence(const AssignmentSlotTable* start) {
  EnterProgram();
  if (start != nullptr) AssignmentSlots = *start;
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

}  // namespace

void RunVarncfg() { RunEntrySequence(nullptr); }

void RunVarncfgFrom(const AssignmentSlotTable& start) { RunEntrySequence(&start); }

}  // namespace varncfg
