// The stored screen texts: every line exactly as wide as the place it is written to, since
// nothing pads or wraps them at run time and a longer line would spill over the frame.
#include <gtest/gtest.h>

#include <cctype>

#include "config/screen_texts.hpp"
#include "console/cp437.hpp"

namespace varncfg {
namespace {

using console::Cp437;
using console::Text;

TEST(ScreenTexts, EveryTextHasItsLineCountAndWidths) {
  const ScreenTexts& t = Texts();
  struct Case {
    const char* name;
    // A reference into the shared texts, so the table copies no lines.
    const TextLines& lines;
    size_t count;
    size_t width;      // of every line but the last
    size_t lastWidth;  // of the last line
  } cases[] = {
      {"banner", t.banner, 4, 56, 56},
      {"banner rows", t.bannerRows, 6, 60, 60},
      {"description", t.description, 14, 70, 70},
      {"description box rows", t.descriptionRows, 16, 76, 76},
      {"hat page 1", t.hatPage1, 12, 54, 54},
      {"hat page 2", t.hatPage2, 10, 54, 48},
      {"buttons", t.buttons, 11, 54, 49},
      {"tolerance", t.tolerance, 11, 54, 54},
      {"closing", t.closing, 11, 54, 54},
      {"left contact", t.leftContact, 4, 22, 22},
      {"right contact", t.rightContact, 5, 22, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops here on a wrong count, because the loop below uses the count to tell which line is the
    // last.
    ASSERT_EQ(c.lines.size(), c.count);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const Text& line = c.lines[i];
      EXPECT_EQ(line.size(), i + 1 == c.count ? c.lastWidth : c.width)
          << "line " << i + 1 << ": |" << console::Cp437ToUtf8(line) << "|";
      // The unsigned type matters: as a signed char, a CP437 byte such as 0xED would be negative
      // and fail the comparison.
      for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << "line " << i + 1;
    }
  }
}

TEST(ScreenTexts, FixedRowsAreComposedAsDrawn) {
  const ScreenTexts& t = Texts();
  // Builds the expected row from readable box characters. Cp437 turns each of them into one byte,
  // so a row's size is also its width on the screen.
  auto row = [](const char* left, int n, const char* fill, const char* right) {
    Text out = Cp437(left);
    for (int i = 0; i < n; ++i) out += Cp437(fill);
    return out + Cp437(right);
  };
  // With both borders the large frame is 60 cells wide and the small one 42.
  EXPECT_EQ(t.largeFrameTop, row("╔", 58, "═", "╗"));
  EXPECT_EQ(t.largeFrameSide, row("║", 58, " ", "║"));
  EXPECT_EQ(t.largeFrameBottom, row("╚", 58, "═", "╝"));
  EXPECT_EQ(t.smallFrameTop, row("╔", 40, "═", "╗"));
  EXPECT_EQ(t.smallFrameSide, row("║", 40, " ", "║"));
  EXPECT_EQ(t.smallFrameBottom, row("╚", 40, "═", "╝"));
  // Exactly the stretch it is written to, columns 23 to 56 of row 25; the warning below likewise
  // fills columns 13 to 66.
  EXPECT_EQ(t.pausePrompt.size(), 34u);
  EXPECT_EQ(t.toleranceWarning.size(), 54u);

  EXPECT_EQ(t.bannerRows.front(), row(" ╔", 56, "═", "╗ "));
  EXPECT_EQ(t.bannerRows.back(), row(" ╚", 56, "═", "╝ "));
  // Row 0 is the top border, so text line i is in row i + 1. A blank outside each border brings 56
  // cells of text to 60.
  for (size_t i = 0; i < t.banner.size(); ++i)
    EXPECT_EQ(t.bannerRows[i + 1], Cp437(" ║") + t.banner[i] + Cp437("║ "));
  // Here two blanks stand inside each border: 1 + 2 + 70 + 2 + 1 makes 76, the same as 74 plus two
  // corners.
  EXPECT_EQ(t.descriptionRows.front(), row("┌", 74, "─", "┐"));
  EXPECT_EQ(t.descriptionRows.back(), row("└", 74, "─", "┘"));
  for (size_t i = 0; i < t.description.size(); ++i)
    EXPECT_EQ(t.descriptionRows[i + 1], Cp437("│  ") + t.description[i] + Cp437("  │"));
}

// Centred: the blanks on the two sides differ by at most one.
TEST(ScreenTexts, BannerAndContactLinesAreCentred) {
  const ScreenTexts& t = Texts();
  for (const TextLines* lines : {&t.banner, &t.leftContact, &t.rightContact})
    for (const Text& line : *lines) {
      const size_t left = line.find_first_not_of(' ');
      // Counts the trailing blanks: in a line of 22 whose last letter is at index 18, 22 - 1 - 18
      // leaves 3.
      const size_t right = line.size() - 1 - line.find_last_not_of(' ');
      // A line of blanks only has no first letter, and the counts would mean nothing.
      ASSERT_NE(left, Text::npos);
      // The sizes are unsigned, so the smaller is taken from the larger; 2 - 3 would wrap to a
      // huge number.
      EXPECT_LE(left > right ? left - right : right - left, 1u) << "|" << line << "|";
    }
}

TEST(ScreenTexts, HatIntroductionRunsASentenceAcrossThePageBreak) {
  const ScreenTexts& t = Texts();
  const Text& last = t.hatPage1.back();
  // No closing punctuation here and a small letter at the start of page 2 together show that the
  // sentence runs on.
  EXPECT_EQ(last.find_first_of(".!?:"), Text::npos) << last;
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(t.hatPage2.front()[0])));
  // The null key's mark appears as the PC shows it.
  bool mentionsMark = false;
  for (const Text& line : t.hatPage2) mentionsMark |= line.find('\xED') != Text::npos;
  EXPECT_TRUE(mentionsMark);
}

TEST(ScreenTexts, ClosingFarewellIsFilledWithBlanks) {
  const Text& farewell = Texts().closing.back();
  // The text starts at the left edge and the blanks at its end bring it to full width, unlike the
  // centred lines above.
  EXPECT_EQ(farewell.back(), ' ');
  EXPECT_NE(farewell.front(), ' ');
}

}  // namespace
}  // namespace varncfg
