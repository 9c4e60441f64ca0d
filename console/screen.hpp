// The 80x25 colour text screen as the PC's video memory holds it, with the cursor and the
// write rules the programs were written against. Pure: no device, no clock.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kWindowRows = 24;  // the text window: rows 1..24 scroll, row 25 never does

// Attribute byte: background in bits 4..6, foreground in bits 0..3. A background of 8 or
// more keeps only its low three bits, as the PC shows it without blinking.
constexpr uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15));
}
constexpr int Foreground(uint8_t attribute) { return attribute & 15; }
constexpr int Background(uint8_t attribute) { return (attribute >> 4) & 7; }

// The 16 colours as the VGA shows them, 0xRRGGBB: levels 00, AA, 55 and FF; colour 6 is
// brown (AA5500), not dark yellow.
inline constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr uint32_t VgaColour(int pcColour) {
  return kVgaPalette[static_cast<size_t>(pcColour & 15)];
}

struct Cell {
  uint8_t ch = ' ';     // code page 437
  uint8_t attr = 0x07;  // white on black
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen();

  const Cell& At(int row, int column) const;  // 1-based
  // Every cell, row by row.
  std::span<const Cell, kRows * kColumns> Cells() const { return cells_; }
  int CursorRow() const { return row_; }
  // 1..80, or 81 right after a write that filled the row (the next write starts a new line).
  int CursorColumn() const { return column_; }
  bool CursorVisible() const { return cursorVisible_; }
  uint8_t Attribute() const { return attr_; }
  // Grows with every change to cells, cursor or cursor visibility; a write of what the cells
  // already show, with the cursor hidden, is none.
  uint64_t Version() const { return version_; }

  // Arguments are taken as valid; the console checks ranges before it calls these.
  // Inline: programs call these between most writes.
  void SetColours(int foreground, int background) { attr_ = MakeAttribute(foreground, background); }
  void MoveCursor(int row, int column) {
    if (row == row_ && column == column_) return;
    row_ = row;
    column_ = column;
    ++version_;
  }
  void ShowCursor(bool visible);
  // Writes at the cursor in the current colours. A text that does not fit in the rest of the
  // row gets a line end first, unless the cursor is in column 1.
  void Write(std::string_view text);
  // Column 1 of the next row; on row 24 or 25 the text window scrolls up one row instead
  // (new row 24 blank in the current colours, row 25 untouched) and the cursor goes to 24, 1.
  void LineEnd();
  // All 25 rows blank in the current colours, cursor at 1, 1.
  void Clear();

 private:
  Cell& CellAt(int row, int column);
  // Write's text when it does not fit in the rest of the row.
  void WriteWrapping(std::string_view text);

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  uint8_t attr_ = 0x07;
  bool cursorVisible_ = false;
  uint64_t version_ = 0;
};

// Whether a terminal or a window would show the two alike: the same cells, and the cursor
// hidden in both or shown at the same place.
inline bool SameSight(const Screen& a, const Screen& b) {
  // std::equal, not std::ranges::equal: the browser build's C++ library has no ranges yet.
  const auto cellsA = a.Cells(), cellsB = b.Cells();
  return std::equal(cellsA.begin(), cellsA.end(), cellsB.begin(), cellsB.end()) &&
         a.CursorVisible() == b.CursorVisible() &&
         (!a.CursorVisible() ||
          (a.CursorRow() == b.CursorRow() && a.CursorColumn() == b.CursorColumn()));
}

}  // namespace console
