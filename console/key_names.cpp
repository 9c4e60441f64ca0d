// Names of the PC keys and keystrokes, for messages and test output: a failing key test says
// "Shift+Keypad 7", not {key 82 mods 1}.
#include <array>
#include <cstdio>
#include <ostream>

#include "console/keyboard.hpp"

namespace console {
namespace {

using enum PcKey;

// In PcKey order: the legend on the key cap, spelt out where a cap shows a symbol alone would
// read badly in a message.
// clang-format off
constexpr const char* kNames[] = {
    "None",
    "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "-", "=", "Backspace", "Tab",
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter",
    "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`", "\\",
    "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Space",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Insert", "Delete", "Home", "End", "Page Up", "Page Down", "Up", "Down", "Left", "Right",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6",
    "Keypad 7", "Keypad 8", "Keypad 9",
    "Keypad .", "Keypad -", "Keypad +", "Keypad *", "Keypad Enter", "Keypad /",
    "Scroll Lock", "Num Lock", "Caps Lock",
    "102nd key", "Print Screen", "SysRq", "Pause", "Break",
};
// clang-format on
static_assert(std::size(kNames) == static_cast<size_t>(Break) + 1, "a name for every PcKey");

std::string Hex2(uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

}  // namespace

std::string KeyName(PcKey key) {
  const auto index = static_cast<size_t>(key);
  if (index < std::size(kNames)) return kNames[index];
  return "key " + std::to_string(index);
}

std::string KeyEventName(const KeyEvent& event) {
  std::string name;
  if (event.mods & kCtrl) name += "Ctrl+";
  if (event.mods & kAlt) name += "Alt+";
  if (event.mods & kShift) name += "Shift+";
  if (const auto other = static_cast<uint8_t>(event.mods & ~(kShift | kCtrl | kAlt)); other != 0)
    name += "mods " + Hex2(other) + "+";
  if (event.key == None) return name + "pair " + BiosPairName(event.raw);
  return name + KeyName(event.key);
}

std::string BiosPairName(BiosPair pair) { return Hex2(pair.scan) + ":" + Hex2(pair.ch); }

std::ostream& operator<<(std::ostream& os, PcKey key) { return os << KeyName(key); }

std::ostream& operator<<(std::ostream& os, const KeyEvent& event) {
  return os << KeyEventName(event);
}

std::ostream& operator<<(std::ostream& os, BiosPair pair) { return os << BiosPairName(pair); }

}  // namespace console
