// One of the three review questions in the question box, answered by any keystroke.
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

// The answer is the keystroke as PollKey reports it, upper-cased; extended keys come back
// as character 0 and the scan code. The caller decides what counts as yes.
Text AskYesNo(int16_t block, const ReviewCaptionTable& captions) {
  SetColours(kQuestionBox);
  for (int i = 1; i <= 4; ++i) {
    MoveCursor(17 + i, 31);
    WriteLine(captions[block + i]);
  }
  Text answer;
  while (answer.empty()) answer = PollKey();
  return ToUpper(answer);
}

}  // namespace varncfg
