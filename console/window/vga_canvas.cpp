/*
 * Turns the screen model into pixels, redrawing only what differs from the previous frame. Update
 * compares each cell, and whether the cursor sits in it, with its record of the last call, hands
 * the differing ones to DrawCell and gathers them into one rectangle a row. That record holds for
 * one target at one placement, so a caller that changes either must call Invalidate first.
 * RenderPicture takes the same path once, on a fresh canvas.
 */
#include "console/window/vga_canvas.hpp"

#include <algorithm>

#include "console/window/vga_font.hpp"

namespace console {
namespace {

constexpr int kCursorFirstLine = 14;  // the underline: scan lines 14 and 15

uint32_t Opaque(int pcColour) { return 0xFF000000u | VgaColour(pcColour); }

// The VGA stretches the line-drawing glyphs across the ninth column so that lines join.
bool RepeatsEighthColumn(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

}  // namespace

Placement CentredPlacement(int width, int height) {
  // Division rounds down, so the tighter side decides: 1920x1080 gives min(2, 2) = 2, leaving
  // borders of 240 and 140. A target smaller than the picture gets scale 1 at corner 0, 0, and
  // drawing clips the rest.
  const int scale = std::max(1, std::min(width / kPictureWidth, height / kPictureHeight));
  return {std::max(0, (width - kPictureWidth * scale) / 2),
          std::max(0, (height - kPictureHeight * scale) / 2), scale};
}

CursorState CursorToDraw(const Screen& screen, bool blinkOn) {
  // Column 81 is the pending line end after a full row: the cursor has no cell to show in.
  if (!screen.CursorVisible() || !blinkOn || screen.CursorColumn() > kColumns) return {};
  return {screen.CursorRow(), screen.CursorColumn()};
}

void DrawCell(const PixelTarget& target, int x, int y, int scale, Cell cell, bool cursor) {
  const uint32_t fg = Opaque(Foreground(cell.attr));
  const uint32_t bg = Opaque(Background(cell.attr));
  const auto& glyph = kVgaFont[cell.ch];
  const bool wide = RepeatsEighthColumn(cell.ch);

  const int x0 = std::max(x, 0), x1 = std::min(x + kCellWidth * scale, target.width);
  if (x0 >= x1) return;
  std::array<uint32_t, kCellWidth> dots{};
  for (int line = 0; line < kCellHeight; ++line) {
    const int rowTop = y + line * scale;
    const int y0 = std::max(rowTop, 0), y1 = std::min(rowTop + scale, target.height);
    if (y0 >= y1) continue;
    const uint8_t bits = glyph[static_cast<size_t>(line)];
    const bool underline = cursor && line >= kCursorFirstLine;
    for (int dot = 0; dot < 8; ++dot)
      dots[static_cast<size_t>(dot)] = (bits & (0x80 >> dot)) ? fg : bg;
    dots[8] = wide && (bits & 1) ? fg : bg;
    if (underline) dots.fill(fg);
    uint32_t* first = target.pixels + static_cast<ptrdiff_t>(y0) * target.pitch;
    // Counted from the unclipped x, so a cell cut at the left keeps its dots in place: with x = -3
    // and scale 2, pixel 0 shows dot 1.
    for (int px = x0; px < x1; ++px) first[px] = dots[static_cast<size_t>((px - x) / scale)];
    for (int py = y0 + 1; py < y1; ++py)
      std::copy(first + x0, first + x1,
                target.pixels + static_cast<ptrdiff_t>(py) * target.pitch + x0);
  }
}

std::vector<PixelRect> VgaCanvas::Update(const Screen& screen, CursorState cursor,
                                         const PixelTarget& target, Placement placement) {
  std::vector<PixelRect> changed;
  const int cellW = kCellWidth * placement.scale, cellH = kCellHeight * placement.scale;
  for (int row = 1; row <= kRows; ++row) {
    // Columns count from 1, so 0 means nothing in this row has changed yet.
    int first = 0, last = 0;
    for (int column = 1; column <= kColumns; ++column) {
      const size_t i = static_cast<size_t>((row - 1) * kColumns + (column - 1));
      const Cell& cell = screen.At(row, column);
      const bool hasCursor = cursor.row == row && cursor.column == column;
      const bool hadCursor = shownCursor_.row == row && shownCursor_.column == column;
      // A moved cursor makes two cells differ, the one it left and the one it entered; redrawing
      // the first without it erases the underline.
      if (valid_ && cell == shown_[i] && hasCursor == hadCursor) continue;
      DrawCell(target, placement.left + (column - 1) * cellW, placement.top + (row - 1) * cellH,
               placement.scale, cell, hasCursor);
      shown_[i] = cell;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) continue;
    // Runs from the first changed cell to the last, unchanged ones between included: changes in
    // columns 3 and 7 at scale 1 give x = left + 18 and a width of 45.
    PixelRect r{placement.left + (first - 1) * cellW, placement.top + (row - 1) * cellH,
                (last - first + 1) * cellW, cellH};
    // Clipped to the target, which may be smaller than the picture.
    const int x1 = std::min(r.x + r.w, target.width), y1 = std::min(r.y + r.h, target.height);
    if (x1 <= r.x || y1 <= r.y) continue;
    changed.push_back({r.x, r.y, x1 - r.x, y1 - r.y});
  }
  shownCursor_ = cursor;
  valid_ = true;
  return changed;
}

std::vector<uint32_t> RenderPicture(const Screen& screen, CursorState cursor) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  VgaCanvas canvas;
  canvas.Update(screen, cursor, {pixels.data(), kPictureWidth, kPictureWidth, kPictureHeight}, {});
  return pixels;
}

}  // namespace console
