// The floor under a paste: the terminal's bytes read and decoded into PC keys, nothing else.
// On a terminal in raw mode it answers Enter with ANSWER and ends at end of input, for the
// terminal bench to time as it times each stage of varncfg.
//   input_floor ANSWER
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "console/input_decoder.hpp"
#include "console/keyboard.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: input_floor ANSWER\n", stderr);
    return 2;
  }
  const std::string answer = argv[1];
  termios settings{};
  if (::tcgetattr(STDIN_FILENO, &settings) == 0) {
    ::cfmakeraw(&settings);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  }
  // The keys are kept as the console keeps them, in a queue.
  std::deque<console::KeyEvent> keys;
  console::InputDecoder decoder([&keys](console::KeyEvent key) { keys.push_back(key); },
                                [](console::TerminalReply) {});
  char buffer[4096];
  for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
    decoder.Add(std::string_view(buffer, static_cast<size_t>(n)));
    for (; !keys.empty(); keys.pop_front())
      if (keys.front().key == console::PcKey::Enter &&
          ::write(STDOUT_FILENO, answer.data(), answer.size()) < 0)
        return 1;
  }
  return 0;
}
