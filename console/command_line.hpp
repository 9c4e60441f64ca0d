// The command lines of both programs, in the GNU style: long options with unique prefixes,
// `--name=value` or `--name value`, short options (`-C DIR`, `-CDIR`), `--` before operands,
// operands anywhere. --help and --version are every program's. Parsing is pure; only
// HandleCommandLine prints.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct OptionSpec {
  const char* name;                // long name without the dashes: "directory"
  char shortName = 0;              // 'C', or 0 for none
  const char* argument = nullptr;  // "DIR" when the option takes a value, else none
  const char* help = "";           // one line for --help
};

struct CommandInfo {
  const char* command;                       // "varncfg"
  const char* summary;                       // one line: what the program does
  const char* description;                   // a few lines for --help, each ending in a line end
  std::span<const OptionSpec> options = {};  // besides --help and --version
  const char* synopsis = "[OPTION]...";      // after the command in the usage line
  int maxOperands = 0;                       // operands (FILE, say) the program takes at most
};

struct CommandLine {
  struct Given {
    std::string name;  // the long name
    std::string value;
  };
  std::vector<Given> options;  // in the order given
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  // The value of the last one given.
  std::optional<std::string> Value(std::string_view name) const;
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;  // empty when the arguments are well-formed
};

// The arguments after the command's own name. --help and --version come back as options.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args, const CommandInfo& info);

// The text --help prints.
std::string HelpText(const CommandInfo& info);

// Prints "<command>: <message> (see '<command> --help')" on stderr; returns 2, the status of a
// refused command line.
int RefuseCommandLine(const CommandInfo& info, std::string_view message);

// Prints TEXT on standard output and closes it, for an option that prints and exits. Returns 0
// when all of it was written; else "<command>: write error: <reason>" on stderr and 1. A
// closed pipe ends the program by SIGPIPE, quietly, where SIGPIPE has its default action (the
// shell's own); where it is ignored the EPIPE is a write error like any other.
int PrintAndCloseStdout(const char* command, std::string_view text);

// Parses argv: --help and --version print (PrintAndCloseStdout), a malformed line is refused (one
// line on stderr, 2). Returns the exit status when the program must not run, else the parsed line.
struct HandledCommandLine {
  std::optional<int> exitStatus;
  CommandLine line;
};
HandledCommandLine HandleCommandLine(int argc, char** argv, const CommandInfo& info);

}  // namespace console
