#include "console/command_line.hpp"

#include <cstdio>
#include <cstring>

namespace console {

std::optional<int> HandleCommandLine(int argc, char** argv, const CommandInfo& info) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("Usage: %s [--help | --version]\n%s\n\n%s", info.command, info.summary,
                info.description);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", info.command, VARN_VERSION);
    return 0;
  }
  std::fprintf(stderr, "Usage: %s [--help | --version]\n", info.command);
  return 2;
}

}  // namespace console
