#include "console/screen.hpp"
#include "tests/support/screen_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

using varn::testing::CellText;

TEST(Screen, WriteThatDoesNotFitStartsANewLineUnlessInColumnOne) {
  Screen s;
  s.MoveCursor(3, 75);
  s.Write("123456");  // 6 cells, only 6 left from column 75: fits
  EXPECT_EQ(CellText(s, 3, 75, 80), "123456");
  EXPECT_EQ(s.CursorColumn(), 81);
  s.Write("x");  // nothing left on the row
  EXPECT_EQ(s.At(4, 1).ch, 'x');
  s.MoveCursor(5, 76);
  s.Write("abcdef");  // does not fit: moves to the next row first
  EXPECT_EQ(CellText(s, 5, 76, 80), "     ");
  EXPECT_EQ(CellText(s, 6, 1, 6), "abcdef");
  s.MoveCursor(7, 1);
  s.Write(std::string(85, 'z'));  // from column 1 it just runs on
  EXPECT_EQ(CellText(s, 7), std::string(80, 'z'));
  EXPECT_EQ(CellText(s, 8, 1, 5), "zzzzz");
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_EQ(s.CursorColumn(), 6);
}

// Texts of every length, at the row's start and further in, in two colours, over cells
// already showing them or not: each cell is the text's byte in the colours, the rest of the
// row is untouched, and only a write that changes what shows counts as a change.
TEST(Screen, WritesOfEveryLengthPutEachCellAndARedrawIsNoChange) {
  for (int length = 1; length <= kColumns; ++length) {
    for (const int column : {1, 2, 9}) {
      if (column - 1 + length > kColumns) continue;
      SCOPED_TRACE("length " + std::to_string(length) + ", column " + std::to_string(column));
      std::string text;
      for (int i = 0; i < length; ++i) text += static_cast<char>((i * 37 + length) & 0xFF);
      Screen s;
      s.SetColours(14, 1);
      s.MoveCursor(5, column);
      s.Write(text);
      for (int c = 1; c <= kColumns; ++c) {
        const bool inside = c >= column && c < column + length;
        const Cell want =
            inside ? Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - column)]), 0x1E}
                   : Cell{};
        ASSERT_EQ(s.At(5, c), want) << "column " << c;
      }
      s.MoveCursor(5, column);
      const uint64_t written = s.Version();
      s.Write(text);
      EXPECT_EQ(s.Version(), written) << "the same cells again";
      // One cell different from what shows, each in turn (blocks overlap near the end, and a
      // text is compared whole before any of it is stored).
      for (int i = 0; i < length; ++i) {
        auto& ch = text[static_cast<size_t>(i)];
        ch = static_cast<char>(ch ^ 0x40);
        s.MoveCursor(5, column);
        const uint64_t before = s.Version();
        s.Write(text);
        ASSERT_GT(s.Version(), before) << "cell " << i;
        ASSERT_EQ(s.At(5, column + i).ch, static_cast<uint8_t>(ch)) << "cell " << i;
      }
      ASSERT_EQ(CellText(s, 5, column, column + length - 1), text);
      // The same bytes in other colours are a change too, and a shown cursor that moves is.
      s.MoveCursor(5, column);
      s.SetColours(14, 4);
      s.Write(text);
      EXPECT_EQ(s.At(5, column).attr, 0x4E);
      const uint64_t recoloured = s.Version();
      s.ShowCursor(true);
      s.MoveCursor(5, column);
      const uint64_t shown = s.Version();
      s.Write(text);
      EXPECT_GT(s.Version(), shown);
      EXPECT_GT(shown, recoloured);
    }
  }
}

TEST(Screen, LineEndOnRows24And25ScrollsTheTextWindowOnly) {
  struct Case {
    int row;
    int expectRow;
    bool scrolls;
  } cases[] = {{1, 2, false}, {23, 24, false}, {24, 24, true}, {25, 24, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Screen s;
    s.SetColours(15, 1);
    s.Clear();
    for (int r = 1; r <= kRows; ++r) {
      s.MoveCursor(r, 1);
      s.Write(std::string(1, static_cast<char>('A' + r - 1)));
    }
    s.SetColours(14, 4);
    s.MoveCursor(c.row, 10);
    s.LineEnd();
    EXPECT_EQ(s.CursorRow(), c.expectRow);
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.At(1, 1).ch, c.scrolls ? 'B' : 'A');
    EXPECT_EQ(s.At(25, 1).ch, 'Y');  // row 25 never moves
    if (c.scrolls) {
      EXPECT_EQ(s.At(23, 1).ch, 'X');
      EXPECT_EQ(CellText(s, 24), std::string(80, ' '));
      EXPECT_EQ(s.At(24, 40).attr, MakeAttribute(14, 4));  // new row in the current colours
    }
  }
}

TEST(Screen, ColoursAndClear) {
  Screen s;
  s.SetColours(0, 14);  // background 14 shows as 6 (brown)
  EXPECT_EQ(s.Attribute(), 0x60);
  s.SetColours(15, 1);
  s.MoveCursor(10, 10);
  s.Clear();
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(s.At(r, 80), (Cell{' ', 0x1F}));
}

// Red, green and blue bits at AA, intensity adds 55 to every component; brown is the one
// exception, its green at 55.
TEST(Screen, VgaPaletteLevels) {
  for (int c = 0; c < 16; ++c) {
    const uint32_t bright = (c & 8) != 0 ? 0x55 : 0;
    uint32_t red = ((c & 4) != 0 ? 0xAA : 0) + bright;
    uint32_t green = ((c & 2) != 0 ? 0xAA : 0) + bright;
    const uint32_t blue = ((c & 1) != 0 ? 0xAA : 0) + bright;
    if (c == 6) green = 0x55;
    EXPECT_EQ(VgaColour(c), red << 16 | green << 8 | blue) << "colour " << c;
  }
  EXPECT_EQ(VgaColour(6), 0xAA5500u);
  EXPECT_EQ(VgaColour(16 + 9), VgaColour(9));
}

}  // namespace
}  // namespace console
