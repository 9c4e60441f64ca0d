// The key capture: one keystroke becomes the assignment of one slot, identified by the scan
// code of the keyboard-buffer entry the BIOS filled for it, never by its character.
#include "config/varncfg.hpp"

namespace varncfg {

using namespace console;

namespace {

constexpr int kStatusRow = 25;
constexpr int kStatusColumn = 10;
constexpr const char* kNotSupported =
    "  The key you selected is not supported. Please try again.  ";

}  // namespace

// The BIOS data area bytes the capture reads (segment 0x40):
//
//   0x17      shift state; bit 4 is Scroll Lock, which stores no buffer entry
//   0x1C      low byte of the tail: where the next keystroke is stored
//   T, T + 1  the entry at tail T: character byte, then scan byte
void CaptureKey(int16_t slot) {
  int found = 0;  // a KeyCatalogue row; anything but 0 ends the capture
  while (found == 0) {
    const int tail = ReadBiosByte(kBufferTailOffset);
    Text pending;
    while (pending.empty()) {
      // Scroll Lock is watched before every poll, so a lock switched on before the capture
      // began takes it at once.
      if ((ReadBiosByte(kShiftStateOffset) & kScrollLockBit) != 0) {
        WriteBiosByte(kShiftStateOffset,
                      static_cast<uint8_t>(ReadBiosByte(kShiftStateOffset) & ~kScrollLockBit));
        AssignmentSlots[slot] = ScrollLockKey();
        return;
      }
      pending = PollKey();
    }

    // The entry at the tail recorded before the wait decides, whatever the poll reported.
    const uint8_t scan = ReadBiosByte(tail + 1);
    if (scan == kF12ScanCode) {
      AssignmentSlots[slot] = NullKey();
      return;
    }
    for (int row = 1; row <= kCatalogueRows; ++row)
      if (KeyCatalogue[row].ScanCode == scan) found = row;

    if (found == 0) {
      MoveCursor(kStatusRow, kStatusColumn);
      SetColours(kMessageBar);
      WriteText(kNotSupported);
    } else {
      ClearStatusLine();
    }
  }
  AssignmentSlots[slot] = KeyCatalogue[found];
}

}  // namespace varncfg
