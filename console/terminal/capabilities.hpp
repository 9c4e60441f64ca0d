// What the terminal can do, told by its environment and by its answers to the start-up
// questions: the colours to ask for, synchronized output, and the xterm key modes to set with
// what puts each back. Pure: the backend gathers the answers and acts on the decisions.
#pragma once

#include <array>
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
  std::optional<std::string> name;    // XTVERSION: "XTerm(379)", "kitty(0.26.5)"
  std::optional<int> cursorStyle;     // DECRQSS of DECSCUSR: the terminal's cursor style
  bool complete = false;              // the primary device attributes came: all is said
};

// The answers to the palette questions (OSC 4 of the 16 colours), each as the terminal gave
// it ("rgb:cdcd/0000/0000"), empty where none came.
using PaletteAnswers = std::array<std::optional<std::string>, 16>;

// TERM=linux and its variants, or a virtual console: the Linux console.
bool IsLinuxConsole(const TerminalEnvironment& environment);

// The exact VGA colours where the terminal shows 24-bit colour (COLORTERM says so, TERM names a
// terminal that always does, or its name, version or attributes show one), else the nearest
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

// XTVERSION and DECRQSS go to every terminal but the Linux console, which would print them.
bool AsksStrings(const TerminalEnvironment& environment);

// With only the 16 palette colours, the palette is asked for (once the answers are complete)
// so that it can be made the VGA's for the run and put back exactly.
bool AsksPalette(const TerminalEnvironment& environment, const TerminalAnswers& answers);
// The VGA's colours in the 16 palette entries, and what puts back each as it was: the colour
// the terminal reported, or its reset (OSC 104) where it did not answer. None where no entry
// was answered: a terminal that cannot tell its palette keeps it.
std::optional<ModeChange> PaletteChange(const PaletteAnswers& palette);

// The PC's cursor, a blinking underline (DECSCUSR 3), once the answers are complete, put back
// as DECRQSS reported it or else by the terminal's default (0). None on the Linux console.
std::optional<ModeChange> CursorShape(const TerminalEnvironment& environment,
                                      const TerminalAnswers& answers);

// The first layout that console-setup's file (/etc/default/keyboard) names in XKBLAYOUT, or
// empty where it names none: "us" for XKBLAYOUT="us,de".
std::string FirstKeyboardLayout(std::string_view keyboardFile);

// Whether to tell the user, at the end, that keys were taken by the characters they type and
// not by their position: there is no kitty protocol, and either characters outside ASCII came
// or the system's keyboard layout (empty: unknown) is not the US one. `droppedNonAscii` leaves
// out U+0080..U+00FF inside a multiplexer, where they are Alt with an ASCII key.
bool KeyPositionsUnknown(bool kittyProtocol, bool droppedNonAscii, std::string_view systemLayout);

}  // namespace console
