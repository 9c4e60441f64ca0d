// The Linux console's keyboard in raw mode: scan-code set 1 bytes as the keyboard sends them,
// onto the shared key-position keyboard (key_positions.hpp), so every key is taken by its
// position as the window takes it. Pure: bytes in, PC keystrokes out.
#pragma once

#include <bitset>
#include <cstdint>

#include "console/run.hpp"
#include "console/window/key_positions.hpp"

namespace console {

class ScancodeReader {
 public:
  // `consoleLocks`: kNumLockBit and kCapsLockBit as the console had them when raw mode began;
  // the BIOS lock bits are brought to them with the first key.
  explicit ScancodeReader(uint8_t consoleLocks = kShiftStateAtStart);

  void Add(uint8_t byte, KeyQueue& keys);
  // The keyboard went to another console or another program: nothing is held any more, and
  // a key held meanwhile does not repeat on its first make code back here.
  void ReleaseAll();

  uint8_t Modifiers() const { return keyboard_.Modifiers(); }
  // The lock bits (kNumLockBit, kCapsLockBit) of the keyboard: the console's until the first
  // key, then as the keystrokes have set them.
  uint8_t Locks() const { return synced_ ? keyboard_.Locks() : hostLocks_; }

 private:
  void Key(uint8_t prefix, uint8_t code, KeyQueue& keys);

  PositionKeyboard keyboard_;
  uint8_t hostLocks_;
  bool synced_ = false;    // the lock bits have been brought to the console's
  uint8_t prefix_ = 0;     // E0 or E1 waiting for the rest of the code
  int pauseLeft_ = 0;      // bytes of E1 1D 45 (or its break, E1 9D C5) still to come
  std::bitset<256> down_;  // positions whose make code came without their break code
};

}  // namespace console
