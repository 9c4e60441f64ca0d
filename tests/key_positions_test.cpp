// The browser's names of key positions: every PC key has one, each names one position, and
// the names that differ most from the keys' own resolve as a browser reports them.
#include "console/window/key_positions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace console {
namespace {

TEST(KeyPositions, EveryBrowserCodeNamesItsOwnRow) {
  std::set<std::string> codes;
  for (int i = 0; i < ScancodeRowCount(); ++i) {
    const ScancodeRow& row = ScancodeRowAt(i);
    if (std::string(row.code).empty()) {
      // Only the ISO # key, which the browser reports as Backslash, the PC key it sends.
      EXPECT_EQ(row.key, PcKey::Backslash) << row.name;
      continue;
    }
    EXPECT_TRUE(codes.insert(row.code).second) << row.code << " twice";
    const auto position = PositionOfCode(row.code);
    ASSERT_TRUE(position) << row.code;
    EXPECT_EQ(*position, row.position) << row.code;
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(ScancodeRowCount() - 1));
}

TEST(KeyPositions, BrowserCodesOntoPcKeys) {
  struct Case {
    const char* code;
    PcKey key;
    uint8_t modifier;
  };
  const Case cases[] = {
      {"KeyQ", PcKey::Q, 0},
      {"Digit0", PcKey::Digit0, 0},
      {"Backquote", PcKey::Backquote, 0},
      {"Quote", PcKey::Apostrophe, 0},
      {"Equal", PcKey::Equals, 0},
      {"IntlBackslash", PcKey::Key102, 0},
      {"NumpadDecimal", PcKey::KeypadPoint, 0},
      {"NumpadEnter", PcKey::KeypadEnter, 0},
      {"ScrollLock", PcKey::ScrollLock, 0},
      {"Pause", PcKey::Pause, 0},
      {"AltRight", PcKey::None, kAlt},
      {"ShiftRight", PcKey::None, kShift},
      {"ContextMenu", PcKey::None, 0},
  };
  for (const Case& c : cases) {
    const auto position = PositionOfCode(c.code);
    ASSERT_TRUE(position) << c.code;
    const auto row = LookUpPosition(*position);
    ASSERT_TRUE(row) << c.code;
    EXPECT_EQ(row->key, c.key) << c.code;
    EXPECT_EQ(row->modifier, c.modifier) << c.code;
  }
  for (const char* unknown : {"", "F13", "Fn", "MediaPlayPause", "keya"})
    EXPECT_FALSE(PositionOfCode(unknown)) << unknown;
  EXPECT_FALSE(LookUpPosition(0));
  EXPECT_FALSE(LookUpPosition(0xFFFF));
}

}  // namespace
}  // namespace console
