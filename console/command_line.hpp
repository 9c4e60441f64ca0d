// The command line both programs accept: nothing, --help or --version.
#pragma once

#include <optional>

namespace console {

struct CommandInfo {
  const char* command;      // "varncfg"
  const char* summary;      // one line: what the program does
  const char* description;  // a few lines for --help
};

// Handles --help and --version (exit 0) and refuses anything else (usage on stderr, exit 2).
// Returns the exit status when the program must not run, nothing when it runs.
std::optional<int> HandleCommandLine(int argc, char** argv, const CommandInfo& info);

}  // namespace console
