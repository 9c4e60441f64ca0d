// The window's keyboard: SDL's key events onto the shared key-position keyboard
// (key_positions.hpp). SDL's scancodes are the USB usages the table is numbered by.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <bitset>
#include <cstdint>
#include <optional>

#include "console/run.hpp"
#include "console/window/key_positions.hpp"

namespace console {

// The row of an SDL scancode; none for keys a PC keyboard does not have.
std::optional<ScancodeRow> LookUpScancode(SDL_Scancode scancode);

// PositionKeyboard fed with SDL's events: the lock state comes from the event's modifiers
// (SDL updates its lock bits before the event).
//
// A repeat of a key not pressed since the window last gained the keyboard is dropped: a
// compositor may go on repeating a key released while another window had the keyboard
// (Wayland under SDL 2.26 does, for ever).
class WindowKeyboard {
 public:
  void KeyDown(SDL_Scancode scancode, bool repeat, uint16_t sdlMods, KeyQueue& keys);
  void KeyUp(SDL_Scancode scancode);
  void FocusLost();
  // Whether the lock bits of SDL's events are right. SDL 2.26 reads them wrongly on Wayland:
  // there the locks follow only the lock keys pressed in the window (Num Lock on at start).
  void TrustHostLocks(bool trust) { trustHostLocks_ = trust; }

  uint8_t Modifiers() const { return keys_.Modifiers(); }
  uint8_t Locks() const { return keys_.Locks(); }

 private:
  PositionKeyboard keys_;
  std::bitset<SDL_NUM_SCANCODES> pressed_;  // down here since the keyboard came
  bool trustHostLocks_ = true;
};

}  // namespace console
