// A test-only program: asks the terminal for the modes a run changes and writes the answers
// to the file it is given, one line, so that a test can see the terminal is as it was before.
// DECRQM of xterm's Num Lock handling (1035), Alt sending ESC (1036), the alternate screen
// (1049), the cursor (25) and the keypad (66), XTQMODKEYS, the text area's size, the cursor's
// style (DECRQSS); then the device attributes, which end the answers.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const std::string_view query =
      "\x1b[?1035$p\x1b[?1036$p\x1b[?1049$p\x1b[?25$p\x1b[?66$p\x1b[?4m\x1b[18t"
      "\x1bP$q q\x1b\\\x1b[c";
  (void)!::write(STDOUT_FILENO, query.data(), query.size());
  std::string answers;
  // The device attributes come last: "CSI ? ... c".
  while (answers.find('c', answers.rfind("\x1b[?")) == std::string::npos) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 3000) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<size_t>(n));
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  for (const char c : answers) std::fputc(c == '\x1b' ? '^' : c, out);
  std::fputc('\n', out);
  return std::fclose(out) == 0 ? 0 : 1;
}
