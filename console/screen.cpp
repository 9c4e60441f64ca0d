#include "console/screen.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {
namespace {

static_assert(sizeof(Cell) == 2);

// Puts `text` into the cells in colours `attr`; false when every cell already showed it, as
// when a program redraws what is on the screen. Where bytes lie low first, a cell is the
// 16-bit word char | attr << 8: sixteen (with SSE2) or eight are built, compared and stored
// at once, the last block overlapping the one before rather than a tail cell by cell.
bool PutRun(Cell* cells, std::string_view text, uint8_t attr) {
  const size_t n = text.size();
  bool changed = false;
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__SSE2__)
    if (n >= 16) {
      const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
      for (size_t i = 0;; i = std::min(i + 16, n - 16)) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i want[2] = {_mm_unpacklo_epi8(chars, attrs), _mm_unpackhi_epi8(chars, attrs)};
        auto* at = reinterpret_cast<__m128i*>(cells + i);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(want[0], _mm_loadu_si128(at)),
                                           _mm_cmpeq_epi8(want[1], _mm_loadu_si128(at + 1)));
        if (_mm_movemask_epi8(same) != 0xFFFF) {
          _mm_storeu_si128(at, want[0]);
          _mm_storeu_si128(at + 1, want[1]);
          changed = true;
        }
        if (i == n - 16) return changed;
      }
    }
#endif
    if (n >= 8) {
      const uint64_t attrs = attr * 0x0100010001000100ull;
      // Four bytes 0xDDCCBBAA become 0x00DD00CC00BB00AA.
      const auto spread = [](uint64_t x) {
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        return (x | x << 8) & 0x00FF00FF00FF00FFull;
      };
      // Every block of eight, as above: without SSE2 (the browser's build, ARM) runs of 16
      // and more come here too.
      for (size_t i = 0;; i = std::min(i + 8, n - 8)) {
        uint64_t chars = 0;
        std::memcpy(&chars, text.data() + i, 8);
        const uint64_t want[2] = {spread(chars & 0xFFFFFFFF) | attrs, spread(chars >> 32) | attrs};
        if (std::memcmp(cells + i, want, sizeof want) != 0) {
          std::memcpy(static_cast<void*>(cells + i), want, sizeof want);
          changed = true;
        }
        if (i == n - 8) return changed;
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const Cell cell{static_cast<uint8_t>(text[i]), attr};
    if (cells[i] == cell) continue;
    cells[i] = cell;
    changed = true;
  }
  return changed;
}

}  // namespace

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
  if (row == row_ && column == column_) return;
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
  // The run that fits in the row at once: a key taken can cost a few hundred cells. Cells
  // written as they were, with the cursor where it was, are no change.
  bool changed = false;
  while (!text.empty()) {
    if (column_ > kColumns) {
      LineEnd();
      changed = true;
    }
    const size_t run = std::min(text.size(), static_cast<size_t>(kColumns - column_ + 1));
    changed |= PutRun(&CellAt(row_, column_), text.substr(0, run), attr_);
    column_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
  // The cursor has moved on: a change where the cursor shows.
  if (changed || cursorVisible_) ++version_;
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
