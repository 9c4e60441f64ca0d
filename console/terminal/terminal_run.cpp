// Placeholder until the terminal backend lands.
#include "console/terminal/terminal_run.hpp"

#include <cstdio>

namespace console {
int RunOnTerminal(const TerminalProgram& program) {
  std::fprintf(stderr, "%s: no terminal support in this build\n", program.command);
  return 1;
}
}  // namespace console
