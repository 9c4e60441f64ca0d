// The program-wide tables of varncfg. Every table is indexed from 1, as the slots are
// numbered on screen and in the file.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace varncfg {

// A table whose rows are numbered 1..N.
template <class Row, int N>
struct Table {
  std::array<Row, N> rows{};
  Row& operator[](int i) {
    assert(i >= 1 && i <= N);
    return rows[static_cast<size_t>(i - 1)];
  }
  const Row& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return rows[static_cast<size_t>(i - 1)];
  }
  static constexpr int size() { return N; }
};

struct KeyAssignment {
  uint8_t ScanCode = 0;  // PC scan code; 0 is the null key
  std::string Label;     // 3 code page 437 characters
  friend bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};
// `30 " A "`, the label in UTF-8: how test failures show an assignment.
std::ostream& operator<<(std::ostream& os, const KeyAssignment& key);

// Slots 1..10 the coolie-hat events, 11 and 12 the buttons, 13 the tolerance.
struct AssignmentSlotTable {
  Table<KeyAssignment, 12> keys;
  uint8_t Tolerance = 3;  // slot 13, 3..15
  KeyAssignment& operator[](int slot) { return keys[slot]; }
  const KeyAssignment& operator[](int slot) const { return keys[slot]; }
};

struct SlotPrompt {
  std::string first;   // 38 characters
  std::string second;  // 38 characters
};

struct ScreenPosition {
  int16_t row = 0;
  int16_t column = 0;
};

inline constexpr int kKeySlots = 12;
inline constexpr int kHatSlots = 10;
inline constexpr int kCatalogueRows = 61;

// The slot numbering: slots 1..10 the hat events, 11 and 12 buttons #3 and #4. The button
// caps stand one above the other, 5 rows apart, button 3's at row offset 0.
inline constexpr int kFirstHatSlot = 1;
inline constexpr int kLastHatSlot = kHatSlots;
inline constexpr int kFirstButtonSlot = kHatSlots + 1;
inline constexpr int kLastButtonSlot = kKeySlots;
constexpr int16_t ButtonOfSlot(int slot) { return static_cast<int16_t>(slot - 8); }
constexpr int SlotOfButton(int button) { return button + 8; }
constexpr int16_t CapRowOffset(int slot) { return static_cast<int16_t>(5 * slot - 55); }
static_assert(ButtonOfSlot(kFirstButtonSlot) == 3 && ButtonOfSlot(kLastButtonSlot) == 4);
static_assert(CapRowOffset(SlotOfButton(3)) == 0 && CapRowOffset(SlotOfButton(4)) == 5);

// The tolerance, slot 13: a whole number 3..15.
inline constexpr int kMinTolerance = 3;
inline constexpr int kMaxTolerance = 15;
constexpr bool IsTolerance(int value) { return value >= kMinTolerance && value <= kMaxTolerance; }

inline constexpr uint8_t kNullScanCode = 0;
inline constexpr uint8_t kScrollLockScanCode = 70;
inline constexpr uint8_t kF12ScanCode = 0x86;

using KeyCatalogueTable = Table<KeyAssignment, kCatalogueRows>;
using SlotPromptTable = Table<SlotPrompt, kKeySlots>;
using ReviewCaptionTable = Table<std::string, 12>;
using LabelPositionTable = Table<ScreenPosition, kKeySlots>;

extern AssignmentSlotTable AssignmentSlots;
extern KeyCatalogueTable KeyCatalogue;
extern SlotPromptTable SlotPrompts;
extern ReviewCaptionTable ReviewCaptions;
extern LabelPositionTable LabelPositions;

// The null key: no keystroke for the slot. " φ " with φ as code page 437 character 237.
KeyAssignment NullKey();
// Scroll Lock as the key capture labels it ("S/L"); the built-in default labels it "S-L".
KeyAssignment ScrollLockKey();

// The built-in starting contents of slots 1..12 (slot 13 starts at 3).
const Table<KeyAssignment, kKeySlots>& DefaultAssignments();
// The built-in rows of KeyCatalogue, for readers of a file before any table is loaded.
const KeyCatalogueTable& BuiltInKeyCatalogue();

// Fills every table from the built-in data; AssignmentSlots ends up equal to the defaults.
void LoadTables();

}  // namespace varncfg
