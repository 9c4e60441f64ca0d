// The screen model turned into terminal output: the bytes that bring a terminal from what it
// shows to what the screen holds. Pure: no tty, no clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/screen.hpp"

namespace console {

// How PC colours are asked of the terminal.
enum class ColourMode : uint8_t {
  Ansi16,   // the terminal's 16 palette colours, bright ones as 90..97, never bold
  Linux16,  // the Linux console: a bright foreground is bold (1), the others normal (22)
  Cube256,  // the nearest entries of the 256-colour palette's cube and grey ramp
  Rgb,      // the VGA's own colours, 24-bit
};

struct TerminalCapabilities {
  ColourMode colours = ColourMode::Ansi16;
  bool synchronizedOutput = false;  // the terminal answered DECRQM 2026 with 1 or 2
};

// The ANSI colour number (0..7) of a PC colour's low three bits: PC blue 1 is ANSI 4.
int AnsiColour(int pcColour);
// The entry of the 256-colour palette (16..255, the ones no theme changes) nearest to a PC
// colour's VGA RGB.
int Cube256Colour(int pcColour);
// The SGR parameters that select a PC attribute, e.g. "34;47" or "38;2;...;48;2;...".
std::string AttributeParameters(uint8_t attribute, ColourMode colours);

class Presenter {
 public:
  explicit Presenter(TerminalCapabilities capabilities = {});

  // The terminal's size in columns and rows; a change redraws everything. A larger terminal
  // shows the 80x25 screen in its middle, on black.
  void SetSize(int columns, int rows);
  // Other colours redraw everything; synchronized output wraps the frames from now on.
  void SetCapabilities(TerminalCapabilities capabilities);
  // The too-small message's last line: the key that ends the program meanwhile.
  void SetWayOut(std::string line) { wayOut_ = std::move(line); }
  // What the terminal shows is unknown (resumed after a stop, say): redraw everything.
  void Invalidate();
  // A frame would send something even if the screen did not change.
  bool Dirty() const { return TooSmall() ? !messageShown_ : !valid_; }
  bool TooSmall() const { return columns_ < kColumns || rows_ < kRows; }

  // The bytes of one frame; empty when the terminal already shows `screen`. Afterwards the
  // presenter takes the terminal to show it.
  std::string Frame(const Screen& screen);

 private:
  void FullRedraw(std::string& out);
  void MoveTo(std::string& out, int row, int column);
  void SetPen(std::string& out, uint8_t attribute);
  void PutCell(std::string& out, int row, int column, const Cell& cell);
  std::string TooSmallMessage();

  TerminalCapabilities capabilities_;
  int columns_ = kColumns;
  int rows_ = kRows;
  int top_ = 0;                // rows above the screen in a taller terminal
  int left_ = 0;               // columns left of it in a wider one
  bool valid_ = false;         // shown_ is what the terminal shows
  bool messageShown_ = false;  // the too-small message is on display
  std::array<Cell, kRows * kColumns> shown_{};
  std::optional<uint8_t> pen_;  // the attribute the terminal writes with; none: unknown
  int cursorRow_ = 0;           // 0: unknown
  int cursorColumn_ = 0;        // 0: unknown (also after writing column 80: pending wrap)
  std::optional<bool> cursorShown_;
  std::string wayOut_;
};

}  // namespace console
