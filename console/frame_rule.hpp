// When the screen of a live stick display is whole. Such a program runs in passes: for each
// axis it blanks the axis's row, reads the axis and writes its marker. Presented at any other
// moment, the terminal would show a row blanked that the same pass is about to redraw.
//
// All four axes are measured at once, as one sample, and each axis is read once a sample:
// reading an axis a second time starts the next sample (and the next pass). The pass is whole
// once the axes read in the previous sample have all been read again and the write that
// follows the last of those reads (its marker) is on the screen; the program's next step is
// the moment to present.
//
//   read 0 .. read 1 .. read 2 .. read 3, write  |  step: present  |  read 0: next sample
//
// Pure bookkeeping, so the rule is a table test.
#pragma once

#include <cstdint>

namespace console {

class FrameRule {
 public:
  // The program reads `axis` (0..3). True when that takes a new sample: the first read of
  // the run, or an axis already read from the current sample.
  bool Read(int axis);
  // The program wrote to the screen (text, a line, a clear).
  void Wrote() {
    if (pass_ == Pass::LastRead) pass_ = Pass::Written;
  }
  // A console step begins. True when the screen is whole now and is to be presented.
  bool Step();
  // Whether the next step presents.
  bool Due() const { return pass_ == Pass::Written; }

 private:
  enum class Pass : uint8_t { Reading, LastRead, Written };

  uint8_t read_ = 0;           // axes read from the current sample, one bit each
  uint8_t passAxes_ = 0x0F;    // the axes one pass reads: those of the previous sample
  bool sampled_ = false;       // a sample has been taken
  Pass pass_ = Pass::Reading;  // how far the current pass has come
};

}  // namespace console
