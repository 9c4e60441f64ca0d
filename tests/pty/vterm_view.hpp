// A terminal emulator as the screen of the tests: bytes in, cells, cursor and modes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vterm.h>

#include "console/terminal/presenter.hpp"

namespace pty_test {

struct ViewCell {
  char32_t ch = U' ';
  VTermColor fg{};
  VTermColor bg{};
  bool bold = false;
};

class VtermView {
 public:
  VtermView(int columns, int rows);
  ~VtermView();
  VtermView(const VtermView&) = delete;
  VtermView& operator=(const VtermView&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);
  // Bold makes colours 0..7 bright, as on the Linux console.
  void SetBoldIsBright(bool bright);

  ViewCell At(int row, int column) const;  // 1-based
  std::string RowText(int row) const;      // UTF-8, trailing blanks kept
  bool Contains(std::string_view utf8) const;
  std::string Text() const;  // every row, for failure messages
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  // What the emulator answers (device attributes and the like), taken once.
  std::string TakeAnswers();

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, size_t size, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  std::string answers_;
  std::string held_;  // the start of a UTF-8 character whose rest has not come yet
};

// Index 0..15 of an indexed colour, -1 for the default colour, -2 for RGB.
int ColourIndex(const VTermColor& colour);
// 0xRRGGBB of an RGB colour, or 0xFFFFFFFF when it is not one.
uint32_t ColourRgb(const VTermColor& colour);
// The cell's colours are those a PC colour pair asks for in a colour mode: the ANSI palette
// (brights at 8..15), the nearest 256-colour entries, or the VGA's RGB; never bold, but on
// the Linux console bold exactly where the foreground is bright.
bool ShowsPcColours(const ViewCell& cell, uint8_t attribute, console::ColourMode mode);
// "fg 15 bg 4 bold" or "fg #AA5500 bg default", for failure messages.
std::string DescribeColours(const ViewCell& cell);

}  // namespace pty_test
