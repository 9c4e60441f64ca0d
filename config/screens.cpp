// The information screens that explain each stage before the user acts.
#include "config/screen_texts.hpp"
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

namespace {

// One line per row from column 13, inside LargeFrame. Each ends the line; the rows used are
// all above 24, so nothing scrolls.
void WriteFramedText(const TextLines& lines, int firstRow) {
  int row = firstRow;
  for (const Text& line : lines) {
    MoveCursor(row++, 13);
    WriteLine(line);
  }
}

void ShowFramedText(const TextLines& lines) {
  SetColours(kText);
  ClearScreen();
  DrawLargeFrame(kLargeFrameColours);
  SetColours(kText);
  WriteFramedText(lines, 2);
}

}  // namespace

// The entry sequence has just cleared the screen in kText; this draws on top of it.
// The box bottom is on row 24, so it is written without a line end.
void ShowTitleScreen() {
  const ScreenTexts& t = Texts();
  SetColours(kBanner);
  int row = 2;
  for (const Text& line : t.bannerRows) {
    MoveCursor(row++, 10);
    WriteLine(line);
  }
  SetColours(kText);
  row = 9;
  for (size_t i = 0; i + 1 < t.descriptionRows.size(); ++i) {
    MoveCursor(row++, 3);
    WriteLine(t.descriptionRows[i]);
  }
  MoveCursor(24, 3);
  WriteText(t.descriptionRows.back());
}

// Two pages with a pause between them; redrawing the frame wipes page 1, and page 2 stays
// up for the hat review.
void ShowHatIntroduction() {
  const ScreenTexts& t = Texts();
  ShowFramedText(t.hatPage1);
  WaitForAnyKey();
  DrawLargeFrame(kLargeFrameColours);
  SetColours(kText);
  WriteFramedText(t.hatPage2, 2);
}

void ShowButtonsIntroduction() { ShowFramedText(Texts().buttons); }

void ShowToleranceIntroduction() {
  ShowFramedText(Texts().tolerance);
  MoveCursor(15, 13);
  WriteLine(Texts().toleranceWarning);
}

// Returns at once: the entry sequence writes the file and then pauses under the blocks.
// The right block's fourth line ends the line (row 22, harmless); its fifth, on row 23, and
// all of the left block do not.
void ShowClosingScreen() {
  const ScreenTexts& t = Texts();
  ShowFramedText(t.closing);
  for (int i = 0; i < 4; ++i) {
    MoveCursor(19 + i, 10);
    WriteText(t.leftContact[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < 3; ++i) {
    MoveCursor(19 + i, 48);
    WriteText(t.rightContact[static_cast<size_t>(i)]);
  }
  MoveCursor(22, 48);
  WriteLine(t.rightContact[3]);
  MoveCursor(23, 48);
  WriteText(t.rightContact[4]);
}

}  // namespace varncfg
