// Whole varncfg runs that start from an existing file (--edit): the reviews show its keys,
// answering no everywhere gives its bytes back, and one changed key changes one byte.
#include <gtest/gtest.h>

#include <string>

#include "config/config_record.hpp"
#include "config/varncfg.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using console::PcKey;
using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
using console::testing::ScriptedRun;
using varn::testing::CellText;

const std::string kDefaultFile("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15);
// Every slot another key: Scroll Lock in slot 1, function keys, Tab, punctuation, the null
// key for both buttons; tolerance 15.
const std::string kOwnFile("\xC6\xBB\xC4\x8F\x9E\xB5\xD2\xD3\xC7\xCF\x80\x80\x0F\x0D\x0A", 15);

ScriptedRun Edit(const std::string& file, const Script& script) {
  const DecodedRecord decoded = DecodeConfigRecord(file);
  EXPECT_FALSE(decoded.error) << decoded.error.Describe();
  return RunScripted([&] { RunVarncfgFrom(decoded.slots); }, script);
}

// The keystroke that assigns a scan code: F12 for the null key, Scroll Lock itself, else a
// buffer entry with that scan code.
Script& Press(Script& script, uint8_t scanCode) {
  if (scanCode == kNullScanCode) return script.Pair(0, kF12ScanCode);
  if (scanCode == kScrollLockScanCode) return script.Key(PcKey::ScrollLock);
  return script.Pair(0, scanCode);
}

std::string ToleranceLine(const std::string& file) {
  return std::to_string(static_cast<uint8_t>(file[12])) + "\r";
}

TEST(EditRun, AnsweringNoEverywhereWritesTheFileBack) {
  std::string tolerance10 = kOwnFile;
  tolerance10[12] = '\x0A';
  const std::pair<const char*, std::string> files[] = {
      {"defaults", kDefaultFile}, {"own keys", kOwnFile}, {"tolerance 10", tolerance10}};
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const auto run = Edit(file, Script().Type("  nn").Type(ToleranceLine(file)).Type(" "));
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    EXPECT_EQ(run.outcome.status, 0);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files.at("VARN_FAL.CFG"), file);
  }
}

TEST(EditRun, OneKeyChangedChangesOneByte) {
  struct Case {
    const char* name;
    bool hat;
    int slot;  // the one typed differently
  } cases[] = {{"hat slot 1", true, 1},
               {"hat slot 7", true, 7},
               {"hat slot 10", true, 10},
               {"button #3", false, 11},
               {"button #4", false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.Type("  ");
    const int first = c.hat ? 1 : 11;
    const int last = c.hat ? kHatSlots : kKeySlots;
    if (!c.hat) script.Type("n");
    script.Type("y");
    for (int slot = first; slot <= last; ++slot)
      Press(script, slot == c.slot ? 16 : static_cast<uint8_t>(kOwnFile[slot - 1] - 0x80));  // Q
    script.Type("n");
    if (c.hat) script.Type("n");
    script.Type(ToleranceLine(kOwnFile)).Type(" ");
    const auto run = Edit(kOwnFile, script);
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
    std::string expected = kOwnFile;
    expected[static_cast<size_t>(c.slot - 1)] = static_cast<char>(0x80 + 16);
    EXPECT_EQ(run.files.at("VARN_FAL.CFG"), expected);
  }
}

TEST(EditRun, TheReviewsShowTheFilesKeys) {
  const DecodedRecord own = DecodeConfigRecord(kOwnFile);
  // Stopped at the hat question: every label field holds the file's key.
  auto run = Edit(kOwnFile, Script().Type("  "));
  ASSERT_TRUE(run.ranOut);
  LoadTables();
  for (int slot = 1; slot <= kHatSlots; ++slot) {
    const ScreenPosition at = LabelPositions[slot];
    EXPECT_EQ(CellText(run.outcome.screen, at.row, at.column, at.column + 2), own.slots[slot].Label)
        << "slot " << slot << "\n"
        << ScreenText(run.outcome.screen);
    EXPECT_TRUE(
        varn::testing::ColoursAre(run.outcome.screen, at.row, at.column, at.column + 2, 14, 1));
  }
  EXPECT_EQ(CellText(run.outcome.screen, 16, 11, 13), "S/L");
  // Stopped at the button question: both caps hold the null key.
  run = Edit(kOwnFile, Script().Type("  n"));
  ASSERT_TRUE(run.ranOut);
  EXPECT_EQ(CellText(run.outcome.screen, 17, 12, 14), own.slots[11].Label)
      << ScreenText(run.outcome.screen);
  EXPECT_EQ(CellText(run.outcome.screen, 22, 12, 14), own.slots[12].Label);
}

TEST(EditRun, EditingTheDefaultsShowsWhatAPlainRunShows) {
  for (const char* keys : {"  ", "  n", "  nn", "  nn3\r"}) {
    SCOPED_TRACE(keys);
    const auto edited = Edit(kDefaultFile, Script().Type(keys));
    const auto plain = RunScripted(RunVarncfg, Script().Type(keys));
    ASSERT_TRUE(edited.ranOut && plain.ranOut);
    for (int row = 1; row <= console::kRows; ++row)
      for (int column = 1; column <= console::kColumns; ++column)
        ASSERT_EQ(edited.outcome.screen.At(row, column), plain.outcome.screen.At(row, column))
            << row << "," << column << "\n"
            << ScreenText(edited.outcome.screen);
    EXPECT_EQ(edited.outcome.steps, plain.outcome.steps);
  }
}

}  // namespace
}  // namespace varncfg
