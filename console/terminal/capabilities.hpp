// What the terminal can do, told by its environment and by its answers to the start-up
// questions: the colours to ask for, synchronized output, and the xterm key modes to set with
// what puts each back. Pure: the backend gathers the answers and acts on the decisions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/presenter.hpp"

namespace console {

struct TerminalEnvironment {
  std::string term;             // TERM
  std::string colourTerm;       // COLORTERM
  int xtermVersion = 0;         // XTERM_VERSION, which xterm gives its children: "XTerm(379)"
  bool multiplexed = false;     // inside tmux or screen (TMUX, STY), which answer for themselves
  bool virtualConsole = false;  // the input is a Linux virtual console, whatever TERM says
};

// The answers to the start-up questions, empty where none came. The DECRQM answers are 0 (no
// such mode), 1 (set), 2 (reset), 3 (always set) or 4 (always reset).
struct TerminalAnswers {
  std::optional<int> kittyFlags;          // the kitty keyboard protocol is spoken
  std::optional<int> synchronizedOutput;  // DECRQM 2026
  std::optional<int> numLockKeypad;   // DECRQM 1035: xterm's Num Lock turns keypad keys into digits
  std::optional<int> altSendsEscape;  // DECRQM 1036: xterm's Alt sends ESC first
  std::optional<int> terminalKind;    // secondary device attributes: 41 is xterm
  int terminalVersion = 0;            // and its version (xterm: the patch number)
  bool complete = false;              // the primary device attributes came: all is said
};

// TERM=linux and its variants, or a virtual console: the Linux console.
bool IsLinuxConsole(const TerminalEnvironment& environment);

// The exact VGA colours where the terminal shows 24-bit colour (COLORTERM says so, TERM names a
// terminal that always does, xterm says it is one, or the answers show one), else the nearest
// 256-colour entries for a 256-colour TERM, else the 16 palette colours (the Linux console's own
// way on TERM=linux).
ColourMode ChooseColourMode(const TerminalEnvironment& environment, const TerminalAnswers& answers);
TerminalCapabilities ChooseCapabilities(const TerminalEnvironment& environment,
                                        const TerminalAnswers& answers);

struct ModeChange {
  std::string on;   // sent to set the mode
  std::string off;  // sent on leaving: the terminal's state before
  friend bool operator==(const ModeChange&, const ModeChange&) = default;
};

// The xterm modes that make the keyboard arrive as a PC's, once the answers are complete:
// keypad keys stay keypad keys with Num Lock on (1035 reset), Alt sends ESC first (1036 set),
// and modifyOtherKeys level 2 tells Ctrl+1 from 1. A DEC mode is set only where the terminal
// reported it and left as it reported it; modifyOtherKeys, which has no DECRQM, is left by its
// reset form until XTQMODKEYS tells its value. None under the kitty keyboard protocol, which
// supersedes them (kitty logs each as unsupported), and none on the Linux console.
std::vector<ModeChange> KeyModes(const TerminalEnvironment& environment,
                                 const TerminalAnswers& answers);
// xterm answers XTQMODKEYS; others may log it as unknown, so only xterm is asked.
bool AsksModifyOtherKeys(const TerminalAnswers& answers);
// What puts modifyOtherKeys back once XTQMODKEYS has told its value (nothing: the reset form).
std::string ModifyOtherKeysUndo(std::optional<int> reported);

// Whether to tell the user, at the end, that keys were taken by the characters they type and
// not by their position: there is no kitty protocol, and either characters outside ASCII came
// or the system's keyboard layout (empty: unknown) is not the US one.
bool KeyPositionsUnknown(bool kittyProtocol, bool droppedNonAscii, std::string_view systemLayout);

}  // namespace console
