// The browser's keyboard: key events as a page sees them (KeyboardEvent.code, the key's
// position, and the locks the browser reports) onto the shared key-position keyboard. Pure.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/run.hpp"
#include "console/window/key_positions.hpp"

namespace console {

// One keydown as the page got it.
struct BrowserKeyDown {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad7"
  std::string_view key;   // KeyboardEvent.key: what the layout and Num Lock made of it
  bool repeat = false;
  bool numLock = false;   // getModifierState("NumLock")
  bool capsLock = false;  // getModifierState("CapsLock")
};

// Whether the page keeps a keydown from the browser (preventDefault): every key a PC keyboard
// has, so that F1, F5, Tab, Backspace and Alt+letter reach the program; the Windows and Menu
// keys, which the PC stores nothing for, stay the system's.
bool PageTakesKey(std::string_view code);

// Browsers report Num Lock off where the system has none to report (macOS, some headless
// runs), so "off" is believed only where a keypad key shows it: a keypad digit that arrives
// as a cursor key. Caps Lock is taken as reported.
class WebKeyboard {
 public:
  void KeyDown(const BrowserKeyDown& event, KeyQueue& keys);
  void KeyUp(std::string_view code);
  void FocusLost() { keys_.FocusLost(); }

  uint8_t Locks() const { return keys_.Locks(); }

 private:
  PositionKeyboard keys_;
};

}  // namespace console
