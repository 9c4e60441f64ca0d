// The screen model drawn as the VGA shows 80x25 text: 9x16 cells (720x400 dots), the ninth
// column of a cell repeating the eighth for the line-drawing bytes 0xC0-0xDF and blank
// otherwise, the VGA palette, and an underline cursor on scan lines 14 and 15. Pure: draws
// into memory it is handed, at any whole-number scale, and keeps what it has drawn so that a
// frame redraws only the cells that changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/screen.hpp"

namespace console {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kPictureWidth = kColumns * kCellWidth;  // 720
inline constexpr int kPictureHeight = kRows * kCellHeight;   // 400

// 32-bit pixels 0xAARRGGBB (alpha always 0xFF), `pitch` pixels from one row to the next.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Where the picture lands on the target: its top-left corner and how many target pixels a
// dot takes each way.
struct Placement {
  int left = 0;
  int top = 0;
  int scale = 1;
};

// The largest whole-number scale at which the picture fits `width` x `height` (at least 1),
// centred; what is left over is border.
Placement CentredPlacement(int width, int height);

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The cursor as the VGA draws it: in the screen's cursor cell, while the screen shows a
// cursor there and the blink has it on.
struct CursorState {
  int row = 0;  // 0: not drawn
  int column = 0;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};
CursorState CursorToDraw(const Screen& screen, bool blinkOn);

// Draws one cell with its top-left dot at (x, y) of the target, clipped to the target.
void DrawCell(const PixelTarget& target, int x, int y, int scale, Cell cell, bool cursor);

class VgaCanvas {
 public:
  // Draws the cells of `screen` that differ from what the target shows (all of them after
  // Invalidate), with the cursor as given. Returns the areas of the target that changed, at
  // most one a row, clipped to the target.
  std::vector<PixelRect> Update(const Screen& screen, CursorState cursor, const PixelTarget& target,
                                Placement placement);
  // The target no longer shows what was drawn (new memory, new placement): redraw everything.
  void Invalidate() { valid_ = false; }

 private:
  std::array<Cell, kRows * kColumns> shown_{};
  CursorState shownCursor_;
  bool valid_ = false;
};

// The whole picture at scale 1, for tests and pictures: kPictureWidth x kPictureHeight.
std::vector<uint32_t> RenderPicture(const Screen& screen, CursorState cursor = {});

}  // namespace console
