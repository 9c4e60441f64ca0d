/*
 * Builds text and leaves the printing to its callers: a configuration record as a table of one row
 * a slot with the hat tolerance last, raw bytes as hex, and one-line messages for files that
 * cannot be used. The table's columns line up through two padding helpers, and names pass through
 * QuoteName before they enter a message.
 */
#include "config/config_listing.hpp"

#include <cstdio>

#include "console/cp437.hpp"
#include "console/quote.hpp"

namespace varncfg {
namespace {

// The slots in the words of their prompts.
constexpr const char* kSlotNames[kKeySlots] = {
    "1st UP position", "1st UP position's return to the CENTER",
    "2nd UP position", "2nd UP position's return to the CENTER",
    "DOWN position",   "DOWN position's return to the CENTER",
    "RIGHT position",  "RIGHT position's return to the CENTER",
    "LEFT position",   "LEFT position's return to the CENTER",
    "BUTTON #3",       "BUTTON #4",
};
// The longest names have 38 characters, which leaves two blanks before the key.
constexpr size_t kNameWidth = 40;

// Text already wider than the column is returned whole, not cut.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Right(7, 4) gives three blanks and a 7. The test keeps the unsigned subtraction from wrapping
// when the digits overfill the width.
std::string Right(int n, size_t width) {
  const std::string digits = std::to_string(n);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

// What the key is, where the label alone does not say it.
const char* KeyNote(uint8_t scanCode) {
  if (scanCode == kNullScanCode) return "  null key";
  if (scanCode == kScrollLockScanCode) return "  Scroll Lock";
  return "";
}

}  // namespace

std::string ListConfigRecord(const AssignmentSlotTable& slots) {
  std::string text = "slot  " + Padded("event", kNameWidth) + "key    scan code\n";
  // Slots count from 1, kSlotNames from 0. The tolerance row's fixed 13 follows on because there
  // are 12 slots.
  for (int slot = 1; slot <= kKeySlots; ++slot) {
    const KeyAssignment& key = slots[slot];
    text += Right(slot, 4) + "  " + Padded(kSlotNames[slot - 1], kNameWidth) + "[" +
            console::Cp437ToUtf8(key.Label) + "]  " + Right(key.ScanCode, 9) +
            KeyNote(key.ScanCode) + "\n";
  }
  text += "  13  " + Padded("hat tolerance", kNameWidth) + std::to_string(slots.Tolerance) + "\n";
  return text;
}

// Bytes 0x0A 0xFF give "0A FF"; empty input gives an empty line.
std::string HexLine(std::string_view bytes) {
  std::string line;
  for (const char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
    if (!line.empty()) line += ' ';
    line += hex;
  }
  return line;
}

std::string NotAConfigFile(std::string_view shownName, const RecordError& error) {
  return "varncfg: " + console::QuoteName(shownName) +
         " is not a configuration file: " + error.Describe();
}

std::string CannotReadFile(std::string_view shownName, std::string_view reason) {
  return "varncfg: cannot read " + console::QuoteName(shownName) + ": " + std::string(reason);
}

}  // namespace varncfg
