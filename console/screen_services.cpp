// The screen operations: colours, cursor, writes and the clear, on the screen model.
#include "console/console.hpp"
#include "console/console_state.hpp"

namespace console {

void SetColours(int foreground, int background) {
  Step();
  Require(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 15);
  State().screen.SetColours(foreground, background);
}

void MoveCursor(int row, int column) {
  Step();
  Require(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  State().screen.MoveCursor(row, column);
}

void WriteText(std::string_view text) {
  Step();
  State().screen.Write(text);
  State().frames.Wrote();
}

void WriteLine(std::string_view text) {
  Step();
  State().screen.Write(text);
  State().screen.LineEnd();
  State().frames.Wrote();
}

void WriteNumberLine(int n) {
  Step();
  const long long value = n;
  const std::string text =
      (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
  State().screen.Write(text);
  State().screen.LineEnd();
  State().frames.Wrote();
}

void ClearScreen() {
  Step();
  State().screen.Clear();
  State().frames.Wrote();
}

Text RepeatChar(int n, char c) {
  Require(n >= 0 && n <= 32767);
  return Text(static_cast<size_t>(n), c);
}

Text ToUpper(std::string_view text) {
  Text out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace console
