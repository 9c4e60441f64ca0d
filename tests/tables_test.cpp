/*
 * Checks the key configuration tables as they stand after LoadTables: the default assignments, the
 * catalogue of keys and the fixed-width texts. The tables are shared by the tests, and the first
 * test changes them on purpose, so each test calls LoadTables before it checks anything.
 */
#include "config/tables.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varncfg {
namespace {

TEST(Tables, LoadTablesStartsFromTheDefaults) {
  // Slot 1 and the tolerance are spoiled first, so the checks below show that LoadTables
  // overwrites old values and does not merely find untouched ones.
  AssignmentSlots[1] = {30, " A "};
  AssignmentSlots.Tolerance = 9;
  LoadTables();
  EXPECT_EQ(AssignmentSlots.Tolerance, 3);
  for (int slot = 1; slot <= kKeySlots; ++slot)
    EXPECT_EQ(AssignmentSlots[slot], DefaultAssignments()[slot]);
  EXPECT_EQ(AssignmentSlots[2], NullKey());
  EXPECT_EQ(AssignmentSlots[4], NullKey());
  EXPECT_EQ(AssignmentSlots[12], (KeyAssignment{70, "S-L"}));
  EXPECT_EQ(NullKey().Label, "\x20\xED\x20");
  EXPECT_EQ(ScrollLockKey(), (KeyAssignment{70, "S/L"}));
}

TEST(Tables, CatalogueScanCodesAreDistinctAndNeverTheSpecialKeys) {
  LoadTables();
  std::set<int> seen;
  for (int row = 1; row <= kCatalogueRows; ++row) {
    SCOPED_TRACE(row);
    const KeyAssignment& key = KeyCatalogue[row];
    EXPECT_EQ(key.Label.size(), 3u);
    EXPECT_NE(key.ScanCode, kNullScanCode);
    EXPECT_NE(key.ScanCode, kScrollLockScanCode);
    // The highest code allowed gives 83 + 128 = 211.
    EXPECT_LE(key.ScanCode, 83);  // + 128 stays within a byte
    // The insertion reports false for a code already in the set, so a duplicate fails at its
    // second row, which the trace names.
    EXPECT_TRUE(seen.insert(key.ScanCode).second);
  }
  EXPECT_EQ(KeyCatalogue[1], (KeyAssignment{59, "f1 "}));
  EXPECT_EQ(KeyCatalogue[17], (KeyAssignment{43, " \\ "}));
  EXPECT_EQ(KeyCatalogue[24], (KeyAssignment{71, "Hme"}));
  EXPECT_EQ(KeyCatalogue[36], (KeyAssignment{30, " A "}));
  EXPECT_EQ(KeyCatalogue[61], (KeyAssignment{44, " Z "}));
}

TEST(Tables, EveryPromptAndCaptionLineIsThirtyEightWide) {
  LoadTables();
  for (int slot = 1; slot <= kKeySlots; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(SlotPrompts[slot].first.size(), 38u);
    EXPECT_EQ(SlotPrompts[slot].second.size(), 38u);
  }
  // An unused second line is still 38 blanks, not an empty string.
  EXPECT_EQ(SlotPrompts[11].second, std::string(38, ' '));
  EXPECT_EQ(SlotPrompts[12].second, std::string(38, ' '));
  for (int line = 1; line <= 12; ++line) EXPECT_EQ(ReviewCaptions[line].size(), 38u) << line;
  EXPECT_EQ(ReviewCaptions[4], "        RECONFIGURE HAT (Y/N)         ");
  EXPECT_EQ(ReviewCaptions[8], "     MAKE OTHER SELECTIONS (Y/N)      ");
  EXPECT_EQ(ReviewCaptions[12], "      RECONFIGURE BUTTONS  (Y/N)      ");
}

}  // namespace
}  // namespace varncfg
