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

void Screen::Write(std::string_view text) {
  if (text.empty()) return;
  const int room = kColumns - column_ + 1;
  if (column_ != 1 && static_cast<int>(text.size()) > room) LineEnd();
  // The run that fits in the row at once: a key taken can cost a few hundred cells.
  while (!text.empty()) {
    if (column_ > kColumns) LineEnd();
    const size_t run = std::min(text.size(), static_cast<size_t>(kColumns - column_ + 1));
    Cell* cell = &CellAt(row_, column_);
    for (size_t i = 0; i < run; ++i) cell[i] = Cell{static_cast<uint8_t>(text[i]), attr_};
    column_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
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
