// A test-only program for the terminal tests: shows every key PollKey reports with the lock
// bits of the shift-state byte and the buffer entry it came from (scan:character), one line
// per key. "Q" ends it, "!" is a fatal error, "#" asks for a number on row 24 with the cursor
// shown (Ctrl+C there is "*Break*"), "*" fills columns 31..80 of rows 2..23 with the next
// letter (a large frame), "%" gets SIGTERM as it ends. With KEYECHO_LOG set, each line also goes to
// that file, for terminals whose screen a test cannot read.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "console/terminal/terminal_run.hpp"

namespace {

int count = 0;
FILE* logFile = nullptr;

void Log(const std::string& line) {
  if (logFile == nullptr) return;
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

void Show(const std::string& line) {
  Log(line);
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
  Log("KEYECHO READY");
  for (;;) {
    // Taking a key moves only the head: the entry stays where the head was.
    const int head = console::ReadBiosByte(console::kBufferHeadOffset);
    const console::Text key = console::PollKey();
    if (key.empty()) continue;
    char line[40];
    const unsigned shift = console::ReadBiosByte(console::kShiftStateOffset);
    const unsigned scan = console::ReadBiosByte(head + 1), ch = console::ReadBiosByte(head);
    if (key.size() == 2)
      std::snprintf(line, sizeof line, "%03d K=00:%02X S=%02X E=%02X:%02X", count % 1000,
                    static_cast<unsigned char>(key[1]), shift, scan, ch);
    else
      std::snprintf(line, sizeof line, "%03d K=%02X S=%02X E=%02X:%02X", count % 1000,
                    static_cast<unsigned char>(key[0]), shift, scan, ch);
    Show(line);
    if (key == "Q") console::EndProgram(0);
    if (key == "%") {
      std::raise(SIGTERM);  // caught and recorded: no step of the run follows
      console::EndProgram(0);
    }
    if (key == "!") console::FatalError("Test failure");
    if (key == "*") {
      const std::string fill(50, static_cast<char>('A' + count % 26));
      for (int row = 2; row <= 23; ++row) {
        console::MoveCursor(row, 31);
        console::WriteText(fill);
      }
    }
    if (key == "#") {
      console::MoveCursor(24, 1);
      const int n = console::ReadIntegerLine();
      Show("NUMBER " + std::to_string(n));
    }
  }
}

}  // namespace

int main() {
  if (const char* path = std::getenv("KEYECHO_LOG")) logFile = std::fopen(path, "w");
  return console::RunOnTerminal({"KEYECHO", "keyecho", KeyEcho, nullptr});
}
