#include "console/terminal/presenter.hpp"

#include <algorithm>
#include <string_view>

#include "console/cp437.hpp"
#include "console/terminal/vt.hpp"

namespace console {
namespace {

// PC order is black, blue, green, cyan, red, magenta, brown, white; ANSI swaps red and blue.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// A sequence with a count: CSI n, then its final byte.
std::string Csi(int n, char final) {
  std::string out(vt::kCsi);
  AppendNumber(out, n);
  out += final;
  return out;
}

void AppendColour(std::string& out, int pcColour, bool background, bool trueColour) {
  if (trueColour) {
    const uint32_t rgb = VgaColour(pcColour);
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  // Bright colours are the terminal's bright palette entries, never bold.
  const int base = background ? 40 : (pcColour >= 8 ? 90 : 30);
  AppendNumber(out, base + AnsiColour(pcColour));
}

size_t Index(int row, int column) {
  return static_cast<size_t>((row - 1) * kColumns + (column - 1));
}

}  // namespace

int AnsiColour(int pcColour) { return kPcToAnsi[static_cast<size_t>(pcColour & 7)]; }

std::string AttributeParameters(uint8_t attribute, bool trueColour) {
  std::string out;
  AppendColour(out, Foreground(attribute), false, trueColour);
  out += ';';
  AppendColour(out, Background(attribute), true, trueColour);
  return out;
}

Presenter::Presenter(TerminalCapabilities capabilities) : capabilities_(capabilities) {}

void Presenter::SetSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  Invalidate();
}

void Presenter::Invalidate() {
  valid_ = false;
  messageShown_ = false;
  cursorShown_.reset();  // whoever drew meanwhile may have shown or hidden it
}

void Presenter::SetPen(std::string& out, uint8_t attribute) {
  if (pen_ && *pen_ == attribute) return;
  out += vt::kCsi;
  const bool fg = !pen_ || Foreground(*pen_) != Foreground(attribute);
  const bool bg = !pen_ || Background(*pen_) != Background(attribute);
  if (fg) AppendColour(out, Foreground(attribute), false, capabilities_.trueColour);
  if (fg && bg) out += ';';
  if (bg) AppendColour(out, Background(attribute), true, capabilities_.trueColour);
  out += 'm';
  pen_ = attribute;
}

// The shortest of the moves that are safe from where the cursor is known to be.
void Presenter::MoveTo(std::string& out, int row, int column) {
  if (cursorRow_ == row && cursorColumn_ == column) return;

  std::string best(vt::kCsi);
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  if (cursorRow_ == row) {
    consider(column == 1 ? std::string("\r") : Csi(column, 'G'));
    if (cursorColumn_ != 0 && column > cursorColumn_) {
      const int gap = column - cursorColumn_;
      consider(gap == 1 ? std::string(vt::kCsi) + 'C' : Csi(gap, 'C'));
      // Writing the unchanged cells again beats a move when they are few and in the pen.
      if (gap <= 4 && pen_) {
        std::string rewrite;
        bool samePen = true;
        for (int c = cursorColumn_; c < column && samePen; ++c) {
          const Cell& cell = shown_[Index(row, c)];
          samePen = cell.attr == *pen_;
          rewrite += Cp437GlyphUtf8(cell.ch);
        }
        if (samePen) consider(std::move(rewrite));
      }
    } else if (cursorColumn_ != 0 && column < cursorColumn_) {
      const int back = cursorColumn_ - column;
      consider(back == 1 ? std::string("\b") : Csi(back, 'D'));
    }
  } else if (cursorRow_ != 0 && row == cursorRow_ + 1 && column == 1) {
    consider("\r\n");
  }
  out += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Presenter::PutCell(std::string& out, int row, int column, const Cell& cell) {
  SetPen(out, cell.attr);
  out += Cp437GlyphUtf8(cell.ch);
  shown_[Index(row, column)] = cell;
  // After the last column the terminal may hold a pending wrap or sit one column further
  // right (a wider terminal): the column is unknown, the row is not.
  cursorColumn_ = column == kColumns ? 0 : column + 1;
}

void Presenter::FullRedraw(std::string& out) {
  out += vt::kClearAll;
  pen_.reset();
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

std::string Presenter::TooSmallMessage() {
  std::string out(vt::kClearAll);
  const std::string lines[] = {
      "This program needs a terminal of at least " + std::to_string(kColumns) + "x" +
          std::to_string(kRows) + ";",
      "this one is " + std::to_string(columns_) + "x" + std::to_string(rows_) + ".",
      "Enlarge it to carry on.",
  };
  int row = 1;
  for (const std::string& line : lines) {
    if (row > rows_) break;
    out += Csi(row, 'H');
    out += line.substr(0, static_cast<size_t>(std::max(columns_, 0)));
    ++row;
  }
  if (cursorShown_ != false) out += vt::kHideCursor;
  cursorShown_ = false;
  pen_.reset();
  cursorRow_ = 0;
  cursorColumn_ = 0;
  return out;
}

std::string Presenter::Frame(const Screen& screen) {
  std::string out;
  if (TooSmall()) {
    if (messageShown_) return out;
    messageShown_ = true;
    valid_ = false;
    out = TooSmallMessage();
  } else {
    const bool full = !valid_;
    std::string cells;
    if (full) FullRedraw(cells);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        if (!full && cell == shown_[Index(row, column)]) continue;
        MoveTo(cells, row, column);
        PutCell(cells, row, column, cell);
      }
    }
    valid_ = true;
    // Without synchronized output a shown cursor would be seen hopping over the changes.
    if (!cells.empty() && cursorShown_ != false && !capabilities_.synchronizedOutput) {
      out += vt::kHideCursor;
      cursorShown_ = false;
    }
    out += cells;
    if (screen.CursorVisible()) {
      MoveTo(out, screen.CursorRow(), std::min(screen.CursorColumn(), kColumns));
      if (cursorShown_ != true) out += vt::kShowCursor;
      cursorShown_ = true;
    } else if (cursorShown_ != false) {
      out += vt::kHideCursor;
      cursorShown_ = false;
    }
  }
  if (out.empty() || !capabilities_.synchronizedOutput) return out;
  std::string wrapped;
  wrapped.reserve(out.size() + vt::kSyncBegin.size() + vt::kSyncEnd.size());
  wrapped += vt::kSyncBegin;
  wrapped += out;
  wrapped += vt::kSyncEnd;
  return wrapped;
}

}  // namespace console
