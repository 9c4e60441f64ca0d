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

void AppendColour(std::string& out, int pcColour, bool background, ColourMode colours) {
  switch (colours) {
    case ColourMode::Rgb: {
      const uint32_t rgb = VgaColour(pcColour);
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>((rgb >> 16) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(rgb & 0xFF));
      return;
    }
    case ColourMode::Cube256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, Cube256Colour(pcColour));
      return;
    case ColourMode::Linux16:
      // The console makes 90..97 bold and keeps it bold under a later 30..37: the intensity
      // goes with every foreground, before the colour.
      if (!background) out += pcColour >= 8 ? "1;" : "22;";
      AppendNumber(out, (background ? 40 : 30) + AnsiColour(pcColour));
      return;
    case ColourMode::Ansi16:
      // Bright colours are the terminal's bright palette entries, never bold.
      AppendNumber(out, (background ? 40 : (pcColour >= 8 ? 90 : 30)) + AnsiColour(pcColour));
      return;
  }
}

// Squared distance between two 0xRRGGBB colours.
constexpr int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (const int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Entry 16..255 of the xterm 256-colour palette: a 6x6x6 cube, then 24 greys.
constexpr uint32_t Palette256(int index) {
  if (index >= 232) {
    const auto grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

size_t Index(int row, int column) {
  return static_cast<size_t>((row - 1) * kColumns + (column - 1));
}

// Worked out when the program is built: a start that ran the search was measurably slower.
constexpr std::array<int, 16> kNearest256 = [] {
  std::array<int, 16> table{};
  for (int pc = 0; pc < 16; ++pc) {
    int best = 16;
    for (int index = 17; index < 256; ++index)
      if (Distance(Palette256(index), VgaColour(pc)) < Distance(Palette256(best), VgaColour(pc)))
        best = index;
    table[static_cast<size_t>(pc)] = best;
  }
  return table;
}();

}  // namespace

int AnsiColour(int pcColour) { return kPcToAnsi[static_cast<size_t>(pcColour & 7)]; }

int Cube256Colour(int pcColour) { return kNearest256[static_cast<size_t>(pcColour & 15)]; }

std::string AttributeParameters(uint8_t attribute, ColourMode colours) {
  std::string out;
  AppendColour(out, Foreground(attribute), false, colours);
  out += ';';
  AppendColour(out, Background(attribute), true, colours);
  return out;
}

Presenter::Presenter(TerminalCapabilities capabilities) : capabilities_(capabilities) {}

void Presenter::SetSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  top_ = std::max(0, (rows - kRows) / 2);
  left_ = std::max(0, (columns - kColumns) / 2);
  Invalidate();
}

void Presenter::SetCapabilities(TerminalCapabilities capabilities) {
  if (capabilities.colours != capabilities_.colours) Invalidate();
  capabilities_ = capabilities;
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
  if (fg) AppendColour(out, Foreground(attribute), false, capabilities_.colours);
  if (fg && bg) out += ';';
  if (bg) AppendColour(out, Background(attribute), true, capabilities_.colours);
  out += 'm';
  pen_ = attribute;
}

// The shortest of the moves that are safe from where the cursor is known to be. Rows and
// columns are the screen's; the terminal's are offset by the margin.
void Presenter::MoveTo(std::string& out, int row, int column) {
  if (cursorRow_ == row && cursorColumn_ == column) return;

  const int terminalRow = row + top_;
  const int terminalColumn = column + left_;
  std::string best(vt::kCsi);
  if (terminalRow != 1 || terminalColumn != 1) AppendNumber(best, terminalRow);
  if (terminalColumn != 1) {
    best += ';';
    AppendNumber(best, terminalColumn);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };

  if (cursorRow_ == row) {
    consider(terminalColumn == 1 ? std::string("\r") : Csi(terminalColumn, 'G'));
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
  } else if (cursorRow_ != 0 && row == cursorRow_ + 1 && terminalColumn == 1) {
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

// Everything erased in black, as a monitor shows what is beyond the picture, then the screen's
// cells drawn over it. Erasing fills with the pen's background, as terminals do (bce).
void Presenter::FullRedraw(std::string& out) {
  out += vt::kResetAttributes;
  pen_.reset();
  SetPen(out, MakeAttribute(0, 0));
  out += vt::kCursorHome;
  out += vt::kEraseAll;
  // At the terminal's top left: the screen's too, unless a margin is there (then unknown).
  cursorRow_ = top_ == 0 ? 1 : 0;
  cursorColumn_ = left_ == 0 ? 1 : 0;
}

std::string Presenter::TooSmallMessage() {
  std::string out(vt::kClearAll);
  const std::string lines[] = {
      "This program needs a terminal of at least " + std::to_string(kColumns) + "x" +
          std::to_string(kRows) + ";",
      "this one is " + std::to_string(columns_) + "x" + std::to_string(rows_) +
          ", and keys are ignored until it is larger.",
      "Enlarge the window (xterm -geometry 80x25; in tmux: set status off).",
      wayOut_,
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
