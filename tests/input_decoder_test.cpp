/*
 * Feeds terminal byte streams to InputDecoder and checks the key events and terminal replies it
 * hands to its callbacks against tables of expected results. Many tests go through Decode, which
 * cuts the bytes into pieces, times out whatever is still held and returns both lists. Tests that
 * look between two bytes, at string answers or at dropped characters drive a decoder directly. The
 * kCases table is run whole and again in small pieces, so a row added there is checked for split
 * reads too. Stored takes a decoded key one step further, to its BiosPairFor entry, and the last
 * test replays saved inputs and checks only rules that hold for any bytes.
 */
#include "console/input_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace console {

namespace {

using namespace std::string_literals;
using enum PcKey;
using Keys = std::vector<KeyEvent>;

// Names a key and its modifiers and leaves the raw pair zero. A capital is not a key of its own:
// "A" is expected as key(A, kShift).
KeyEvent key(PcKey key, uint8_t mods = 0) { return {key, mods, {}}; }
// Carries the character and scan code itself, with None as the key and no modifiers, because these
// are already worked into the pair: keypad 5 is pair(0, 0x4C), and with Ctrl it is pair(0, 0x8F).
// The character comes first here, while Stored prints the scan code first.
KeyEvent pair(uint8_t ch, uint8_t scan) { return {None, 0, {ch, scan}}; }

// What one run handed to the callbacks, each list in order of arrival. The order of a key relative
// to a reply is not kept.
struct Decoded {
  Keys keys;
  std::vector<TerminalReply> replies;
};

// Feeds the bytes in pieces of `chunk` bytes (0: all at once), then times out like a
// terminal that has gone quiet.
Decoded Decode(const std::string& bytes, size_t chunk = 0, KeyDialect dialect = KeyDialect::Xterm) {
  // Both callbacks hold a reference to this, so it is declared before the decoder and outlives it.
  Decoded out;
  InputDecoder decoder([&](KeyEvent e) { out.keys.push_back(e); },
                       [&](TerminalReply r) { out.replies.push_back(r); }, dialect);
  // A piece longer than the input makes the loop below run once and hand over everything.
  if (chunk == 0) chunk = bytes.size() + 1;
  // substr clips the last piece: five bytes in pieces of 2 arrive as 2, 2 and 1. No timeout falls
  // between pieces.
  for (size_t i = 0; i < bytes.size(); i += chunk)
    decoder.Add(std::string_view(bytes).substr(i, chunk));
  // The timeout has to settle whatever is held: a lone ESC becomes Esc, while an unfinished
  // "\x1b[1;5" gives nothing. Bytes still pending after it fail the test, whatever the input was.
  if (decoder.Pending()) decoder.Timeout();
  EXPECT_FALSE(decoder.Pending());
  return out;
}

// The bytes are a std::string because a row may contain a NUL, which needs the s suffix on its
// literal; a plain literal would be cut off there.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// The modifier parameter is one more than a bit mask of Shift 1, Alt 2 and Ctrl 4: 8 means 7, all
// three, and 130 means 129, a lock bit plus Shift. A row with no keys says that its bytes must
// vanish. Some literals are broken in two, or use \033, because a hex escape swallows every hex
// digit after it: "\xa9a" would be one escape, not a byte and a letter.
const Case kCases[] = {
    // Plain bytes.
    {"letter", "a", {key(A)}},
    {"capital", "A", {key(A, kShift)}},
    {"shifted digit", "!", {key(Digit1, kShift)}},
    {"ctrl letter", "\x01\x1a", {key(A, kCtrl), key(Z, kCtrl)}},
    {"enter cr and lf", "\r\n", {key(Enter), key(Enter)}},
    {"tab", "\t", {key(Tab)}},
    {"backspace del and bs", "\x7f\x08", {key(Backspace), key(Backspace)}},
    {"nul", "\0"s, {key(Digit2, kCtrl)}},
    {"ctrl punctuation",
     "\x1c\x1d\x1e\x1f",
     {key(Backslash, kCtrl), key(RightBracket, kCtrl), key(Digit6, kCtrl), key(Minus, kCtrl)}},
    // Legacy xterm function keys.
    {"ss3 F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key(F1), key(F2), key(F3), key(F4)}},
    {"csi F5..F12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {key(F5), key(F6), key(F10), key(F11), key(F12)}},
    {"modified F1..F4",
     "\x1b[1;2P\x1b[1;5S\x1b[1;3Q",
     {key(F1, kShift), key(F4, kCtrl), key(F2, kAlt)}},
    {"modified F3 in its CSI form", "\x1b[1;5R\x1b[R", {key(F3, kCtrl), key(F3)}},
    {"modified tilde keys",
     "\x1b[24;2~\x1b[15;3~\x1b[21;8~",
     {key(F12, kShift), key(F5, kAlt), key(F10, kShift | kAlt | kCtrl)}},
    {"meta and super ignored", "\x1b[15;9~", {key(F5)}},
    // Cursor and editing keys.
    {"cursor csi and ss3", "\x1b[A\x1b[B\x1bOC\x1bOD", {key(Up), key(Down), key(Right), key(Left)}},
    {"modified cursor", "\x1b[1;5C\x1b[1;2A", {key(Right, kCtrl), key(Up, kShift)}},
    {"home end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", {key(Home), key(End), key(Home), key(End)}},
    {"home end tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {key(Home), key(End), key(Home), key(End)}},
    {"editing keys",
     "\x1b[2~\x1b[3;5~\x1b[5~\x1b[6~",
     {key(Insert), key(Delete, kCtrl), key(PageUp), key(PageDown)}},
    {"shift tab", "\x1b[Z", {key(Tab, kShift)}},
    // Linux console.
    {"linux F1..F5", "\x1b[[A\x1b[[C\x1b[[E", {key(F1), key(F3), key(F5)}},
    {"linux shifted F3..F10",
     "\x1b[25~\x1b[29~\x1b[34~",
     {key(F3, kShift), key(F6, kShift), key(F10, kShift)}},
    // Keypad 5 as "begin" comes only with Num Lock off: its Num Lock off entries, Shift
    // giving the digit and Alt nothing, as on the PC.
    {"keypad 5 with Num Lock off",
     "\x1b[G\x1b[E\x1bOE\x1b[1;5E\x1b[1;2E\x1b[1;3E",
     {pair(0, 0x4C), pair(0, 0x4C), pair(0, 0x4C), pair(0, 0x8F), pair('5', 0x4C)}},
    // Application keypad mode.
    {"keypad digits", "\x1bOp\x1bOw\x1bOy", {key(Keypad0), key(Keypad7), key(Keypad9)}},
    {"keypad operators",
     "\x1bOn\x1bOo\x1bOj\x1bOm\x1bOk\x1bOM\x1bOX",
     {key(KeypadPoint), key(KeypadSlash), key(KeypadStar), key(KeypadMinus), key(KeypadPlus),
      key(KeypadEnter), key(Equals)}},
    {"keypad with modifier", "\x1bO5M", {key(KeypadEnter, kCtrl)}},
    // modifyOtherKeys.
    {"modify other keys",
     "\x1b[27;5;9~\x1b[27;2;13~\x1b[27;6;65~",
     {key(Tab, kCtrl), key(Enter, kShift), key(A, kCtrl | kShift)}},
    // Alt as an ESC prefix.
    {"alt letter", "\033a\033A", {key(A, kAlt), key(A, kAlt | kShift)}},
    {"alt control", "\x1b\r\x1b\x7f", {key(Enter, kAlt), key(Backspace, kAlt)}},
    {"esc esc", "\x1b\x1b", {key(Esc), key(Esc)}},
    {"esc then a sequence", "\x1b\x1b[A", {key(Esc), key(Up)}},
    {"lone esc times out", "\x1b", {key(Esc)}},
    {"alt bracket times out", "\x1b[", {key(LeftBracket, kAlt)}},
    {"alt shift O times out", "\x1bO", {key(O, kAlt | kShift)}},
    // tmux sends Alt+[ and the key after it in one piece.
    {"alt bracket glued to the next key",
     "\x1b[x\x1b[\r\x1b[~\x1b[u\x1b]y",
     {key(LeftBracket, kAlt), key(X), key(LeftBracket, kAlt), key(Enter), key(LeftBracket, kAlt),
      key(Backquote, kShift), key(LeftBracket, kAlt), key(U), key(RightBracket, kAlt), key(Y)}},
    // Characters the PC does not have.
    {"utf-8 dropped whole",
     "\xc3\xa9"
     "a\xe2\x82\xac"
     "b\xf0\x9f\x98\x80"
     "c",
     {key(A), key(B), key(C)}},
    {"broken utf-8 keeps the next byte",
     "\xe2\x82"
     "a\xc3\x1b[A",
     {key(A), key(Up)}},
    {"stray continuation bytes",
     "\x80\xbf\xff"
     "a",
     {key(A)}},
    {"alt with non-ascii",
     "\x1b\xc3\xa9"
     "a",
     {key(A)}},
    // Kitty keyboard protocol.
    {"kitty text keys",
     "\x1b[97u\x1b[97;2u\x1b[97;5u\x1b[49;3u",
     {key(A), key(A, kShift), key(A, kCtrl), key(Digit1, kAlt)}},
    {"kitty release dropped, repeat kept",
     "\x1b[97;1:3u\x1b[98;1:2u\x1b[99;1:1u",
     {key(B), key(C)}},
    // Another layout: the position gives the scan code, the layout the character, where code
    // page 437 has it (no Cyrillic: the US key) and no Ctrl or Alt is held.
    {"kitty base layout key is the position",
     "\x1b[113::97u\x1b[1092:1060:97;2u",
     {pair('q', 0x1E), key(A, kShift)}},
    {"kitty layout characters",
     "\x1b[121::122u\x1b[121:89:122;2u\x1b[121::122;65u\x1b[246::59u\x1b[121::122;5u",
     {pair('y', 0x2C), pair('Y', 0x2C), pair('Y', 0x2C), pair(0x94, 0x27), key(Z, kCtrl)}},
    // The ISO key left of Z has no US base key; European layouts give it '<' and '>'.
    {"kitty 102nd key",
     "\x1b[60u\x1b[60:62;2u\x1b[60;5u",
     {pair('<', 0x56), pair('>', 0x56), key(Key102, kCtrl)}},
    {"kitty keypad separator is the keypad's point key",
     "\x1b[57416;129u\x1b[57416;133u",
     {key(KeypadPoint), key(KeypadPoint, kCtrl)}},
    {"kitty shifted key and text ignored", "\x1b[97:65;2;65u", {key(A, kShift)}},
    {"kitty lock bits ignored", "\x1b[97;65u\x1b[97;130u", {key(A), key(A, kShift)}},
    {"kitty functional",
     "\x1b[27u\x1b[13;3u\x1b[9;2u\x1b[127u",
     {key(Esc), key(Enter, kAlt), key(Tab, kShift), key(Backspace)}},
    {"kitty lock keys",
     "\x1b[57359u\x1b[57358u\x1b[57360u",
     {key(ScrollLock), key(CapsLock), key(NumLock)}},
    {"kitty lock repeat and release dropped", "\x1b[57359;1:2u\x1b[57359;1:3u", {}},
    {"kitty keypad",
     "\x1b[57399u\x1b[57414u\x1b[57423u\x1b[57410;5u",
     {key(Keypad0), key(KeypadEnter), key(Keypad7), key(KeypadSlash, kCtrl)}},
    {"kitty modifier keys and F13 dropped", "\x1b[57441;2u\x1b[57443;3:3u\x1b[57376u", {}},
    {"kitty legacy shapes with events",
     "\x1b[1;5:3A\x1b[1;5:2A\x1b[2;1:3~\x1b[13;2~\x1b[1;1:1P",
     {key(Up, kCtrl), key(F3, kShift), key(F1)}},
    // Garbage.
    {"unknown tilde", "\x1b[99~a", {key(A)}},
    {"unknown final", "\x1b[1;5Xb\x1bOzc", {key(B), key(C)}},
    {"esc restarts a broken sequence", "\x1b[12\x1b[A\x1bO\x1bOP", {key(Up), key(F1)}},
    {"control byte ends a broken sequence", "\x1b[12\rx", {key(Enter), key(X)}},
    {"misplaced marker", "\x1b[1?2Aq", {key(Q)}},
    {"private and mouse sequences", "\x1b[>0;1;2q\x1b[<0;10;20M\x1b[I\x1b[O", {}},
    {"unknown linux console", "\x1b[[Zq", {key(Q)}},
    {"huge parameters",
     "\x1b[99999999999999999999;5~a\x1b[99999999999999999999999999;2A",
     {key(A), key(Up, kShift)}},
    {"extra fields ignored", "\x1b[1;2;3;4;5;6;7;8;9~", {key(Home, kShift)}},
    {"bracketed paste markers", "\x1b[200~hi\x1b[201~", {key(H), key(I)}},
    {"partial sequence dropped at timeout", "\x1b[1;5", {}},
};

// Each row arrives in a single Add, so only a sequence left open at the end meets the timeout. The
// check does not stop at a failure, and the row's name tells which one it was.
TEST(InputDecoder, DecodesTerminalBytes) {
  for (const Case& c : kCases) EXPECT_EQ(Decode(c.bytes).keys, c.keys) << c.what;
}

// The expected keys are those of the whole input, since nothing but a timeout may change the
// meaning of held bytes: "\x1b[" in one piece and "x" in the next still give Alt+[ and X.
TEST(InputDecoder, SplitReadsDecodeAsIfWhole) {
  for (const Case& c : kCases) {
    // Pieces of 1 cut at every byte. Larger ones can end one sequence and begin another:
    // "\x1b[A\x1b[B" in pieces of 2 arrives as ESC [, then A ESC, then [ B.
    for (size_t chunk = 1; chunk <= 3; ++chunk)
      EXPECT_EQ(Decode(c.bytes, chunk).keys, c.keys) << c.what << ", pieces of " << chunk;
  }
}

// What the Linux console's default keymap sends in application keypad mode, against what the
// same bytes mean from xterm.
TEST(InputDecoder, ReadsTheLinuxConsoleAsItsKeymapMeansIt) {
  // Both readings are written out even where they agree, so a change to one dialect that leaks
  // into the other shows up.
  struct Row {
    const char* what;
    std::string bytes;
    Keys console;
    Keys xterm;
  };
  // A key present in only one list is one the other dialect drops: ESC O l is keypad plus on the
  // console and nothing from xterm, which leaves xterm's list with KeypadEnter alone.
  const Row rows[] = {
      {"Num Lock", "\x1bOP", {key(NumLock)}, {key(F1)}},
      {"keypad / * -",
       "\x1bOQ\x1bOR\x1bOS",
       {key(KeypadSlash), key(KeypadStar), key(KeypadMinus)},
       {key(F2), key(F3), key(F4)}},
      {"keypad + and Enter",
       "\x1bOl\x1bOM",
       {key(KeypadPlus), key(KeypadEnter)},
       {key(KeypadEnter)}},
      {"keypad digits and point",
       "\x1bOp\x1bOy\x1bOn",
       {key(Keypad0), key(Keypad9), key(KeypadPoint)},
       {key(Keypad0), key(Keypad9), key(KeypadPoint)}},
      {"Pause", "\x1b[P", {key(Pause)}, {key(F1)}},
      {"F1..F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {key(F1), key(F2), key(F3), key(F4), key(F5)},
       {key(F1), key(F2), key(F3), key(F4), key(F5)}},
      {"F6 and F12", "\x1b[17~\x1b[24~", {key(F6), key(F12)}, {key(F6), key(F12)}},
      // The keymap gives Shift+F1 and Shift+F2 F11's and F12's codes.
      {"Shift+F1, Shift+F2", "\x1b[23~\x1b[24~", {key(F11), key(F12)}, {key(F11), key(F12)}},
      {"Shift+F3, Shift+F10",
       "\x1b[25~\x1b[34~",
       {key(F3, kShift), key(F10, kShift)},
       {key(F3, kShift), key(F10, kShift)}},
      {"keypad 5, Num Lock off", "\x1b[G", {pair(0, 0x4C)}, {pair(0, 0x4C)}},
      {"Alt+letter", "\x1bx", {key(X, kAlt)}, {key(X, kAlt)}},
      // Sequences only xterm sends keep their meaning.
      {"xterm's modified F1", "\x1b[1;2P", {key(F1, kShift)}, {key(F1, kShift)}},
  };
  for (const Row& r : rows) {
    // 0 hands over the whole string and 1 a byte at a time; the dialect may change a reading, the
    // cuts may not.
    for (size_t chunk = 0; chunk <= 1; ++chunk) {
      EXPECT_EQ(Decode(r.bytes, chunk, KeyDialect::LinuxConsole).keys, r.console) << r.what;
      EXPECT_EQ(Decode(r.bytes, chunk).keys, r.xterm) << r.what << " (xterm)";
    }
  }
}

// An ESC byte may be the Esc key, Alt with the next key or the start of a sequence, and only the
// next byte or a timeout decides. The key list is not cleared between steps, so each expected list
// repeats the events before it.
TEST(InputDecoder, HoldsALoneEscUntilTimeout) {
  Keys keys;
  InputDecoder decoder([&](KeyEvent e) { keys.push_back(e); }, nullptr);
  decoder.Add("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(keys.empty());
  decoder.Add("a");  // before the timeout: Alt+A
  EXPECT_EQ(keys, (Keys{key(A, kAlt)}));
  decoder.Add("\x1b");
  decoder.Timeout();
  decoder.Add("a");  // after it: Esc, then A
  EXPECT_EQ(keys, (Keys{key(A, kAlt), key(Esc), key(A)}));
  EXPECT_FALSE(decoder.Pending());
  decoder.Timeout();  // nothing held: nothing happens
  EXPECT_EQ(keys.size(), 3u);
}

TEST(InputDecoder, TerminalRepliesNeverBecomeKeys) {
  using Kind = TerminalReply::Kind;
  // The mode is the parameter that says what the answer is about, and the value is what it
  // reports: "?2026;2$y" gives mode 2026 and value 2, and ">41;379;0c" gives mode 41 and value
  // 379. Where there is no such subject the mode stays 0.
  struct Reply {
    const char* bytes;
    Kind kind;
    int value;
    int mode;
  };
  constexpr Reply replies[] = {
      {"\x1b[?15u", Kind::KeyboardFlags, 15, 0},
      {"\x1b[?0u", Kind::KeyboardFlags, 0, 0},
      {"\x1b[?62;22c", Kind::DeviceAttributes, 62, 0},
      {"\x1b[?2026;2$y", Kind::ModeReport, 2, 2026},
      {"\x1b[?1035;1$y", Kind::ModeReport, 1, 1035},
      {"\x1b[>41;379;0c", Kind::SecondaryAttributes, 379, 41},
      {"\x1b[>1;4000;26c", Kind::SecondaryAttributes, 4000, 1},
      {"\x1b[>4;2m", Kind::ModifyKeys, 2, 4},
  };
  for (const Reply& r : replies) {
    // The letters on both sides show that a reply neither swallows its neighbours nor leaks bytes
    // as keys. With the leading "a", pieces of 2 also part the ESC from the "[" after it.
    const Decoded d = Decode("a"s + r.bytes + "b", 2);
    // The + 1 skips the ESC, so the failure message does not send a control sequence to the
    // terminal.
    EXPECT_EQ(d.keys, (Keys{key(A), key(B)})) << r.bytes + 1;
    // Stops the test on a wrong count, because the lines below index the first reply.
    ASSERT_EQ(d.replies.size(), 1u) << r.bytes + 1;
    EXPECT_EQ(d.replies[0].kind, r.kind) << r.bytes + 1;
    EXPECT_EQ(d.replies[0].value, r.value) << r.bytes + 1;
    EXPECT_EQ(d.replies[0].mode, r.mode) << r.bytes + 1;
  }
}

// While the terminal owes string answers: XTVERSION, DECRQSS and OSC 4, ended by ST, BEL or a
// lone ESC, between two keys and split anywhere. Text that no answer begins with is Alt with
// the letter, then what was typed.
TEST(InputDecoder, StringAnswersWhileOwedAndAltKeysOtherwise) {
  using Kind = TerminalReply::Kind;
  // The text is what remains without introducer and terminator. For a palette colour the mode is
  // the colour's index; for a status string the value is the digit before "$r".
  struct Row {
    const char* bytes;
    Kind kind;
    int value;
    int mode;
    const char* text;
  } rows[] = {
      {"\x1bP>|XTerm(379)\x1b\\", Kind::TerminalVersion, 0, 0, "XTerm(379)"},
      {"\x1bP>|tmux 3.3a\a", Kind::TerminalVersion, 0, 0, "tmux 3.3a"},
      {"\x1bP1$r2 q\x1b\\", Kind::StatusString, 1, 0, "2 q"},
      {"\x1bP0$r\x1b\\", Kind::StatusString, 0, 0, ""},
      {"\x1b]4;1;rgb:cdcd/0000/0000\a", Kind::PaletteColour, 0, 1, "rgb:cdcd/0000/0000"},
      {"\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\", Kind::PaletteColour, 0, 15, "rgb:ffff/ffff/ffff"},
      {"\x1b]4;3;rgb:cdcd/cdcd/0000\x1b", Kind::PaletteColour, 0, 3, "rgb:cdcd/cdcd/0000"},
  };
  for (const Row& row : rows) {
    for (const size_t chunk : {size_t{0}, size_t{1}}) {
      Decoded out;
      InputDecoder decoder([&](KeyEvent e) { out.keys.push_back(e); },
                           [&](TerminalReply r) { out.replies.push_back(r); });
      // Has to be set before the first byte arrives, which is why this test does not use Decode.
      decoder.ExpectStrings(true);
      // The device attributes that end the round follow, as they do.
      const std::string bytes = "a"s + row.bytes + "\x1b[?1;2cb";
      // A chunk of 0 is replaced by the full length, since a step of 0 would never end the loop.
      for (size_t i = 0; i < bytes.size(); i += chunk == 0 ? bytes.size() : chunk)
        decoder.Add(std::string_view(bytes).substr(i, chunk == 0 ? bytes.size() : chunk));
      if (decoder.Pending()) decoder.Timeout();
      // In the row ended by a lone ESC, the next byte is the ESC of the device attributes; neither
      // may come out as an Esc key.
      EXPECT_EQ(out.keys, (Keys{key(A), key(B)})) << row.bytes + 1;
      // At least one, not exactly one: the device attributes after the string may add a reply of
      // their own. The string's answer has to be the first.
      ASSERT_GE(out.replies.size(), 1u) << row.bytes + 1;
      EXPECT_EQ(out.replies[0].kind, row.kind) << row.bytes + 1;
      EXPECT_EQ(out.replies[0].value, row.value) << row.bytes + 1;
      EXPECT_EQ(out.replies[0].mode, row.mode) << row.bytes + 1;
      EXPECT_EQ(out.replies[0].text, row.text) << row.bytes + 1;
    }
  }
  // Typed while answers are owed: no answer begins so. Typed later: never a string.
  Keys typed;
  // This one decoder serves all the steps below, so the ExpectStrings setting carries over from
  // step to step while the key list is cleared.
  InputDecoder decoder([&](KeyEvent e) { typed.push_back(e); }, nullptr);
  decoder.ExpectStrings(true);
  decoder.Add("\x1bPx\x1b]a");
  EXPECT_EQ(typed, (Keys{key(P, kAlt | kShift), key(X), key(RightBracket, kAlt), key(A)}));
  decoder.ExpectStrings(false);
  typed.clear();
  // These are the beginnings of real answers, but none is owed, so every byte comes out as a key
  // at once, without a timeout.
  decoder.Add("\x1bP>\x1b]4");
  EXPECT_EQ(typed, (Keys{key(P, kAlt | kShift), key(Period, kShift), key(RightBracket, kAlt),
                         key(Digit4)}));
  // A string cut off is dropped with what it held, and the keys after it come.
  typed.clear();
  decoder.ExpectStrings(true);
  // Far enough into a colour answer that it can no longer be Alt+] and typed digits, so the
  // timeout discards it.
  decoder.Add("\x1b]4;1;rgb:cd");
  decoder.Timeout();
  decoder.Add("z");
  EXPECT_EQ(typed, (Keys{key(Z)}));
  // Alt+] alone, while answers are owed: the key, once nothing follows.
  typed.clear();
  decoder.Add("\x1b]");
  decoder.Timeout();
  EXPECT_EQ(typed, (Keys{key(RightBracket, kAlt)}));
}

// Latin-1 ends at U+00FF. C3 B6 decodes to 3 * 64 + 54 = 246, U+00F6, and raises only the first
// flag; C4 9F decodes to 4 * 64 + 31 = 287, U+011F, and raises both. The first row's kitty key is
// a plain 'y' and drops nothing.
TEST(InputDecoder, TellsWhenCharactersOutsideAsciiWereDropped) {
  struct Row {
    const char* bytes;
    bool dropped;
    bool beyondLatin1;  // not what Alt with an ASCII key becomes through a multiplexer
  } rows[] = {
      {"az\x1b[24~\x1b[121::122u", false, false},
      {"a\xc3\xb6", true, false},     // U+00F6
      {"\x1b\xc3\xa9", true, false},  // U+00E9
      {"\xc2\xb1", true, false},      // U+00B1
      {"\xc4\x9f", true, true},       // U+011F
      {"\xe2\x82\xac", true, true},   // U+20AC
  };
  for (const Row& row : rows) {
    // A new decoder for each row, so that no row sees a flag raised by an earlier one.
    InputDecoder decoder([](KeyEvent) {}, nullptr);
    decoder.Add(row.bytes);
    EXPECT_EQ(decoder.DroppedNonAscii(), row.dropped) << row.bytes;
    EXPECT_EQ(decoder.DroppedBeyondLatin1(), row.beyondLatin1) << row.bytes;
  }
}

// Gives the entry as "scan:character" in hex, or "--" when the key stores nothing. Input that does
// not decode to exactly one key returns the count instead, so the mismatch explains itself and
// keys[0] is never read from an empty list.
std::string Stored(const std::string& bytes, uint8_t shiftState) {
  const Keys keys = Decode(bytes).keys;
  if (keys.size() != 1) return "keys: " + std::to_string(keys.size());
  const auto pair = BiosPairFor(keys[0], shiftState);
  if (!pair) return "--";
  char text[8];
  std::snprintf(text, sizeof text, "%02X:%02X", pair->scan, pair->ch);
  return text;
}

TEST(InputDecoder, TerminalKeysReachThePcEntries) {
  struct Row {
    const char* bytes;
    uint8_t shiftState;
    const char* entry;
  };
  // The shift state belongs to the PC side and is not in the bytes: "\x1bOw", keypad 7, stores
  // 47:37, the digit '7', with Num Lock on and 47:00 with it off.
  constexpr Row rows[] = {
      {"\x1b[24~", 0, "86:00"},         {"\x1b[24;2~", 0, "88:00"},
      {"\x1bOw", kNumLockBit, "47:37"}, {"\x1bOw", 0, "47:00"},
      {"\x1b[H", kNumLockBit, "47:E0"}, {"\x1bOM", 0, "E0:0D"},
      {"\x1bOo", 0, "E0:2F"},           {"`", 0, "29:60"},
      {"\x1b[57359u", 0, "--"},         {"\033a", 0, "1E:00"},
      {"\x1b[1;5P", 0, "5E:00"},        {"\x1b[3;5~", 0, "93:E0"},
      {"\x1b[27;5;49~", 0, "--"},        // Ctrl+1 stores nothing
      {"\x1b[E", kNumLockBit, "4C:00"},  // the terminal's Num Lock is off: no digit
      {"\x1b[60u", 0, "56:3C"},
  };
  for (const Row& r : rows) EXPECT_EQ(Stored(r.bytes, r.shiftState), r.entry) << r.bytes + 1;
}

// The fuzzer's saved inputs, replayed in the ordinary suite: no crash, only real keys.
TEST(InputDecoder, ReplaysTheFuzzCorpus) {
  const std::filesystem::path dir = std::filesystem::path(VARN_FUZZ_CORPUS) / "input_decoder";
  // Stops here if the directory is missing, since directory_iterator would throw on it.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Binary mode keeps the bytes as saved, with no line-end translation.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
      for (const KeyEvent& e : Decode(bytes, chunk).keys) {
        // An event without a key must carry a raw pair with a scan code, and no modifiers, as
        // pair() builds it.
        if (e.key == None) {
          EXPECT_TRUE(e.raw.scan != 0 && e.mods == 0) << entry.path();
        }
        // Relies on Key102 having the highest value in PcKey; a key placed after it would fail
        // here once a saved input produces it.
        EXPECT_LE(static_cast<int>(e.key), static_cast<int>(Key102)) << entry.path();
        EXPECT_EQ(e.mods & ~(kShift | kCtrl | kAlt), 0) << entry.path();
      }
    }
    ++files;
  }
  // An empty directory would pass all the checks above without running one.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace console
