// The screen operations: colours, cursor, writes and the clear, on the screen model.
#include "console/console.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <memory>

#include "console/console_state.hpp"

namespace console {

void SetColours(int foreground, int background) {
  ConsoleState& s = Step();
  Require(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 15);
  s.screen.SetColours(foreground, background);
}

void MoveCursor(int row, int column) {
  ConsoleState& s = Step();
  Require(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  s.screen.MoveCursor(row, column);
}

void WriteText(std::string_view text) {
  ConsoleState& s = Step();
  s.screen.Write(text);
  Wrote(s);
}

void WriteLine(std::string_view text) {
  ConsoleState& s = Step();
  s.screen.Write(text);
  s.screen.LineEnd();
  Wrote(s);
}

void WriteNumberLine(int n) {
  ConsoleState& s = Step();
  // The sign's place (a blank for none), the digits, a blank: at most 1 + 10 + 1.
  char text[12];
  text[0] = n < 0 ? '-' : ' ';
  const long long magnitude = n < 0 ? -static_cast<long long>(n) : n;
  char* const end = std::to_chars(text + 1, text + sizeof text - 1, magnitude).ptr;
  *end = ' ';
  s.screen.Write(std::string_view(text, static_cast<size_t>(end + 1 - text)));
  s.screen.LineEnd();
  Wrote(s);
}

void ClearScreen() {
  ConsoleState& s = Step();
  s.screen.Clear();
  Wrote(s);
}

std::string_view RepeatChar(int n, char c) {
  Require(n >= 0 && n <= kMaxRepeat);
  // One buffer a character, never moved or shortened, so every run handed out stays as it
  // was; it is filled as far as the longest run asked for.
  struct Runs {
    std::unique_ptr<char[]> bytes;
    int filled = 0;
  };
  static std::array<Runs, 256> runs;
  Runs& r = runs[static_cast<uint8_t>(c)];
  if (!r.bytes) r.bytes = std::unique_ptr<char[]>(new char[kMaxRepeat]);
  if (r.filled < n) {
    std::memset(r.bytes.get() + r.filled, c, static_cast<size_t>(n - r.filled));
    r.filled = n;
  }
  return {r.bytes.get(), static_cast<size_t>(n)};
}

Text ToUpper(std::string_view text) {
  Text out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace console
