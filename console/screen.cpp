#include "console/screen.hpp"

#include <algorithm>
#include <cassert>

namespace console {

Screen::Screen() = default;

Cell& Screen::CellAt(int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  return cells_[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& Screen::At(int row, int column) const {
  return const_cast<Screen*>(this)->CellAt(row, column);
}

void Screen::SetColours(int foreground, int background) {
  attr_ = MakeAttribute(foreground, background);
}

void Screen::MoveCursor(int row, int column) {
  row_ = row;
  column_ = column;
  ++version_;
}

void Screen::ShowCursor(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  ++version_;
}

void Screen::Put(uint8_t ch) {
  if (column_ > kColumns) LineEnd();
  CellAt(row_, column_) = Cell{ch, attr_};
  ++column_;
}

void Screen::Write(std::string_view text) {
  if (text.empty()) return;
  const int room = kColumns - column_ + 1;
  if (column_ != 1 && static_cast<int>(text.size()) > room) LineEnd();
  for (const char c : text) Put(static_cast<uint8_t>(c));
  ++version_;
}

void Screen::LineEnd() {
  if (row_ >= kWindowRows) {
    std::copy(cells_.begin() + kColumns, cells_.begin() + kWindowRows * kColumns, cells_.begin());
    std::fill(cells_.begin() + (kWindowRows - 1) * kColumns,
              cells_.begin() + kWindowRows * kColumns, Cell{' ', attr_});
    row_ = kWindowRows;
  } else {
    ++row_;
  }
  column_ = 1;
  ++version_;
}

void Screen::Clear() {
  cells_.fill(Cell{' ', attr_});
  row_ = 1;
  column_ = 1;
  ++version_;
}

}  // namespace console
