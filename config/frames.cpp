// The two frames every stage writes into, and the pause on the status line.
#include "config/screen_texts.hpp"
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

// Every row ends the line, so the frame's blank sides also wipe whatever text was inside.
void DrawLargeFrame(ColourPair colours) {
  const ScreenTexts& t = Texts();
  SetColours(colours);
  MoveCursor(1, 10);
  WriteLine(t.largeFrameTop);
  for (int row = 2; row <= 13; ++row) {
    MoveCursor(row, 10);
    WriteLine(t.largeFrameSide);
  }
  MoveCursor(14, 10);
  WriteLine(t.largeFrameBottom);
}

// The bottom row has no line end: callers position the cursor before writing inside.
void DrawSmallFrame(ColourPair colours) {
  const ScreenTexts& t = Texts();
  SetColours(colours);
  MoveCursor(17, 28);
  WriteLine(t.smallFrameTop);
  for (int row = 18; row <= 21; ++row) {
    MoveCursor(row, 28);
    WriteLine(t.smallFrameSide);
  }
  MoveCursor(22, 28);
  WriteText(t.smallFrameBottom);
}

// Row 25 never takes a line end: it would scroll the text window. The blanking covers the
// status line (columns 10 to 69), so it also removes any message left there.
void WaitForAnyKey() {
  SetColours(kMessageBar);
  MoveCursor(25, 23);
  WriteText(Texts().pausePrompt);
  Text key;
  while (key.empty()) key = PollKey();
  ClearStatusLine();
}

void ClearStatusLine() {
  MoveCursor(25, 10);
  SetColours(kText);
  WriteText(RepeatChar(60, ' '));
}

}  // namespace varncfg
