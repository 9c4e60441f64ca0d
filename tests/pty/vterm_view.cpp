/*
 * Runs a program's output through libvterm and answers questions about the screen that results:
 * its text, cursor and colours. Bytes enter through Feed; while libvterm parses them it calls back
 * into OnTermProp and OnOutput, which keep the screen flags and queue the replies that TakeAnswers
 * hands over. Rows and columns count from 1 here and from 0 in libvterm. The free functions at the
 * end read a cell's colours and compare them with a PC attribute under a given colour mode.
 */
#include "tests/pty/vterm_view.hpp"

#include <cstdio>
#include <utility>

#include "console/cp437.hpp"

namespace pty_test {

VtermView::VtermView(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this pointer for its callbacks, so the object must stay at one address while
  // vt_ lives.
  vterm_output_set_callback(vt_, &VtermView::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &VtermView::OnTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without an alternate buffer libvterm refuses the switch, and altScreen_ would never become
  // true.
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, so that the properties a reset reports, such as a visible
  // cursor, reach OnTermProp.
  vterm_screen_reset(screen_, 1);
}

VtermView::~VtermView() { vterm_free(vt_); }

// This libvterm loses a UTF-8 character whose bytes come in two writes (seen after a long SGR),
// and then misplaces the rest of the row; a real terminal does not. So an unfinished character
// at the end of a read waits for the next one.
void VtermView::Feed(std::string_view bytes) {
  held_.append(bytes);
  size_t complete = held_.size();
  // Three bytes back are enough: the longest character has four, so an unfinished one has at most
  // three.
  for (size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
    const auto byte = static_cast<unsigned char>(held_[held_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    if (byte >= 0xC0) {
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      // With E2 94 at the end, the lead byte is found at back = 2 but needs 3 bytes, so both are
      // held; once 80 follows, back = 3 and all three go out.
      if (length > back) complete = held_.size() - back;
    }
    break;
  }
  vterm_input_write(vt_, held_.data(), complete);
  held_.erase(0, complete);
}

void VtermView::SetBoldIsBright(bool bright) {
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), bright ? 1 : 0);
}

void VtermView::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

ViewCell VtermView::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  ViewCell out;
  // A cell never written holds 0; as a space it keeps the later columns of RowText in place.
  out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fg = cell.fg;
  out.bg = cell.bg;
  out.bold = cell.attrs.bold != 0;
  return out;
}

std::string VtermView::RowText(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column) console::AppendUtf8(out, At(row, column).ch);
  return out;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool VtermView::Contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row).find(utf8) != std::string::npos) return true;
  return false;
}

std::string VtermView::Text() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += RowText(row) + "\n";
  return out;
}

int VtermView::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermView::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Empties the queue as it reads it, so each reply is handed over once.
std::string VtermView::TakeAnswers() { return std::exchange(answers_, {}); }

int VtermView::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermView*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
  return 1;
}

void VtermView::OnOutput(const char* bytes, size_t size, void* user) {
  static_cast<VtermView*>(user)->answers_.append(bytes, size);
}

int ColourIndex(const VTermColor& colour) {
  // Tested first because a default colour also carries an indexed or RGB type. -1 means default,
  // -2 a direct RGB colour.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

uint32_t ColourRgb(const VTermColor& colour) {
  // The value returned here cannot be mistaken for a colour, since those end at 0xFFFFFF.
  if (!VTERM_COLOR_IS_RGB(&colour) || VTERM_COLOR_IS_DEFAULT_FG(&colour) ||
      VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return 0xFFFFFFFF;
  return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
}

namespace {

bool ShowsPcColour(const VTermColor& colour, int pcColour, console::ColourMode mode) {
  using enum console::ColourMode;
  switch (mode) {
    case Rgb: return ColourRgb(colour) == console::VgaColour(pcColour);
    case Cube256: return ColourIndex(colour) == console::Cube256Colour(pcColour);
    case Ansi16:
    case Linux16:
      return ColourIndex(colour) == console::AnsiColour(pcColour) + (pcColour >= 8 ? 8 : 0);
  }
  return false;
}

std::string DescribeColour(const VTermColor& colour) {
  const int index = ColourIndex(colour);
  if (index == -1) return "default";
  if (index >= 0) return std::to_string(index);
  // Exactly "#", six digits and the terminator.
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%06X", ColourRgb(colour));
  return rgb;
}

}  // namespace

bool ShowsPcColours(const ViewCell& cell, uint8_t attribute, console::ColourMode mode) {
  const int fg = console::Foreground(attribute);
  // Only Linux16 expects bold, and only for foregrounds 8 to 15; a bold cell in another mode is a
  // mismatch even when both colours agree.
  const bool bold = mode == console::ColourMode::Linux16 && fg >= 8;
  return cell.bold == bold && ShowsPcColour(cell.fg, fg, mode) &&
         ShowsPcColour(cell.bg, console::Background(attribute), mode);
}

std::string DescribeColours(const ViewCell& cell) {
  return "fg " + DescribeColour(cell.fg) + " bg " + DescribeColour(cell.bg) +
         (cell.bold ? " bold" : "");
}

}  // namespace pty_test
