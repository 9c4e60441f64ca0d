// Keys by their position on the keyboard, whatever the layout: the USB HID usages of the
// keyboard page (the numbers SDL's scancodes use, and the positions a browser's
// KeyboardEvent.code names), onto the keys of a PC keyboard, and the keystrokes a PC keyboard
// would send for them. Pure and free of any host library, so every front end that knows
// where a key is shares one table and one set of rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/bios_layout.hpp"
#include "console/keyboard.hpp"
#include "console/run.hpp"

namespace console {

// A USB HID keyboard usage: 4 is A, 224 left Ctrl; SDL_Scancode has the same numbers.
using KeyPosition = uint16_t;

// One key of a 102/105-key keyboard: its PC key (None for keys the BIOS only watches: the
// Shift, Ctrl and Alt keys, which set `modifier`, and the Windows and Menu keys) and the
// scan-code set 1 make code the keyboard sends: `prefix` (0, or E0 for the keys the 101-key
// keyboard added, E1 for Pause) and the code's last byte.
struct ScancodeRow {
  KeyPosition position;
  PcKey key;
  uint8_t make;
  uint8_t prefix = 0;
  uint8_t modifier = 0;  // kShift, kCtrl or kAlt
  const char* name = "";
  const char* code = "";  // the browser's KeyboardEvent.code for the position
};

// The row of a position; none for keys a PC keyboard does not have.
std::optional<ScancodeRow> LookUpPosition(KeyPosition position);
// The position a browser names ("KeyA", "Numpad7", "IntlBackslash"); none for others.
std::optional<KeyPosition> PositionOfCode(std::string_view code);
// All rows, for tests.
int ScancodeRowCount();
const ScancodeRow& ScancodeRowAt(int index);

// Key events as they arrive turned into PC keystrokes. Shift, Ctrl and Alt come from the keys
// held, by position (AltGr is the right Alt key). Pause with Ctrl held is Break, Print Screen
// with Alt held SysRq. Held keys repeat as the PC's typematic does, except the lock keys,
// which toggle once a press. Num Lock and Caps Lock follow the host's lock state: on the
// first key after the keyboard comes (back) to the program they are set to what the host
// reports. Scroll Lock is never taken from the host.
class PositionKeyboard {
 public:
  // `hostLocks`: kNumLockBit and kCapsLockBit as the host reports them with this event
  // (counting this key if it is Num Lock or Caps Lock itself).
  void KeyDown(KeyPosition position, bool repeat, uint8_t hostLocks, KeyQueue& keys);
  void KeyUp(KeyPosition position);
  // The keyboard went elsewhere: nothing is held any more, and the lock state is taken
  // afresh when it comes back.
  void FocusLost();

  uint8_t Modifiers() const;
  // The lock bits (kNumLockBit, kCapsLockBit) the keystrokes so far have set.
  uint8_t Locks() const { return locks_; }

 private:
  uint8_t held_ =
      0;  // bit per modifier key: left Ctrl, left Shift, left Alt, left GUI, right Ctrl...
  uint8_t locks_ = kShiftStateAtStart & (kNumLockBit | kCapsLockBit);
  bool lockStateKnown_ = false;
};

}  // namespace console
