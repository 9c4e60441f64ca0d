// A test-only program for the terminal tests: shows every key PollKey reports with the lock
// bits of the shift-state byte, one line per key. "Q" ends it, "!" is a fatal error, "#" asks
// for a number on row 24 with the cursor shown (Ctrl+C there is "*Break*").
#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "console/terminal/terminal_run.hpp"

namespace {

int count = 0;

void Show(const std::string& line) {
  console::MoveCursor(2 + count % 22, 1);
  console::WriteText(line + std::string(30 - line.size(), ' '));
  console::MoveCursor(25, 1);
  console::WriteText(line + std::string(30 - line.size(), ' '));
  ++count;
}

void KeyEcho() {
  console::SetColours(7, 0);
  console::ClearScreen();
  console::SelectBiosDataArea();
  console::MoveCursor(1, 1);
  console::WriteText("KEYECHO READY");
  for (;;) {
    const console::Text key = console::PollKey();
    if (key.empty()) continue;
    char line[40];
    const unsigned shift = console::ReadBiosByte(console::kShiftStateOffset);
    if (key.size() == 2)
      std::snprintf(line, sizeof line, "%03d K=00:%02X S=%02X", count % 1000,
                    static_cast<unsigned char>(key[1]), shift);
    else
      std::snprintf(line, sizeof line, "%03d K=%02X S=%02X", count % 1000,
                    static_cast<unsigned char>(key[0]), shift);
    Show(line);
    if (key == "Q") console::EndProgram(0);
    if (key == "!") console::FatalError("Test failure");
    if (key == "#") {
      console::MoveCursor(24, 1);
      const int n = console::ReadIntegerLine();
      Show("NUMBER " + std::to_string(n));
    }
  }
}

}  // namespace

int main() { return console::RunOnTerminal({"KEYECHO", "keyecho", KeyEcho, nullptr}); }
