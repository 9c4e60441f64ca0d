#include "console/web/web_keyboard.hpp"

#include <optional>

namespace console {
namespace {

bool IsKeypadDigit(std::string_view code) {
  return code == "NumpadDecimal" ||
         (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9');
}

// What a keypad digit's key says of the host's Num Lock: a digit or the decimal sign is on, a
// cursor or editing key off ("Home", "Clear", "Delete"), anything else nothing.
std::optional<bool> NumLockShownBy(const BrowserKeyDown& event) {
  if (!IsKeypadDigit(event.code) || event.key.empty()) return std::nullopt;
  if (event.key.size() == 1) return true;  // "7", ".", ","
  if (event.key == "Unidentified") return std::nullopt;
  return false;
}

}  // namespace

bool PageTakesKey(std::string_view code) {
  const std::optional<KeyPosition> position = PositionOfCode(code);
  if (!position) return false;
  const std::optional<ScancodeRow> row = LookUpPosition(*position);
  return row && (row->key != PcKey::None || row->modifier != 0);
}

void WebKeyboard::KeyDown(const BrowserKeyDown& event, KeyQueue& keys) {
  const std::optional<KeyPosition> position = PositionOfCode(event.code);
  if (!position) return;
  const bool consoleNum = (keys_.Locks() & kNumLockBit) != 0;
  bool hostNum = consoleNum;
  bool missedToggle = false;
  if (event.numLock) {
    hostNum = true;
  } else if (event.code == "NumLock") {
    hostNum = event.repeat ? consoleNum : !consoleNum;  // the press has just toggled it
  } else if (const std::optional<bool> shown = NumLockShownBy(event)) {
    hostNum = *shown;
    missedToggle = hostNum != consoleNum;
  }
  const uint8_t hostLocks =
      static_cast<uint8_t>((hostNum ? kNumLockBit : 0) | (event.capsLock ? kCapsLockBit : 0));
  if (missedToggle) {
    // Switched where the page did not see it: the console follows before the key counts.
    const KeyPosition numLock = *PositionOfCode("NumLock");
    keys_.KeyDown(numLock, false, hostLocks, keys);
    keys_.KeyUp(numLock);
  }
  keys_.KeyDown(*position, event.repeat, hostLocks, keys);
}

void WebKeyboard::KeyUp(std::string_view code) {
  if (const std::optional<KeyPosition> position = PositionOfCode(code)) keys_.KeyUp(*position);
}

}  // namespace console
