/*
 * Checks how a keystroke turns into the scan code and character that a PC BIOS stores, and how
 * characters and key names relate to keys. Expected entries are short texts: Entry parses the ones
 * in the main table, and Show prints a pair or its absence in the same notation, so a mismatch
 * reads like the table. The character tests chain KeyEventForCharacter into BiosPairFor, so a
 * typed byte is followed all the way to its stored pair. The tests share only constants and these
 * helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "console/keyboard.hpp"

namespace console {
namespace {

using enum PcKey;

// "SS:CC" as the BIOS references write an entry (scan first), or "--" for nothing stored.
std::optional<BiosPair> Entry(const char* text) {
  unsigned scan = 0, ch = 0;
  // No hex number can be read from "--", so sscanf matches nothing and the result is nullopt. A
  // mistyped entry that lacks either half ends the same way and would count as "nothing stored".
  if (std::sscanf(text, "%x:%x", &scan, &ch) != 2) return std::nullopt;
  // BiosPair takes the character first, the reverse of the text: "1E:61" becomes {0x61, 0x1E}.
  return BiosPair{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
}

// An absent pair must stay distinct from a pair of zeros: PrintScreen shows as "--", but Break
// stores "00:00".
std::string Show(std::optional<BiosPair> p) { return p ? BiosPairName(*p) : "--"; }

// One key's expected entries with no modifier and with each single one; combined modifiers have
// their own test below.
struct Row {
  PcKey key;
  const char* normal;
  const char* shift;
  const char* ctrl;
  const char* alt;
};

// A spread of the reference tables: every other row, every column.
constexpr Row kMainKeys[] = {
    {A, "1E:61", "1E:41", "1E:01", "1E:00"},
    {M, "32:6D", "32:4D", "32:0D", "32:00"},
    {Digit1, "02:31", "02:21", "--", "78:00"},
    {Digit2, "03:32", "03:40", "03:00", "79:00"},
    {Digit3, "04:33", "04:23", "--", "7A:00"},
    {Digit5, "06:35", "06:25", "--", "7C:00"},
    {Digit6, "07:36", "07:5E", "07:1E", "7D:00"},
    {Digit7, "08:37", "08:26", "--", "7E:00"},
    {Digit9, "0A:39", "0A:28", "--", "80:00"},
    {Minus, "0C:2D", "0C:5F", "0C:1F", "82:00"},
    {LeftBracket, "1A:5B", "1A:7B", "1A:1B", "1A:00"},
    {Semicolon, "27:3B", "27:3A", "--", "27:00"},
    {Backquote, "29:60", "29:7E", "--", "29:00"},
    {Comma, "33:2C", "33:3C", "--", "33:00"},
    {Slash, "35:2F", "35:3F", "--", "35:00"},
    {Esc, "01:1B", "01:1B", "01:1B", "01:00"},
    {Backspace, "0E:08", "0E:08", "0E:7F", "0E:00"},
    {Tab, "0F:09", "0F:00", "94:00", "A5:00"},
    {Enter, "1C:0D", "1C:0D", "1C:0A", "1C:00"},
    {Space, "39:20", "39:20", "39:20", "39:20"},
    {F1, "3B:00", "54:00", "5E:00", "68:00"},
    {F10, "44:00", "5D:00", "67:00", "71:00"},
    {F11, "85:00", "87:00", "89:00", "8B:00"},
    {F12, "86:00", "88:00", "8A:00", "8C:00"},
    {Insert, "52:E0", "52:E0", "92:E0", "A2:00"},
    {Home, "47:E0", "47:E0", "77:E0", "97:00"},
    {PageUp, "49:E0", "49:E0", "84:E0", "99:00"},
    {Up, "48:E0", "48:E0", "8D:E0", "98:00"},
    {Left, "4B:E0", "4B:E0", "73:E0", "9B:00"},
    {Keypad7, "47:00", "47:37", "77:00", "--"},  // Shift with Num Lock off gives the digit
    {Keypad9, "49:00", "49:39", "84:00", "--"},
    {Keypad5, "4C:00", "4C:35", "8F:00", "--"},
    {Keypad1, "4F:00", "4F:31", "75:00", "--"},
    {Keypad3, "51:00", "51:33", "76:00", "--"},
    {KeypadPoint, "53:00", "53:2E", "93:00", "--"},
    {KeypadPlus, "4E:2B", "4E:2B", "90:00", "4E:00"},
    {KeypadEnter, "E0:0D", "E0:0D", "E0:0A", "A6:00"},
    {KeypadSlash, "E0:2F", "E0:2F", "95:00", "A4:00"},
    {Key102, "56:5C", "56:7C", "--", "--"},
    {PrintScreen, "--", "--", "--", "--"},
    {SysRq, "--", "--", "--", "--"},
    {Pause, "--", "--", "--", "--"},
    {Break, "00:00", "00:00", "00:00", "00:00"},
};

TEST(KeyTable, StoresTheBiosEntryForEachModifier) {
  for (const Row& row : kMainKeys) {
    const std::pair<uint8_t, const char*> columns[] = {
        {0, row.normal}, {kShift, row.shift}, {kCtrl, row.ctrl}, {kAlt, row.alt}};
    for (const auto& [mods, expected] : columns) {
      // The shift state of 0 means that no lock is on, and the keypad rows depend on it: Keypad7
      // gives 47:00 alone and 47:37 with Shift, which Num Lock swaps in the LockBits test.
      const auto got = BiosPairFor(KeyEvent{row.key, mods, {}}, 0);
      // Both sides pass through Show, so the case of the hex digits in the table does not matter.
      // The tests below compare with literal text and so also hold the notation itself.
      EXPECT_EQ(Show(got), Show(Entry(expected))) << KeyEvent{row.key, mods, {}};
    }
  }
}

// Modifiers do not add up: the strongest one held picks the column alone. Ctrl+Shift+1 therefore
// gives nothing, as Ctrl+1 does, and does not fall back to the 02:21 of Shift+1.
TEST(KeyTable, AltWinsOverCtrlAndCtrlOverShift) {
  EXPECT_EQ(Show(BiosPairFor({A, kCtrl | kShift, {}}, 0)), "1E:01");
  EXPECT_EQ(Show(BiosPairFor({A, kAlt | kCtrl | kShift, {}}, 0)), "1E:00");
  EXPECT_EQ(Show(BiosPairFor({F12, kShift | kCtrl, {}}, 0)), "8A:00");
  EXPECT_EQ(Show(BiosPairFor({Digit1, kCtrl | kShift, {}}, 0)), "--");  // Ctrl+1 stores nothing
}

// `mods` holds the modifiers pressed with the key, while `shiftState` holds the lock bits that
// were on beforehand; BiosPairFor takes them separately.
struct LockCase {
  PcKey key;
  uint8_t mods;
  uint8_t shiftState;
  const char* expected;
};

// A lock reverses Shift for its own group of keys and leaves the rest alone. With Caps Lock, A
// gives 41 and Shift+A gives 61; with Num Lock, Keypad7 gives the digit and Shift+Keypad7 the bare
// scan code. Ctrl still outranks both locks.
TEST(KeyTable, LockBits) {
  constexpr LockCase cases[] = {
      {A, 0, kCapsLockBit, "1E:41"},
      {A, kShift, kCapsLockBit, "1E:61"},
      {A, kCtrl, kCapsLockBit, "1E:01"},
      {Digit1, 0, kCapsLockBit, "02:31"},  // letters only
      {Semicolon, kShift, kCapsLockBit, "27:3A"},
      {Keypad7, 0, kNumLockBit, "47:37"},
      {Keypad7, kShift, kNumLockBit, "47:00"},
      {Keypad7, kCtrl, kNumLockBit, "77:00"},
      {Keypad0, 0, kNumLockBit, "52:30"},
      {KeypadMinus, kShift, kNumLockBit, "4A:2D"},
      {Home, 0, kNumLockBit, "47:E0"},  // grey keys ignore Num Lock
      {Home, kShift, kNumLockBit, "47:E0"},
      {A, 0, kScrollLockBit, "1E:61"},
      {Keypad7, 0, kScrollLockBit | kCapsLockBit, "47:00"},
  };
  for (const LockCase& c : cases)
    EXPECT_EQ(Show(BiosPairFor({c.key, c.mods, {}}, c.shiftState)), c.expected)
        << KeyEvent{c.key, c.mods, {}} << " with shift state " << int{c.shiftState};
}

TEST(KeyTable, LockKeysStoreNothingAndARawEventStoresItsPair) {
  for (const PcKey key : {ScrollLock, NumLock, CapsLock})
    for (const uint8_t mods : {uint8_t{0}, uint8_t{kShift}, uint8_t{kCtrl}, uint8_t{kAlt}})
      EXPECT_FALSE(BiosPairFor({key, mods, {}}, 0)) << KeyEvent{key, mods, {}};
  // An event with the key None carries its pair in the third field, and that pair comes back
  // unchanged: neither Alt nor Caps Lock alters it.
  EXPECT_EQ(BiosPairFor({None, kAlt, {0x00, 0x86}}, kCapsLockBit), (BiosPair{0x00, 0x86}));
  // A value that is no PcKey must give nothing instead of being looked up.
  EXPECT_FALSE(BiosPairFor({static_cast<PcKey>(200), 0, {}}, 0));
}

TEST(KeyTable, EveryPrintableAsciiByteTypesItself) {
  // The range stops before 0x7F, which is a control byte and is covered by the next test.
  for (int c = 0x20; c < 0x7F; ++c) {
    const auto event = KeyEventForCharacter(static_cast<char>(c));
    ASSERT_TRUE(event) << c;
    const auto pair = BiosPairFor(*event, 0);
    ASSERT_TRUE(pair) << c;
    // Only the character is compared, since a printable byte does not say which scan code belongs
    // to it.
    EXPECT_EQ(pair->ch, c) << "typed " << static_cast<char>(c);
  }
  EXPECT_EQ(KeyEventForCharacter('q'), (KeyEvent{Q, 0, {}}));
  EXPECT_EQ(KeyEventForCharacter('Q'), (KeyEvent{Q, kShift, {}}));
  EXPECT_EQ(KeyEventForCharacter('~'), (KeyEvent{Backquote, kShift, {}}));
  // KeypadPlus would type '+' as well, but the main keyboard's key with Shift is the one expected.
  EXPECT_EQ(KeyEventForCharacter('+'), (KeyEvent{Equals, kShift, {}}));
}

TEST(KeyTable, ControlBytesTypeTheirCtrlKeys) {
  struct Case {
    char c;
    const char* expected;
  };
  // Where a byte has a key of its own, that key wins over the Ctrl combination: 0x0D is Enter
  // (1C:0D) and not Ctrl+M (32:0D), and 0x7F is Backspace (0E:08) and not Ctrl+Backspace (0E:7F).
  // 0x0A also becomes plain Enter. The zero byte is Ctrl+2, stored as 03:00.
  constexpr Case cases[] = {
      {'\x01', "1E:01"}, {'\x1A', "2C:1A"}, {'\x03', "2E:03"}, {'\x0A', "1C:0D"}, {'\x0D', "1C:0D"},
      {'\x09', "0F:09"}, {'\x08', "0E:08"}, {'\x7F', "0E:08"}, {'\x1B', "01:1B"}, {'\x00', "03:00"},
      {'\x1C', "2B:1C"}, {'\x1D', "1B:1D"}, {'\x1E', "07:1E"}, {'\x1F', "0C:1F"},
  };
  for (const Case& c : cases) {
    const auto event = KeyEventForCharacter(c.c);
    ASSERT_TRUE(event) << int{c.c};
    EXPECT_EQ(Show(BiosPairFor(*event, 0)), c.expected) << "byte " << int{c.c};
  }
  // Bytes from 0x80 up have no key. Where char is signed they are negative, so a lookup must not
  // use them directly as an index.
  EXPECT_FALSE(KeyEventForCharacter('\x80'));
  EXPECT_FALSE(KeyEventForCharacter('\xE9'));
}

// Failure messages name keys by these, so a name out of step with PcKey would mislead.
TEST(KeyNames, EveryKeyHasItsOwnNameAndKeystrokesReadAsPressed) {
  std::set<std::string> names;
  // The loop relies on Break being the last enumerator; a key added after it would go unchecked. A
  // repeated name makes insert return false.
  for (int k = 0; k <= static_cast<int>(Break); ++k)
    EXPECT_TRUE(names.insert(KeyName(static_cast<PcKey>(k))).second) << KeyName(PcKey(k));
  // Modifiers print in a fixed order whatever the mask, so Alt and Ctrl read "Ctrl+Alt+Delete". A
  // raw pair prints scan first, and an unknown key prints its number.
  const std::pair<KeyEvent, const char*> cases[] = {
      {{A, kShift, {}}, "Shift+A"},
      {{RightBracket, 0, {}}, "]"},
      {{F12, 0, {}}, "F12"},
      {{Keypad7, 0, {}}, "Keypad 7"},
      {{CapsLock, 0, {}}, "Caps Lock"},
      {{Delete, kAlt | kCtrl, {}}, "Ctrl+Alt+Delete"},
      {{None, kAlt, {0x00, 0x86}}, "Alt+pair 86:00"},
      {{static_cast<PcKey>(200), 0, {}}, "key 200"},
  };
  for (const auto& [event, name] : cases) EXPECT_EQ(KeyEventName(event), name);
}

// Zero means "not a function key", so callers can test the result directly.
TEST(KeyTable, FunctionKeyNumbers) {
  EXPECT_EQ(FunctionKeyNumber(F1), 1);
  EXPECT_EQ(FunctionKeyNumber(F10), 10);
  EXPECT_EQ(FunctionKeyNumber(F12), 12);
  EXPECT_EQ(FunctionKeyNumber(Esc), 0);
  EXPECT_EQ(FunctionKeyNumber(Insert), 0);
  EXPECT_EQ(FunctionKeyNumber(None), 0);
}

}  // namespace
}  // namespace console
