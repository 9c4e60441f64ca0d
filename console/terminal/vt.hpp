// The control sequences the console sends to the terminal, by name: ECMA-48, the DEC private
// modes as xterm has them, and the kitty keyboard protocol. A sequence with a number in it is
// made where it is used, from kCsi, the number and its final byte.
#pragma once

#include <string_view>

namespace console::vt {

inline constexpr std::string_view kCsi = "\x1b[";

// The screen and the cursor.
inline constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
inline constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";
// Default colours, cursor home, everything erased: the 80x25 area and all beyond it.
inline constexpr std::string_view kClearAll = "\x1b[0m\x1b[H\x1b[2J";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kEraseAll = "\x1b[2J";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECSCUSR 3: the PC's cursor, a blinking underline.
inline constexpr std::string_view kCursorUnderlineBlinking = "\x1b[3 q";

// The numeric keypad sends its own sequences in application mode.
inline constexpr std::string_view kKeypadApplication = "\x1b=";
inline constexpr std::string_view kKeypadNumeric = "\x1b>";

// Synchronized output (mode 2026): the terminal shows what comes between as one picture.
inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// Kitty keyboard flags, pushed and popped per screen. Disambiguate (1), alternate keys (4),
// every key as an escape code (8): Esc, keypad keys and modifier combinations come
// unambiguously, and Scroll Lock is reported at all.
inline constexpr std::string_view kKittyPush = "\x1b[>13u";
inline constexpr std::string_view kKittyPop = "\x1b[<u";

// xterm's modifyOtherKeys at level 2: Ctrl+1, Ctrl+= and the like come as CSI 27 ; m ; code ~.
// The reset form gives the resource's value back.
inline constexpr std::string_view kModifyOtherKeysOn = "\x1b[>4;2m";
inline constexpr std::string_view kModifyOtherKeysReset = "\x1b[>4m";

// Questions; the answers arrive with the input.
inline constexpr std::string_view kQueryKittyFlags = "\x1b[?u";
inline constexpr std::string_view kQuerySynchronizedOutput = "\x1b[?2026$p";
// DECRQM of xterm's special Num Lock handling and of Alt sending ESC.
inline constexpr std::string_view kQueryNumLockKeypad = "\x1b[?1035$p";
inline constexpr std::string_view kQueryAltSendsEscape = "\x1b[?1036$p";
// XTQMODKEYS: the value of modifyOtherKeys (xterm only).
inline constexpr std::string_view kQueryModifyOtherKeys = "\x1b[?4m";
// XTVERSION: the terminal's name and version, as a DCS string.
inline constexpr std::string_view kQueryVersion = "\x1b[>0q";
// DECRQSS of DECSCUSR: the cursor style, as a DCS string.
inline constexpr std::string_view kQueryCursorStyle = "\x1bP$q q\x1b\\";
// Secondary device attributes: which terminal and version.
inline constexpr std::string_view kQuerySecondaryAttributes = "\x1b[>c";
// OSC 4 of a palette entry: "\x1b]4;" index ";?\a". BEL, not ST: some terminals end their
// answer to ST with a lone ESC.
// Primary device attributes: every terminal answers, and answers in order, so this ends a round.
inline constexpr std::string_view kQueryDeviceAttributes = "\x1b[c";

}  // namespace console::vt
