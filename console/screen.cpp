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
// 16-bit word char | attr << 8: sixteen (with SSE2) or four are built and compared at once,
// the last block overlapping the one before rather than a tail cell by cell, so a short text
// (a cap's side, a label) needs no loop over its cells. Every block is compared before any
// is stored: a load overlapping a store still on its way to the cache would wait for it.
// Inlined into Write: a call of its own would cost as much as a short text's cells.
[[gnu::always_inline]] inline bool PutRun(Cell* cells, std::string_view text, uint8_t attr) {
  const size_t n = text.size();
  const char* const chars = text.data();
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__SSE2__)
    if (n >= 16) {
      const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
      const auto wanted = [&](size_t i, __m128i& low, __m128i& high) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        low = _mm_unpacklo_epi8(bytes, attrs);
        high = _mm_unpackhi_epi8(bytes, attrs);
      };
      const auto same = [&](size_t i) {
        __m128i low, high;
        wanted(i, low, high);
        const auto* at = reinterpret_cast<const __m128i*>(cells + i);
        return _mm_and_si128(_mm_cmpeq_epi8(low, _mm_loadu_si128(at)),
                             _mm_cmpeq_epi8(high, _mm_loadu_si128(at + 1)));
      };
      const auto put = [&](size_t i) {
        __m128i low, high;
        wanted(i, low, high);
        auto* at = reinterpret_cast<__m128i*>(cells + i);
        _mm_storeu_si128(at, low);
        _mm_storeu_si128(at + 1, high);
      };
      // Blocks at 0, 16, 32, ... and the last at n - 16.
      __m128i all = same(0);
      for (size_t i = 16; i < n - 16; i += 16) all = _mm_and_si128(all, same(i));
      if (n > 16) all = _mm_and_si128(all, same(n - 16));
      if (_mm_movemask_epi8(all) == 0xFFFF) return false;
      for (size_t i = 0; i < n - 16; i += 16) put(i);
      put(n - 16);
      return true;
    }
#endif
    if (n >= 4) {
      // Four bytes 0xDDCCBBAA become the cells 0x..DD..CC..BB..AA in colours `attr`. Without
      // SSE2 (the browser's build, ARM) runs of 16 and more come here too.
      const uint64_t attrs = attr * 0x0100010001000100ull;
      const auto wanted = [chars, attrs](size_t i) {
        uint32_t bytes;
        std::memcpy(&bytes, chars + i, 4);
        uint64_t x = bytes;
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        return ((x | x << 8) & 0x00FF00FF00FF00FFull) | attrs;
      };
      const auto differs = [&](size_t i) {
        uint64_t had;
        std::memcpy(&had, cells + i, 8);
        return had ^ wanted(i);
      };
      const auto put = [&](size_t i) {
        const uint64_t want = wanted(i);
        std::memcpy(static_cast<void*>(cells + i), &want, 8);
      };
      // Blocks at 0, 4, 8, ... and the last at n - 4.
      uint64_t differ = differs(0);
      for (size_t i = 4; i < n - 4; i += 4) differ |= differs(i);
      if (n > 4) differ |= differs(n - 4);
      if (differ == 0) return false;
      for (size_t i = 0; i < n - 4; i += 4) put(i);
      put(n - 4);
      return true;
    }
  }
  bool changed = false;
  for (size_t i = 0; i < n; ++i) {
    const Cell cell{static_cast<uint8_t>(chars[i]), attr};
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

void Screen::ShowCursor(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  ++version_;
}

void Screen::Write(std::string_view text) {
  // Most writes fit in what is left of the row: one run, no line end.
  const auto room = static_cast<size_t>(kColumns - column_ + 1);
  if (!text.empty() && text.size() <= room) {
    const bool changed = PutRun(&CellAt(row_, column_), text, attr_);
    column_ += static_cast<int>(text.size());
    if (changed || cursorVisible_) ++version_;
    return;
  }
  if (!text.empty()) WriteWrapping(text);
}

void Screen::WriteWrapping(std::string_view text) {
  // Whatever does not fit starts on a new line, unless the cursor is in column 1.
  if (column_ != 1) LineEnd();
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
