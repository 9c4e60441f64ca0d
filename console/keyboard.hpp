// PC keystrokes: the keys of a 101/102-key keyboard, the (character, scan code) pair the
// BIOS stores for each key under each modifier, the shift-state lock bits, and their names.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "console/bios_layout.hpp"  // the lock bits of the shift-state byte

namespace console {

// clang-format off
enum class PcKey : uint8_t {
  None,  // no key: the event carries a raw BIOS pair instead (see KeyEvent)
  Esc, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus, Equals, Backspace, Tab,
  Q, W, E, R, T, Y, U, I, O, P, LeftBracket, RightBracket, Enter,
  A, S, D, F, G, H, J, K, L, Semicolon, Apostrophe, Backquote, Backslash,
  Z, X, C, V, B, N, M, Comma, Period, Slash, Space,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // The grey editing and cursor keys.
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  // The numeric keypad.
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPoint, KeypadMinus, KeypadPlus, KeypadStar, KeypadEnter, KeypadSlash,
  // Lock keys store nothing; each press toggles its bit of the shift-state byte.
  ScrollLock, NumLock, CapsLock,
  // The 102-key keyboard's extra key left of Z (the window, and kitty as its '<'), and the
  // keys the BIOS acts on instead of storing them (Break alone stores an empty entry), which
  // only the window reports.
  Key102, PrintScreen, SysRq, Pause, Break,
};
// clang-format on

enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

struct BiosPair {
  uint8_t ch = 0;
  uint8_t scan = 0;
  friend bool operator==(const BiosPair&, const BiosPair&) = default;
};

// One keystroke as the keyboard sends it. With key None it stands for the raw pair `raw`,
// stored as it is (tests, and anything that already knows the pair).
struct KeyEvent {
  PcKey key = PcKey::None;
  uint8_t mods = 0;  // Modifier bits
  BiosPair raw{};
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// What the BIOS stores for the keystroke, given the lock bits of the shift-state byte;
// nothing for combinations the PC stores nothing for, and for lock keys.
// When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift.
std::optional<BiosPair> BiosPairFor(KeyEvent event, uint8_t shiftState);

// The keystroke that types an ASCII byte on a US keyboard: 'a' is A, 'A' Shift+A, '!'
// Shift+1, 0x01..0x1A Ctrl+A..Ctrl+Z, '\r' Enter, '\t' Tab, 0x08 and 0x7F Backspace, 0x1B Esc.
std::optional<KeyEvent> KeyEventForCharacter(char c);

// 1..12 for F1..F12 in any shift state, else 0.
int FunctionKeyNumber(PcKey key);

// Names for messages and test output: "Keypad 7", "F12", "]"; a keystroke "Shift+A" or
// "Ctrl+Alt+Delete" (modifiers in that order), a raw one "pair 86:00"; a pair is written scan
// code first, as the BIOS references list entries.
std::string KeyName(PcKey key);
std::string KeyEventName(const KeyEvent& event);
std::string BiosPairName(BiosPair pair);
std::ostream& operator<<(std::ostream& os, PcKey key);
std::ostream& operator<<(std::ostream& os, const KeyEvent& event);
std::ostream& operator<<(std::ostream& os, BiosPair pair);

}  // namespace console
