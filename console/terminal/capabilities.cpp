#include "console/terminal/capabilities.hpp"

#include "console/terminal/vt.hpp"

namespace console {
namespace {

// Terminals that show 24-bit colour in every version, by the TERM they set.
constexpr std::string_view kDirectColourTerms[] = {
    "xterm-kitty", "foot", "foot-extra", "wezterm", "alacritty", "xterm-ghostty", "contour",
};

// xterm shows 24-bit colour exactly since patch 331.
constexpr int kXtermKind = 41;
constexpr int kXtermDirectColourVersion = 331;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The DEC private modes that make keys arrive as a PC's, and the state each is wanted in.
struct DecKeyMode {
  int mode;
  bool set;
  std::optional<int> TerminalAnswers::*reported;
};
constexpr DecKeyMode kDecKeyModes[] = {
    {1035, false, &TerminalAnswers::numLockKeypad},
    {1036, true, &TerminalAnswers::altSendsEscape},
};

std::string DecMode(int mode, bool set) {
  return std::string(vt::kCsi) + '?' + std::to_string(mode) + (set ? 'h' : 'l');
}

}  // namespace

bool IsLinuxConsole(const TerminalEnvironment& environment) {
  return environment.virtualConsole || environment.term.starts_with("linux");
}

ColourMode ChooseColourMode(const TerminalEnvironment& environment,
                            const TerminalAnswers& answers) {
  if (IsLinuxConsole(environment)) return ColourMode::Linux16;
  const std::string_view term = environment.term;
  if (environment.colourTerm == "truecolor" || environment.colourTerm == "24bit")
    return ColourMode::Rgb;
  if (Contains(term, "-direct")) return ColourMode::Rgb;
  for (const std::string_view known : kDirectColourTerms)
    if (term == known) return ColourMode::Rgb;
  // xterm's own variable, known before any answer; a multiplexer started from xterm keeps it.
  if (environment.xtermVersion >= kXtermDirectColourVersion && term.starts_with("xterm") &&
      !environment.multiplexed)
    return ColourMode::Rgb;
  // Every terminal that speaks the kitty keyboard protocol shows 24-bit colour.
  if (answers.kittyFlags) return ColourMode::Rgb;
  if (answers.terminalKind == kXtermKind && answers.terminalVersion >= kXtermDirectColourVersion)
    return ColourMode::Rgb;
  if (Contains(term, "256col")) return ColourMode::Cube256;
  return ColourMode::Ansi16;
}

TerminalCapabilities ChooseCapabilities(const TerminalEnvironment& environment,
                                        const TerminalAnswers& answers) {
  TerminalCapabilities capabilities;
  capabilities.colours = ChooseColourMode(environment, answers);
  capabilities.synchronizedOutput =
      answers.synchronizedOutput == 1 || answers.synchronizedOutput == 2;
  return capabilities;
}

std::vector<ModeChange> KeyModes(const TerminalEnvironment& environment,
                                 const TerminalAnswers& answers) {
  std::vector<ModeChange> changes;
  if (!answers.complete || answers.kittyFlags || IsLinuxConsole(environment)) return changes;
  for (const DecKeyMode& key : kDecKeyModes) {
    const std::optional<int> reported = answers.*key.reported;
    // 0: the terminal has no such mode; 3 and 4: it cannot be changed.
    if (reported != 1 && reported != 2) continue;
    const bool wasSet = reported == 1;
    if (wasSet != key.set)
      changes.push_back({DecMode(key.mode, key.set), DecMode(key.mode, wasSet)});
  }
  changes.push_back({std::string(vt::kModifyOtherKeysOn), ModifyOtherKeysUndo(std::nullopt)});
  return changes;
}

bool AsksModifyOtherKeys(const TerminalAnswers& answers) {
  return answers.terminalKind == kXtermKind;
}

std::string ModifyOtherKeysUndo(std::optional<int> reported) {
  if (!reported) return std::string(vt::kModifyOtherKeysReset);
  return std::string(vt::kCsi) + ">4;" + std::to_string(*reported) + 'm';
}

bool KeyPositionsUnknown(bool kittyProtocol, bool droppedNonAscii, std::string_view systemLayout) {
  if (kittyProtocol) return false;
  if (droppedNonAscii) return true;
  return !systemLayout.empty() && systemLayout != "us";
}

}  // namespace console
