/*
 * Turns argv into options and operands, and answers --help, --version and malformed lines itself.
 * HandleCommandLine passes the arguments to ParseCommandLine, which looks options up by FindLong
 * and FindShort and stops at the first error. The same option list, from AllOptions, drives both
 * the lookup and HelpText, so an added OptionSpec is parsed and documented together. Options are
 * stored under their full long name however they were typed, which is what Has and Value search
 * for.
 */
#include "console/command_line.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/quote.hpp"

namespace console {
namespace {

constexpr OptionSpec kHelp{"help", 0, nullptr, "show this help and exit"};
constexpr OptionSpec kVersion{"version", 0, nullptr, "show the version and exit"};

// The pointers refer to the caller's option array and the two constants above, so that array must
// outlive the list. The order here is the order of the help text.
std::vector<const OptionSpec*> AllOptions(const CommandInfo& info) {
  std::vector<const OptionSpec*> all;
  for (const OptionSpec& option : info.options) all.push_back(&option);
  all.push_back(&kHelp);
  all.push_back(&kVersion);
  return all;
}

// An exact name, or the one option the prefix begins; none when unknown or ambiguous.
const OptionSpec* FindLong(const std::vector<const OptionSpec*>& all, std::string_view name,
                           std::string& error) {
  const OptionSpec* found = nullptr;
  int matches = 0;
  for (const OptionSpec* option : all) {
    const std::string_view candidate(option->name);
    // An exact name wins at once, even if it also begins a longer one: with "dir" and "directory"
    // declared, --dir is not ambiguous.
    if (candidate == name) return option;
    if (candidate.starts_with(name)) {
      found = option;
      ++matches;
    }
  }
  // An empty name, as in "--=x", begins every option and so is refused as ambiguous, because help
  // and version are both in the list.
  if (matches == 1) return found;
  error = std::string(matches == 0 ? "unknown option " : "ambiguous option ") +
          QuoteName("--" + std::string(name));
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<const OptionSpec*>& all, char c) {
  for (const OptionSpec* option : all)
    if (option->shortName != 0 && option->shortName == c) return option;
  return nullptr;
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const Given& given) { return given.name == name; });
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  // Searched from the back so that a repeated option's last value wins. An option that takes no
  // value yields an empty string here, not nullopt.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->name == name) return it->value;
  return std::nullopt;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args,
                                   const CommandInfo& info) {
  ParsedCommandLine parsed;
  const std::vector<const OptionSpec*> all = AllOptions(info);
  bool onlyOperands = false;
  for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument count as operands, as does everything after "--".
    if (onlyOperands || arg == "-" || !arg.starts_with("-")) {
      parsed.line.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::string_view body = arg.substr(2);
      const size_t equals = body.find('=');
      // Only the first '=' separates, so "--name=a=b" has the value "a=b". Without one, equals is
      // npos and the whole body is the name.
      const std::string_view name = body.substr(0, equals);
      const OptionSpec* option = FindLong(all, name, parsed.error);
      if (option == nullptr) break;
      std::string value;
      if (option->argument == nullptr) {
        if (equals != std::string_view::npos) {
          parsed.error =
              "option " + QuoteName(std::string("--") + option->name) + " takes no value";
          break;
        }
      } else if (equals != std::string_view::npos) {
        // "--name=" gives an empty value and does not take the next argument.
        value = std::string(body.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even "--" or one that starts with a
        // dash; advancing i keeps the outer loop from parsing it again.
        value = std::string(args[++i]);
      } else {
        parsed.error =
            "option " + QuoteName(std::string("--") + option->name) + " needs " + option->argument;
        break;
      }
      parsed.line.options.push_back({option->name, std::move(value)});
      continue;
    }
    // One or more short options: "-C DIR", "-CDIR".
    for (size_t k = 1; k < arg.size(); ++k) {
      const OptionSpec* option = FindShort(all, arg[k]);
      if (option == nullptr) {
        parsed.error = "unknown option " + QuoteName(std::string("-") + arg[k]);
        // This leaves only the loop over the letters; the outer loop then ends because its
        // condition tests parsed.error.
        break;
      }
      std::string value;
      if (option->argument != nullptr) {
        if (k + 1 < arg.size()) {
          // The rest of the argument is the value, with no '=' removed: "-C=DIR" yields "=DIR".
          value = std::string(arg.substr(k + 1));
        } else if (i + 1 < args.size()) {
          value = std::string(args[++i]);
        } else {
          parsed.error =
              "option " + QuoteName(std::string("-") + arg[k]) + " needs " + option->argument;
          break;
        }
        parsed.line.options.push_back({option->name, std::move(value)});
        break;
      }
      parsed.line.options.push_back({option->name, {}});
    }
  }
  // Counted after the loop so that --help or --version anywhere on the line excuses surplus
  // operands. The message names the first one too many: with maxOperands 1, that is operands[1].
  if (parsed.error.empty() && !parsed.line.Has("help") && !parsed.line.Has("version") &&
      parsed.line.operands.size() > static_cast<size_t>(info.maxOperands)) {
    parsed.error = "unexpected argument " +
                   QuoteName(parsed.line.operands[static_cast<size_t>(info.maxOperands)]);
  }
  return parsed;
}

std::string HelpText(const CommandInfo& info) {
  std::string text = std::string("Usage: ") + info.command + " " + info.synopsis + "\n" +
                     info.summary + "\n\n" + info.description + "\nOptions:\n";
  std::vector<std::string> left;
  size_t width = 0;
  const std::vector<const OptionSpec*> all = AllOptions(info);
  for (const OptionSpec* option : all) {
    // Both forms are six characters wide, so the long names line up with or without a short one.
    std::string column = option->shortName != 0 ? std::string("  -") + option->shortName + ", "
                                                : std::string("      ");
    column += std::string("--") + option->name;
    if (option->argument != nullptr) column += std::string("=") + option->argument;
    width = std::max(width, column.size());
    left.push_back(std::move(column));
  }
  for (size_t i = 0; i < all.size(); ++i) {
    // Padding needs the widest column, hence the second pass. With just the two built-in options
    // the widest is "      --version", 15 characters, so the help starts after 17.
    left[i].resize(width + 2, ' ');
    text += left[i] + all[i]->help + "\n";
  }
  return text;
}

int RefuseCommandLine(const CommandInfo& info, std::string_view message) {
  // A string_view need not end in a null byte, so its length is passed as the precision, which
  // printf expects as an int.
  std::fprintf(stderr, "%s: %.*s (see '%s --help')\n", info.command,
               static_cast<int>(message.size()), message.data(), info.command);
  return 2;
}

int PrintAndCloseStdout(const char* command, std::string_view text) {
  int error = 0;
  // The flush brings out errors that buffering would hide. EIO stands in when errno is 0, since
  // error = 0 means success below.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    error = errno != 0 ? errno : EIO;
  // The close can fail too (a full disk seen late, a network file system).
  if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0) return 0;
  std::fprintf(stderr, "%s: write error: %s\n", command, std::strerror(error));
  return 1;
}

HandledCommandLine HandleCommandLine(int argc, char** argv, const CommandInfo& info) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  HandledCommandLine handled;
  ParsedCommandLine parsed = ParseCommandLine(args, info);
  // Errors are tested first, so "--help --bogus" is refused instead of printing the help; --help
  // in turn comes before --version.
  if (!parsed.error.empty()) {
    handled.exitStatus = RefuseCommandLine(info, parsed.error);
  } else if (parsed.line.Has("help")) {
    handled.exitStatus = PrintAndCloseStdout(info.command, HelpText(info));
  } else if (parsed.line.Has("version")) {
    handled.exitStatus =
        PrintAndCloseStdout(info.command, std::string(info.command) + " " VARN_VERSION "\n");
  }
  // Moved only after the tests above have read it. The line is handed over even when exitStatus is
  // set, so callers must check exitStatus first.
  handled.line = std::move(parsed.line);
  return handled;
}

}  // namespace console
