// varncfg's command line: the full-screen run, from the built-in keys or (--edit) from an
// existing file's, into the current directory or -C DIR; or --show, which prints a file.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "config/config_listing.hpp"
#include "config/config_record.hpp"
#include "config/varncfg.hpp"
#include "console/command_line.hpp"
#include "console/file_head.hpp"
#include "console/launch.hpp"
#include "console/quote.hpp"
#include "console/replace_file.hpp"

namespace {

constexpr console::OptionSpec kOptions[] = {
    {"directory", 'C', "DIR", "write VARN_FAL.CFG into DIR, not the current directory"},
    {"edit", 0, nullptr, "start from FILE's keys (default: VARN_FAL.CFG in DIR)"},
    {"show", 0, nullptr, "print the keys of FILE (default as for --edit) and exit"},
    {"raw", 0, nullptr, "with --show, add the file's 15 bytes in hexadecimal"},
};

const std::vector<console::OptionSpec> kAllOptions = console::WithDisplayOptions(kOptions);

const console::CommandInfo kInfo{
    "varncfg",
    "Assign keys to a joystick's coolie hat and buttons #3 and #4.",
    "Walks through full-screen panels in an 80x25 terminal or a window of its own,\n"
    "shows the built-in key assignments, lets you assign a key to each hat event and\n"
    "button, asks for the hat tolerance (3..15) and writes VARN_FAL.CFG into the\n"
    "current directory (or DIR). An existing VARN_FAL.CFG is replaced only when the\n"
    "new one is complete. --edit starts from an existing file's keys; --show prints\n"
    "them without the screen.\n",
    kAllOptions,
    "[OPTION]... [FILE]",
    1};

struct Target {
  int directoryFd = AT_FDCWD;
  std::string directoryName;  // as given; empty for the current directory
};

std::string InDirectory(const Target& target, const std::string& name) {
  if (target.directoryName.empty()) return name;
  return target.directoryName + (target.directoryName.back() == '/' ? "" : "/") + name;
}

// The configuration in FILE, or in VARN_FAL.CFG where the run writes; nothing after the
// one-line error on stderr.
std::optional<varncfg::DecodedRecord> ReadConfig(const console::CommandLine& line,
                                                 const Target& target, std::string& bytes) {
  const bool named = !line.operands.empty();
  const std::string path = named ? line.operands[0] : std::string(varncfg::kConfigFileName);
  const std::string shown = named ? path : InDirectory(target, path);
  // One byte past the record tells a longer file without reading all of it.
  const console::FileHead head =
      console::ReadFileHead(named ? AT_FDCWD : target.directoryFd, path, varncfg::kRecordSize + 1);
  if (!head.error.empty()) {
    std::fprintf(stderr, "%s\n", varncfg::CannotReadFile(shown, head.error).c_str());
    return std::nullopt;
  }
  varncfg::DecodedRecord decoded = varncfg::DecodeConfigRecord(head.bytes);
  if (decoded.error) {
    std::fprintf(stderr, "%s\n", varncfg::NotAConfigFile(shown, decoded.error).c_str());
    return std::nullopt;
  }
  bytes = head.bytes;
  return decoded;
}

// Before anything is drawn: a run whose file cannot go where it goes would lose its work at
// the end. The file is made and abandoned as the run would make it; 0, or the status after the
// one-line refusal. The write at the end keeps its own errors, for what changes meanwhile.
int RefuseUnwritable(const Target& target) {
  console::ReplacingFile probe;
  const console::FileError error = probe.Create(target.directoryFd, varncfg::kConfigFileName);
  probe.Abandon();
  if (error == console::FileError::None) return 0;
  const int reason = probe.SystemError();
  const std::string path =
      console::PathInDirectory(target.directoryFd, target.directoryName, varncfg::kConfigFileName);
  std::fprintf(stderr, "varncfg: cannot write %s: %s\n", console::QuoteName(path).c_str(),
               reason != 0 ? std::strerror(reason) : console::FileErrorMessage(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const console::HandledCommandLine command = console::HandleCommandLine(argc, argv, kInfo);
  if (command.exitStatus) return *command.exitStatus;
  const console::CommandLine& line = command.line;
  const bool show = line.Has("show");
  const bool edit = line.Has("edit");
  if (show && edit)
    return console::RefuseCommandLine(kInfo, "--show and --edit exclude each other");
  if (line.Has("raw") && !show) return console::RefuseCommandLine(kInfo, "--raw goes with --show");
  if (!line.operands.empty() && !show && !edit)
    return console::RefuseCommandLine(
        kInfo, "unexpected argument " + console::QuoteName(line.operands[0]));

  Target target;
  if (const std::optional<std::string> directory = line.Value("directory")) {
    // O_PATH: a directory we may write but not list still takes the file.
    target.directoryFd = ::open(directory->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target.directoryFd < 0) {
      std::perror(("varncfg: cannot use directory " + console::QuoteName(*directory)).c_str());
      return 2;
    }
    target.directoryName = *directory;
  }

  console::LaunchedProgram program{"VARNCFG", varncfg::RunVarncfg};
  if (show || edit) {
    std::string bytes;
    const std::optional<varncfg::DecodedRecord> decoded = ReadConfig(line, target, bytes);
    if (!decoded) return 1;
    if (show) {
      std::string text = varncfg::ListConfigRecord(decoded->slots);
      if (line.Has("raw")) text += "bytes: " + varncfg::HexLine(bytes) + "\n";
      return console::PrintAndCloseStdout(kInfo.command, text);
    }
    program.program = [start = decoded->slots] { varncfg::RunVarncfgFrom(start); };
  }
  if (const int status = RefuseUnwritable(target)) return status;
  program.directoryFd = target.directoryFd;
  program.directoryName = target.directoryName;
  return console::Launch(line, kInfo, program);
}
