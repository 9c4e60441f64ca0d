// Expected 80x25 screens kept as readable text files in tests/fixtures/<name>.screen, and a
// cell-by-cell comparison that names every differing cell.
//
// File form (lines starting with '#' are comments):
//
//   # what the screen is
//   cursor 24 79          row and column of the cursor
//   colours 15 on 1       colours in force (optional: a terminal cannot tell)
//   glyphs
//   |<80 glyphs, UTF-8>|  25 rows
//   colours
//   |<80 codes>|          25 rows, one legend code per cell
//   legend
//   . 15 on 1  bright white on blue
//   y 14 on 1  yellow on blue
//
// Backgrounds are stored as the screen keeps them (0..7), so "0 on 14" reads "0 on 6".
// With VARN_UPDATE_FIXTURES=1 in the environment, MatchesFixture writes the fixture from the
// actual screen instead of comparing (keeping its comment lines); review the result by hand.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/screen.hpp"

namespace varn::testing {

struct ScreenImage {
  std::array<console::Cell, console::kRows * console::kColumns> cells{};
  int cursorRow = 1;
  int cursorColumn = 1;
  std::optional<uint8_t> attribute;  // colours in force, when known

  static ScreenImage Of(const console::Screen& screen);
  console::Cell& At(int row, int column);
  const console::Cell& At(int row, int column) const;
};

// The fixture text of an image; `comments` go first, each as a '#' line.
std::string FormatFixture(const ScreenImage& image, const std::vector<std::string>& comments);
// The image a fixture text describes, or nothing with `error` set to the reason and line.
std::optional<ScreenImage> ParseFixture(std::string_view text, std::string* error,
                                        std::vector<std::string>* comments = nullptr);
// One line per difference: "row 3 col 12: expected 'A' (0x41) 15 on 1, actual ..."; the
// cursor and the colours in force too (colours only when both images know them).
std::vector<std::string> DiffImages(const ScreenImage& expected, const ScreenImage& actual);

// Compares with tests/fixtures/<name>.screen; a failure lists the differing cells and shows
// the actual screen.
::testing::AssertionResult MatchesFixture(const ScreenImage& actual, const std::string& name);
::testing::AssertionResult MatchesFixture(const console::Screen& actual, const std::string& name);

// For explicit checks of key cells: the code page 437 bytes of row `row`, columns from..to,
// and whether all those cells have the colours fg on bg.
std::string CellText(const console::Screen& screen, int row, int from = 1,
                     int to = console::kColumns);
::testing::AssertionResult ColoursAre(const console::Screen& screen, int row, int from, int to,
                                      int foreground, int background);

}  // namespace varn::testing
