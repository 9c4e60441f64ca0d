// The VGA picture of the screen model: glyph dots, the ninth column, colours and the cursor
// against small pixel fixtures; scaling, placement and which areas a frame redraws.
#include "console/window/vga_canvas.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/varncfg.hpp"
#include "console/testing/scripted.hpp"
#include "console/window/vga_font.hpp"

namespace console {
namespace {

// A crop of a picture, one palette number (hex digit) a pixel, one text line a pixel row; a
// pixel of no palette colour shows as '?'.
std::string PixelArt(const std::vector<uint32_t>& pixels, int width, PixelRect crop) {
  std::string art;
  for (int y = crop.y; y < crop.y + crop.h; ++y) {
    for (int x = crop.x; x < crop.x + crop.w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
      char c = '?';
      for (int colour = 0; colour < 16; ++colour)
        if (p == (0xFF000000u | VgaColour(colour))) c = "0123456789ABCDEF"[colour];
      art += c;
    }
    art += '\n';
  }
  return art;
}

// tests/fixtures/window/<name>.pixels; VARN_UPDATE_FIXTURES=1 writes it instead.
::testing::AssertionResult MatchesPixelFixture(const std::string& art, const std::string& name) {
  const std::string path = std::string(VARN_FIXTURES) + "/window/" + name + ".pixels";
  if (const char* update = std::getenv("VARN_UPDATE_FIXTURES"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << art;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no fixture " << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  if (expected.str() == art) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " differs; actual:\n" << art;
}

Screen Cells(std::string_view bytes, int foreground, int background, int row = 1, int column = 1) {
  Screen screen;
  screen.SetColours(foreground, background);
  screen.MoveCursor(row, column);
  screen.Write(bytes);
  return screen;
}

// ┌─┬┐ then ═╬▒█ and 'A': the line-drawing bytes 0xC0-0xDF fill the ninth column with the
// eighth, all others leave it background (so ┐ at 0xBF does).
TEST(VgaCanvas, GlyphsAndTheNinthColumn) {
  Screen screen = Cells("\xDA\xC4\xC2\xBF\xCD\xCE\xB1\xDB", 15, 1);
  screen.SetColours(10, 4);
  screen.Write("A");
  const std::vector<uint32_t> picture = RenderPicture(screen);
  EXPECT_TRUE(MatchesPixelFixture(PixelArt(picture, kPictureWidth, {0, 0, 9 * kCellWidth, 16}),
                                  "line_drawing"));
}

// "? 7" with the cursor after it: scan lines 14 and 15 of the cursor's cell in the cell's
// foreground colour, all nine columns, only while the blink has it on.
TEST(VgaCanvas, UnderlineCursor) {
  Screen screen = Cells("? 7", 14, 1, 5, 1);
  screen.ShowCursor(true);
  const PixelRect crop{0, 4 * kCellHeight, 4 * kCellWidth, kCellHeight};
  const std::string on =
      PixelArt(RenderPicture(screen, CursorToDraw(screen, true)), kPictureWidth, crop);
  const std::string off =
      PixelArt(RenderPicture(screen, CursorToDraw(screen, false)), kPictureWidth, crop);
  EXPECT_TRUE(MatchesPixelFixture(on + "\n" + off, "cursor_on_off"));

  EXPECT_EQ(CursorToDraw(screen, true), (CursorState{5, 4}));
  screen.ShowCursor(false);
  EXPECT_EQ(CursorToDraw(screen, true), CursorState{});
  screen.ShowCursor(true);
  screen.MoveCursor(5, 80);
  EXPECT_EQ(CursorToDraw(screen, true), (CursorState{5, 80}));  // the row's last cell
  screen.Write("x");  // column 81: the line end is pending, there is no cell to show it in
  EXPECT_EQ(CursorToDraw(screen, true), CursorState{});
}

// varncfg's tolerance question as the window draws it, the cursor on and then off: the four
// cells that end with the cursor's. The browser's tests hold its canvas to the same fixture.
TEST(VgaCanvas, TheToleranceQuestionsCursor) {
  const console::testing::ScriptedRun run =
      console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script().Type("  nn"));
  ASSERT_TRUE(run.ranOut);
  const Screen& screen = run.outcome.screen;
  ASSERT_TRUE(screen.CursorVisible());
  const PixelRect crop{(screen.CursorColumn() - 4) * kCellWidth,
                       (screen.CursorRow() - 1) * kCellHeight, 4 * kCellWidth, kCellHeight};
  const std::string on =
      PixelArt(RenderPicture(screen, CursorToDraw(screen, true)), kPictureWidth, crop);
  const std::string off =
      PixelArt(RenderPicture(screen, CursorToDraw(screen, false)), kPictureWidth, crop);
  EXPECT_NE(on, off);
  EXPECT_TRUE(MatchesPixelFixture(on + "\n" + off, "tolerance_cursor"));
}

TEST(VgaCanvas, EveryColourExactly) {
  Screen screen;
  for (int c = 0; c < 16; ++c) {
    screen.SetColours(c, c & 7);
    screen.MoveCursor(1, c + 1);
    screen.Write("\xDB");  // full block: all foreground but the ninth column
  }
  const std::vector<uint32_t> picture = RenderPicture(screen);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(picture[static_cast<size_t>(c * kCellWidth + 3)], 0xFF000000u | VgaColour(c)) << c;
    // 0xDB is a line-drawing byte: its ninth column is foreground too.
    EXPECT_EQ(picture[static_cast<size_t>(c * kCellWidth + 8)], 0xFF000000u | VgaColour(c)) << c;
  }
}

TEST(VgaCanvas, PlacementIsTheLargestWholeScaleCentred) {
  struct Case {
    int width, height;
    Placement expected;
  };
  const Case cases[] = {
      {720, 400, {0, 0, 1}},       {1440, 800, {0, 0, 2}},  {1500, 900, {30, 50, 2}},
      {2159, 1200, {359, 200, 2}}, {2160, 1200, {0, 0, 3}}, {1920, 1080, {240, 140, 2}},
      {700, 300, {0, 0, 1}},  // too small: scale 1 from the corner, clipped
  };
  for (const Case& c : cases) {
    const Placement p = CentredPlacement(c.width, c.height);
    EXPECT_EQ(p.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(p.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(p.scale, c.expected.scale) << c.width << "x" << c.height;
  }
}

// At scale 3 with a border, every dot is a 3x3 block of the scale-1 picture and the border
// is never touched.
TEST(VgaCanvas, WholeScalesRepeatEachDot) {
  Screen screen = Cells("\xC9\xCD\xBB Joystick A \x01\x02", 14, 1, 12, 30);
  const std::vector<uint32_t> one = RenderPicture(screen);
  constexpr int kScale = 3, kBorder = 5;
  const int width = kPictureWidth * kScale + 2 * kBorder;
  const int height = kPictureHeight * kScale + 2 * kBorder;
  std::vector<uint32_t> big(static_cast<size_t>(width * height), 0x12345678u);
  VgaCanvas canvas;
  canvas.Update(screen, {}, {big.data(), width, width, height}, {kBorder, kBorder, kScale});
  int wrong = 0, borderTouched = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = big[static_cast<size_t>(y * width + x)];
      const int px = x - kBorder, py = y - kBorder;
      if (px < 0 || py < 0 || px >= kPictureWidth * kScale || py >= kPictureHeight * kScale) {
        borderTouched += p != 0x12345678u;
        continue;
      }
      wrong += p != one[static_cast<size_t>((py / kScale) * kPictureWidth + px / kScale)];
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(borderTouched, 0);
}

// A frame redraws what changed and reports one area a row: nothing for an unchanged screen,
// one cell for a blink or a one-cell write, the span between the first and last change.
TEST(VgaCanvas, FramesRedrawOnlyWhatChanged) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  const PixelTarget target{pixels.data(), kPictureWidth, kPictureWidth, kPictureHeight};
  VgaCanvas canvas;
  Screen screen = Cells("abc", 15, 1);
  screen.ShowCursor(true);

  const std::vector<PixelRect> first = canvas.Update(screen, {}, target, {});
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0], (PixelRect{0, 0, kPictureWidth, kCellHeight}));

  EXPECT_TRUE(canvas.Update(screen, {}, target, {}).empty());
  const CursorState blink = CursorToDraw(screen, true);  // row 1, column 4
  EXPECT_EQ(canvas.Update(screen, blink, target, {}),
            (std::vector<PixelRect>{{3 * kCellWidth, 0, kCellWidth, kCellHeight}}));
  EXPECT_EQ(canvas.Update(screen, {}, target, {}),
            (std::vector<PixelRect>{{3 * kCellWidth, 0, kCellWidth, kCellHeight}}));

  screen.MoveCursor(3, 10);
  screen.Write("x");
  screen.MoveCursor(3, 20);
  screen.Write("y");
  screen.MoveCursor(7, 80);
  screen.Write("z");
  EXPECT_EQ(canvas.Update(screen, {}, target, {}),
            (std::vector<PixelRect>{{9 * kCellWidth, 2 * kCellHeight, 11 * kCellWidth, kCellHeight},
                                    {79 * kCellWidth, 6 * kCellHeight, kCellWidth, kCellHeight}}));

  canvas.Invalidate();
  EXPECT_EQ(canvas.Update(screen, {}, target, {}).size(), 25u);
}

// A target smaller than the picture gets what fits, and the areas stay inside it.
TEST(VgaCanvas, ClipsToASmallTarget) {
  constexpr int kWidth = 100, kHeight = 40;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0);
  VgaCanvas canvas;
  const Screen screen = Cells(std::string(80, '\xDB'), 15, 1);
  const std::vector<PixelRect> areas =
      canvas.Update(screen, {}, {pixels.data(), kWidth, kWidth, kHeight}, {});
  ASSERT_EQ(areas.size(), 3u);  // rows 1, 2 and the top half of 3
  EXPECT_EQ(areas[0], (PixelRect{0, 0, kWidth, kCellHeight}));
  EXPECT_EQ(areas[2], (PixelRect{0, 32, kWidth, 8}));
  EXPECT_EQ(pixels[kWidth - 1], 0xFF000000u | VgaColour(15));
}

// The font is complete: every byte but the blanks has dots, and no two bytes look alike.
TEST(VgaFont, TwoHundredAndFiftySixDistinctGlyphs) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto& glyph = kVgaFont[static_cast<size_t>(byte)];
    const bool blank = std::all_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b == 0; });
    EXPECT_EQ(blank, byte == 0x00 || byte == 0x20 || byte == 0xFF) << "byte " << byte;
    for (int other = byte + 1; other < 256 && !blank; ++other)
      EXPECT_NE(glyph, kVgaFont[static_cast<size_t>(other)]) << byte << " and " << other;
  }
}

}  // namespace
}  // namespace console
