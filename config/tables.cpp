/*
 * Holds the program's built-in data as compile-time arrays and copies it into the global tables
 * that the stages work on. The arrays count from 0 and the tables from 1, and the default labels
 * go from UTF-8 to code page 437 on the way. DefaultAssignments and BuiltInKeyCatalogue build
 * their own tables on first use, so they work before LoadTables has run. LoadTables overwrites
 * AssignmentSlots, so a caller with its own starting keys has to assign them afterwards.
 */
#include "config/tables.hpp"

#include <ostream>

#include "console/cp437.hpp"

namespace varncfg {

AssignmentSlotTable AssignmentSlots;
KeyCatalogueTable KeyCatalogue;
SlotPromptTable SlotPrompts;
ReviewCaptionTable ReviewCaptions;
LabelPositionTable LabelPositions;

namespace {

struct CatalogueRow {
  const char* label;
  uint8_t scanCode;
};

// The keys that may be assigned, in catalogue order. Scan codes are distinct; none is the
// null key (0) or Scroll Lock (70), which the capture assigns itself.
// clang-format off
constexpr CatalogueRow kCatalogue[] = {
    {"f1 ", 59}, {"f2 ", 60}, {"f3 ", 61}, {"f4 ", 62}, {"f5 ", 63}, {"f6 ", 64},
    {"f7 ", 65}, {"f8 ", 66}, {"f9 ", 67}, {"f10", 68}, {"Tab", 15}, {" = ", 13},
    {" - ", 12}, {" / ", 53}, {" . ", 52}, {" , ", 51}, {" \\ ", 43}, {" ' ", 40},
    {" ; ", 39}, {" [ ", 26}, {" ] ", 27}, {"Ins", 82}, {"Del", 83}, {"Hme", 71},
    {"End", 79}, {" 1 ", 2},  {" 2 ", 3},  {" 3 ", 4},  {" 4 ", 5},  {" 5 ", 6},
    {" 6 ", 7},  {" 7 ", 8},  {" 8 ", 9},  {" 9 ", 10}, {" 0 ", 11}, {" A ", 30},
    {" B ", 48}, {" C ", 46}, {" D ", 32}, {" E ", 18}, {" F ", 33}, {" G ", 34},
    {" H ", 35}, {" I ", 23}, {" J ", 36}, {" K ", 37}, {" L ", 38}, {" M ", 50},
    {" N ", 49}, {" O ", 24}, {" P ", 25}, {" Q ", 16}, {" R ", 19}, {" S ", 31},
    {" T ", 20}, {" U ", 22}, {" V ", 47}, {" W ", 17}, {" X ", 45}, {" Y ", 21},
    {" Z ", 44},
};
// clang-format on
static_assert(std::size(kCatalogue) == kCatalogueRows);

// BuildDefaults converts these labels because φ takes two bytes in UTF-8 but one in code page 437;
// copied as written, " φ " would be 4 bytes instead of the 3 a label holds.
struct DefaultRow {
  uint8_t scanCode;
  const char* label;  // UTF-8
};

// The size is fixed, so a missing row would still compile, as scan code 0 with a null label
// pointer. Index n - 1 belongs to slot n: index 10 gives slot 11 the key " N " with scan code 49.
constexpr DefaultRow kDefaults[kKeySlots] = {
    {4, " 3 "}, {0, " φ "}, {9, " 8 "}, {0, " φ "}, {6, " 5 "},  {4, " 3 "},
    {7, " 6 "}, {4, " 3 "}, {5, " 4 "}, {4, " 3 "}, {49, " N "}, {70, "S-L"},
};
constexpr uint8_t kDefaultTolerance = 3;

constexpr const char* kSlotPrompts[kKeySlots][2] = {
    {" Press the desired key for the 1st UP ", "     position of the coolie hat.      "},
    {" Press the desired key for the 1st UP ", "   position's return to the CENTER.   "},
    {" Press the desired key for the 2nd UP ", "     position of the coolie hat.      "},
    {" Press the desired key for the 2nd UP ", "   position's return to the CENTER.   "},
    {"  Press the desired key for the DOWN  ", "     position of the coolie hat.      "},
    {"  Press the desired key for the DOWN  ", "   position's return to the CENTER.   "},
    {" Press the desired key for the RIGHT  ", "     position of the coolie hat.      "},
    {" Press the desired key for the RIGHT  ", "   position's return to the CENTER.   "},
    {"  Press the desired key for the LEFT  ", "     position of the coolie hat.      "},
    {"  Press the desired key for the LEFT  ", "   position's return to the CENTER.   "},
    {" Press the desired key for BUTTON #3. ", "                                      "},
    {" Press the desired key for BUTTON #4. ", "                                      "},
};

// Three questions of four lines; a caption block of 0, 4 or 8 picks one.
// clang-format off
constexpr const char* kReviewCaptions[12] = {
    " Shown at left  are the default keys  ",
    " for the coolie hat.  You can accept  ",
    " these  values or  reconfigure them.  ",
    "        RECONFIGURE HAT (Y/N)         ",
    " The selections which you've made are ",
    " shown. If you've made a mistake, you ",
    " can cycle through this section again.",
    "     MAKE OTHER SELECTIONS (Y/N)      ",
    "Shown  at left  are the  default keys ",
    "for Buttons #3 and #4. You can accept ",
    "these values or reconfigure them.     ",
    "      RECONFIGURE BUTTONS  (Y/N)      ",
};
// clang-format on

// Where each hat slot's label starts on the diagram. The last two are kept with the table
// but nothing reads them: the button caps place their own labels.
constexpr ScreenPosition kLabelPositions[kKeySlots] = {
    {16, 11}, {18, 11}, {16, 17}, {18, 17}, {24, 14}, {21, 14},
    {20, 23}, {20, 17}, {20, 5},  {20, 11}, {20, 1},  {20, 10},
};

Table<KeyAssignment, kKeySlots> BuildDefaults() {
  Table<KeyAssignment, kKeySlots> table;
  for (int slot = 1; slot <= kKeySlots; ++slot) {
    const DefaultRow& row = kDefaults[slot - 1];
    table[slot] = {row.scanCode, console::Cp437(row.label)};
  }
  return table;
}

KeyCatalogueTable BuildCatalogue() {
  KeyCatalogueTable table;
  // Catalogue labels are plain ASCII, which code page 437 shares, so they are copied unconverted;
  // a label outside ASCII would need console::Cp437 as in BuildDefaults. Row 12 takes index 11, "
  // = " with scan code 13.
  for (int row = 1; row <= kCatalogueRows; ++row)
    table[row] = {kCatalogue[row - 1].scanCode, kCatalogue[row - 1].label};
  return table;
}

}  // namespace

// The scan code is widened to int because a uint8_t would be printed as a character, not as
// digits.
std::ostream& operator<<(std::ostream& os, const KeyAssignment& key) {
  return os << int{key.ScanCode} << " \"" << console::Cp437ToUtf8(key.Label) << '"';
}

KeyAssignment NullKey() { return {kNullScanCode, console::Cp437(" φ ")}; }

KeyAssignment ScrollLockKey() { return {kScrollLockScanCode, "S/L"}; }

const Table<KeyAssignment, kKeySlots>& DefaultAssignments() {
  // Built once, on the first call, and handed out by reference. LoadTables copies it, so later
  // edits to AssignmentSlots leave the defaults as they were.
  static const Table<KeyAssignment, kKeySlots> defaults = BuildDefaults();
  return defaults;
}

const KeyCatalogueTable& BuiltInKeyCatalogue() {
  static const KeyCatalogueTable catalogue = BuildCatalogue();
  return catalogue;
}

void LoadTables() {
  for (int slot = 1; slot <= kKeySlots; ++slot)
    SlotPrompts[slot] = {kSlotPrompts[slot - 1][0], kSlotPrompts[slot - 1][1]};
  for (int line = 1; line <= 12; ++line) ReviewCaptions[line] = kReviewCaptions[line - 1];
  for (int entry = 1; entry <= kKeySlots; ++entry)
    LabelPositions[entry] = kLabelPositions[entry - 1];
  AssignmentSlots.keys = DefaultAssignments();
  AssignmentSlots.Tolerance = kDefaultTolerance;
  KeyCatalogue = BuiltInKeyCatalogue();
}

}  // namespace varncfg
