/*
 * Passes SDL's key events to the shared position keyboard, deciding which repeats get through and
 * which lock bits go with them. KeyDown and KeyUp record held keys in pressed_, and FocusLost
 * empties it, so a key held across a focus change must be pressed afresh before its repeats count.
 */
#include "console/window/window_keyboard.hpp"

namespace console {
namespace {

// The table is numbered by USB usage; SDL's scancodes are the same numbers.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_0 == 98 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RGUI == 231);

// A number beyond 16 bits becomes 0, SDL's unknown key, and is not cut down to a real one: 0x10004
// must not pass as 4, the A key.
KeyPosition PositionOf(SDL_Scancode scancode) {
  const int value = static_cast<int>(scancode);
  return value < 0 || value > 0xFFFF ? 0 : static_cast<KeyPosition>(value);
}

uint8_t LocksFrom(uint16_t sdlMods) {
  return static_cast<uint8_t>(((sdlMods & KMOD_NUM) != 0 ? kNumLockBit : 0) |
                              ((sdlMods & KMOD_CAPS) != 0 ? kCapsLockBit : 0));
}

// Bounds for indexing pressed_, whose operator[] checks nothing.
bool Known(SDL_Scancode scancode) { return scancode > 0 && scancode < SDL_NUM_SCANCODES; }

}  // namespace

std::optional<ScancodeRow> LookUpScancode(SDL_Scancode scancode) {
  return LookUpPosition(PositionOf(scancode));
}

void WindowKeyboard::KeyDown(SDL_Scancode scancode, bool repeat, uint16_t sdlMods, KeyQueue& keys) {
  if (Known(scancode)) {
    if (repeat && !pressed_[scancode]) return;
    pressed_[scancode] = true;
  }
  uint8_t locks = LocksFrom(sdlMods);
  if (!trustHostLocks_) {
    // As a host would report them: ours, with this key's own toggle counted.
    locks = keys_.Locks();
    const std::optional<ScancodeRow> row = LookUpScancode(scancode);
    // XOR flips the bit on the first press only; if repeats counted, holding Num Lock would switch
    // it back and forth.
    if (row && !repeat && row->key == PcKey::NumLock) locks ^= kNumLockBit;
    if (row && !repeat && row->key == PcKey::CapsLock) locks ^= kCapsLockBit;
  }
  keys_.KeyDown(PositionOf(scancode), repeat, locks, keys);
}

void WindowKeyboard::KeyUp(SDL_Scancode scancode) {
  if (Known(scancode)) pressed_[scancode] = false;
  keys_.KeyUp(PositionOf(scancode));
}

void WindowKeyboard::FocusLost() {
  pressed_.reset();
  keys_.FocusLost();
}

}  // namespace console
