// The window's keyboard: SDL scancodes (key positions, whatever the layout) onto the keys of a
// PC keyboard, and the keystrokes a PC keyboard would send for them. Pure: SDL's numbers in,
// KeyEvents out.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "console/bios_layout.hpp"
#include "console/keyboard.hpp"
#include "console/run.hpp"

namespace console {

// One key of a 102/105-key keyboard: its PC key (None for keys the BIOS only watches: the
// Shift, Ctrl and Alt keys, which set `modifier`, and the Windows and Menu keys) and the
// scan-code set 1 make code the keyboard sends: `prefix` (0, or E0 for the keys the 101-key
// keyboard added, E1 for Pause) and the code's last byte.
struct ScancodeRow {
  SDL_Scancode scancode;
  PcKey key;
  uint8_t make;
  uint8_t prefix = 0;
  uint8_t modifier = 0;  // kShift, kCtrl or kAlt
  const char* name = "";
};

// The row of an SDL scancode; none for keys a PC keyboard does not have.
std::optional<ScancodeRow> LookUpScancode(SDL_Scancode scancode);
// All rows, for tests.
int ScancodeRowCount();
const ScancodeRow& ScancodeRowAt(int index);

// Key events as they arrive turned into PC keystrokes. Shift, Ctrl and Alt come from the keys
// held, by position (AltGr is the right Alt key). Pause with Ctrl held is Break, Print Screen
// with Alt held SysRq. Held keys repeat as the PC's typematic does, except the lock keys,
// which toggle once a press. Num Lock and Caps Lock follow the window's lock state: on the
// first key after the window gains the keyboard they are set to what SDL reports.
class WindowKeyboard {
 public:
  // `sdlMods`: the event's modifier state (SDL updates its lock bits before the event).
  void KeyDown(SDL_Scancode scancode, bool repeat, uint16_t sdlMods, KeyQueue& keys);
  void KeyUp(SDL_Scancode scancode);
  // The window lost the keyboard: nothing is held any more, and the lock state is taken
  // afresh when it comes back.
  void FocusLost();

  uint8_t Modifiers() const;
  // The lock bits (kNumLockBit, kCapsLockBit) the keystrokes so far have set.
  uint8_t Locks() const { return locks_; }

 private:
  uint8_t held_ = 0;  // bit per modifier key: left Shift, right Shift, left Ctrl, ...
  uint8_t locks_ = kShiftStateAtStart & (kNumLockBit | kCapsLockBit);
  bool lockStateKnown_ = false;
};

}  // namespace console
