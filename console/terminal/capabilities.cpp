#include "console/terminal/capabilities.hpp"

#include <algorithm>

#include "console/terminal/vt.hpp"

namespace console {
namespace {

// Terminals that show 24-bit colour, by the TERM they set (exactly, or as its start), and
// where that is known from.
struct DirectColourTerm {
  std::string_view term;
  bool prefix;  // also the variants: "st-256color", "rxvt-unicode-256color"
};
constexpr DirectColourTerm kDirectColourTerms[] = {
    {"xterm-kitty", false},    // kitty: measured, 0.26
    {"foot", true},            // foot: its terminfo has RGB
    {"wezterm", false},        // WezTerm: its terminfo has RGB
    {"alacritty", false},      // Alacritty: measured by the run, 0.11
    {"xterm-ghostty", false},  // Ghostty: its terminfo has RGB
    {"contour", false},        // Contour: its terminfo has RGB
    {"st", false},             // st: measured, 0.9
    {"st-", true},
    {"rxvt-unicode", true},  // rxvt-unicode from 9.22 (2016, its changelog); measured, 9.30
    {"mlterm", true},        // mlterm: measured, 3.9
    {"konsole", true},       // Konsole: its terminfo entries konsole-direct and the like
    {"vte", true},           // VTE: from 0.36 (its news); measured, 0.70
};

// Secondary device attributes: the terminal's kind, and the version from which it shows
// 24-bit colour. 83 (GNU screen) and 84 (tmux) are left out: they pass on only what the
// terminal outside takes.
struct DirectColourKind {
  int kind;
  int version;
};
constexpr int kXtermKind = 41;
constexpr DirectColourKind kDirectColourKinds[] = {
    {kXtermKind, 331},  // xterm from patch 331 (its changelog); measured, 379
    {65, 3600},         // VTE from 0.36 (its news); measured 65;7006 from 0.70
};

// XTVERSION answers of terminals that show 24-bit colour: the name's start, and the version
// in parentheses that is needed (0: any).
struct DirectColourName {
  std::string_view start;
  int version;
};
constexpr DirectColourName kDirectColourNames[] = {
    {"XTerm(", 331},  // measured: XTerm(379)
    {"kitty(", 0},    // measured: kitty(0.26.5)
    {"foot(", 0},     // foot's XTVERSION: foot(1.13.1)
    {"WezTerm ", 0},  // WezTerm's XTVERSION: WezTerm 20230712-...
};

bool DirectColourByTerm(std::string_view term) {
  for (const DirectColourTerm& known : kDirectColourTerms)
    if (known.prefix ? term.starts_with(known.term) : term == known.term) return true;
  return false;
}

bool DirectColourByName(std::string_view name) {
  for (const DirectColourName& known : kDirectColourNames) {
    if (!name.starts_with(known.start)) continue;
    if (known.version == 0) return true;
    int version = 0;
    for (const char c : name.substr(known.start.size())) {
      if (c < '0' || c > '9') break;
      version = std::min(version * 10 + (c - '0'), 1'000'000);
    }
    return version >= known.version;
  }
  return false;
}

bool DirectColourByKind(int kind, int version) {
  for (const DirectColourKind& known : kDirectColourKinds)
    if (kind == known.kind) return version >= known.version;
  return false;
}

// A colour as a terminal reports it, safe to send back: "rgb:cdcd/0000/0000", "#cd0000".
bool PlainColourValue(std::string_view colour) {
  if (colour.empty() || colour.size() > 40) return false;
  for (const char c : colour) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == ':' || c == '/' || c == '#' || c == '.';
    if (!plain) return false;
  }
  return true;
}

std::string Hex2(uint32_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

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
  if (Contains(term, "-direct") || DirectColourByTerm(term)) return ColourMode::Rgb;
  // xterm's own variable, known before any answer; a multiplexer started from xterm keeps it.
  if (environment.xtermVersion >= 331 && term.starts_with("xterm") && !environment.multiplexed)
    return ColourMode::Rgb;
  // Every terminal that speaks the kitty keyboard protocol shows 24-bit colour.
  if (answers.kittyFlags) return ColourMode::Rgb;
  if (answers.name && DirectColourByName(*answers.name)) return ColourMode::Rgb;
  if (answers.terminalKind && DirectColourByKind(*answers.terminalKind, answers.terminalVersion))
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

bool AsksStrings(const TerminalEnvironment& environment) { return !IsLinuxConsole(environment); }

bool AsksPalette(const TerminalEnvironment& environment, const TerminalAnswers& answers) {
  return answers.complete && ChooseColourMode(environment, answers) == ColourMode::Ansi16;
}

std::optional<ModeChange> PaletteChange(const PaletteAnswers& palette) {
  bool answered = false;
  for (const auto& entry : palette) answered = answered || (entry && PlainColourValue(*entry));
  if (!answered) return std::nullopt;
  ModeChange change;
  for (int index = 0; index < 16; ++index) {
    // Entry 0..7 is ANSI colour `index`, 8..15 its bright form: the PC colour of that number.
    const int pc = AnsiColour(index) | (index & 8);
    const uint32_t rgb = VgaColour(pc);
    const std::string osc = "\x1b]4;" + std::to_string(index) + ';';
    change.on += osc + "rgb:" + Hex2(rgb >> 16) + '/' + Hex2(rgb >> 8) + '/' + Hex2(rgb) + '\a';
    const auto& reported = palette[static_cast<size_t>(index)];
    if (reported && PlainColourValue(*reported))
      change.off += osc + *reported + '\a';
    else
      change.off += "\x1b]104;" + std::to_string(index) + '\a';
  }
  return change;
}

std::optional<ModeChange> CursorShape(const TerminalEnvironment& environment,
                                      const TerminalAnswers& answers) {
  if (!answers.complete || IsLinuxConsole(environment)) return std::nullopt;
  const int own = answers.cursorStyle.value_or(0);
  return ModeChange{std::string(vt::kCursorUnderlineBlinking),
                    std::string(vt::kCsi) + std::to_string(own) + " q"};
}

std::string FirstKeyboardLayout(std::string_view keyboardFile) {
  constexpr std::string_view kKey = "XKBLAYOUT=";
  while (!keyboardFile.empty()) {
    const size_t end = keyboardFile.find('\n');
    std::string_view line = keyboardFile.substr(0, end);
    keyboardFile.remove_prefix(end == std::string_view::npos ? keyboardFile.size() : end + 1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    std::string value;
    for (const char c : line)
      if (c != '"') value += c;
    return value.substr(0, value.find(','));
  }
  return {};
}

bool KeyPositionsUnknown(bool kittyProtocol, bool droppedNonAscii, std::string_view systemLayout) {
  if (kittyProtocol) return false;
  if (droppedNonAscii) return true;
  return !systemLayout.empty() && systemLayout != "us";
}

}  // namespace console
