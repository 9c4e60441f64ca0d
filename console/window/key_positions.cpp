// Sources: the USB HID usage table (keyboard page), the IBM keyboard references for scan-code
// set 1 and the UI Events KeyboardEvent code values; where they name a key differently, the
// key's position on a 105-key keyboard decides.
#include "console/window/key_positions.hpp"

#include <array>
#include <iterator>

namespace console {
namespace {

using enum PcKey;

// Prefix and modifier stay 0, so the make code stands alone and KeyDown treats the row as a key to
// queue, not as held state.
constexpr ScancodeRow Key(int usage, PcKey key, int make, const char* name, const char* code) {
  return {static_cast<KeyPosition>(usage), key, static_cast<uint8_t>(make), 0, 0, name, code};
}
// The prefix tells apart keys that share a last byte: 0x1C alone is Enter, after E0 it is the
// keypad's Enter.
constexpr ScancodeRow E0(int usage, PcKey key, int make, const char* name, const char* code) {
  return {static_cast<KeyPosition>(usage), key, static_cast<uint8_t>(make), 0xE0, 0, name, code};
}
// A nonzero modifier is what makes KeyDown and KeyUp track the position as held instead of queuing
// a key. The usage must lie in 224..231, because HeldBit shifts by its distance from 224.
constexpr ScancodeRow Mod(int usage, uint8_t modifier, int prefix, int make, const char* name,
                          const char* code) {
  return {static_cast<KeyPosition>(usage),
          None,
          static_cast<uint8_t>(make),
          static_cast<uint8_t>(prefix),
          modifier,
          name,
          code};
}

// The modifier keys' usages: left Ctrl, Shift, Alt, GUI, then the same on the right.
constexpr int kLeftCtrl = 224;

// clang-format off
constexpr ScancodeRow kScancodeRows[] = {
    Key(41, Esc, 0x01, "Esc", "Escape"),
    Key(30, Digit1, 0x02, "1", "Digit1"), Key(31, Digit2, 0x03, "2", "Digit2"),
    Key(32, Digit3, 0x04, "3", "Digit3"), Key(33, Digit4, 0x05, "4", "Digit4"),
    Key(34, Digit5, 0x06, "5", "Digit5"), Key(35, Digit6, 0x07, "6", "Digit6"),
    Key(36, Digit7, 0x08, "7", "Digit7"), Key(37, Digit8, 0x09, "8", "Digit8"),
    Key(38, Digit9, 0x0A, "9", "Digit9"), Key(39, Digit0, 0x0B, "0", "Digit0"),
    Key(45, Minus, 0x0C, "-", "Minus"), Key(46, Equals, 0x0D, "=", "Equal"),
    Key(42, Backspace, 0x0E, "Backspace", "Backspace"), Key(43, Tab, 0x0F, "Tab", "Tab"),
    Key(20, Q, 0x10, "Q", "KeyQ"), Key(26, W, 0x11, "W", "KeyW"),
    Key(8, E, 0x12, "E", "KeyE"), Key(21, R, 0x13, "R", "KeyR"),
    Key(23, T, 0x14, "T", "KeyT"), Key(28, Y, 0x15, "Y", "KeyY"),
    Key(24, U, 0x16, "U", "KeyU"), Key(12, I, 0x17, "I", "KeyI"),
    Key(18, O, 0x18, "O", "KeyO"), Key(19, P, 0x19, "P", "KeyP"),
    Key(47, LeftBracket, 0x1A, "[", "BracketLeft"),
    Key(48, RightBracket, 0x1B, "]", "BracketRight"),
    Key(40, Enter, 0x1C, "Enter", "Enter"),
    Mod(kLeftCtrl, kCtrl, 0, 0x1D, "Left Ctrl", "ControlLeft"),
    Key(4, A, 0x1E, "A", "KeyA"), Key(22, S, 0x1F, "S", "KeyS"),
    Key(7, D, 0x20, "D", "KeyD"), Key(9, F, 0x21, "F", "KeyF"),
    Key(10, G, 0x22, "G", "KeyG"), Key(11, H, 0x23, "H", "KeyH"),
    Key(13, J, 0x24, "J", "KeyJ"), Key(14, K, 0x25, "K", "KeyK"),
    Key(15, L, 0x26, "L", "KeyL"), Key(51, Semicolon, 0x27, ";", "Semicolon"),
    Key(52, Apostrophe, 0x28, "'", "Quote"), Key(53, Backquote, 0x29, "`", "Backquote"),
    Mod(225, kShift, 0, 0x2A, "Left Shift", "ShiftLeft"),
    Key(49, Backslash, 0x2B, "\\", "Backslash"),
    // The ISO keyboard's key left of Enter sits where the US \ is, and sends its code. The
    // browser names both positions Backslash.
    Key(50, Backslash, 0x2B, "ISO #", ""),
    Key(29, Z, 0x2C, "Z", "KeyZ"), Key(27, X, 0x2D, "X", "KeyX"),
    Key(6, C, 0x2E, "C", "KeyC"), Key(25, V, 0x2F, "V", "KeyV"),
    Key(5, B, 0x30, "B", "KeyB"), Key(17, N, 0x31, "N", "KeyN"),
    Key(16, M, 0x32, "M", "KeyM"), Key(54, Comma, 0x33, ",", "Comma"),
    Key(55, Period, 0x34, ".", "Period"), Key(56, Slash, 0x35, "/", "Slash"),
    Mod(229, kShift, 0, 0x36, "Right Shift", "ShiftRight"),
    Key(85, KeypadStar, 0x37, "Keypad *", "NumpadMultiply"),
    Mod(226, kAlt, 0, 0x38, "Left Alt", "AltLeft"),
    Key(44, Space, 0x39, "Space", "Space"),
    Key(57, CapsLock, 0x3A, "Caps Lock", "CapsLock"),
    Key(58, F1, 0x3B, "F1", "F1"), Key(59, F2, 0x3C, "F2", "F2"),
    Key(60, F3, 0x3D, "F3", "F3"), Key(61, F4, 0x3E, "F4", "F4"),
    Key(62, F5, 0x3F, "F5", "F5"), Key(63, F6, 0x40, "F6", "F6"),
    Key(64, F7, 0x41, "F7", "F7"), Key(65, F8, 0x42, "F8", "F8"),
    Key(66, F9, 0x43, "F9", "F9"), Key(67, F10, 0x44, "F10", "F10"),
    Key(83, NumLock, 0x45, "Num Lock", "NumLock"),
    Key(71, ScrollLock, 0x46, "Scroll Lock", "ScrollLock"),
    Key(95, Keypad7, 0x47, "Keypad 7", "Numpad7"), Key(96, Keypad8, 0x48, "Keypad 8", "Numpad8"),
    Key(97, Keypad9, 0x49, "Keypad 9", "Numpad9"),
    Key(86, KeypadMinus, 0x4A, "Keypad -", "NumpadSubtract"),
    Key(92, Keypad4, 0x4B, "Keypad 4", "Numpad4"), Key(93, Keypad5, 0x4C, "Keypad 5", "Numpad5"),
    Key(94, Keypad6, 0x4D, "Keypad 6", "Numpad6"),
    Key(87, KeypadPlus, 0x4E, "Keypad +", "NumpadAdd"),
    Key(89, Keypad1, 0x4F, "Keypad 1", "Numpad1"), Key(90, Keypad2, 0x50, "Keypad 2", "Numpad2"),
    Key(91, Keypad3, 0x51, "Keypad 3", "Numpad3"), Key(98, Keypad0, 0x52, "Keypad 0", "Numpad0"),
    Key(99, KeypadPoint, 0x53, "Keypad .", "NumpadDecimal"),
    Key(100, Key102, 0x56, "102nd key", "IntlBackslash"),
    Key(68, F11, 0x57, "F11", "F11"), Key(69, F12, 0x58, "F12", "F12"),
    // The keys the 101-key keyboard added, after an E0 prefix.
    E0(88, KeypadEnter, 0x1C, "Keypad Enter", "NumpadEnter"),
    Mod(228, kCtrl, 0xE0, 0x1D, "Right Ctrl", "ControlRight"),
    E0(84, KeypadSlash, 0x35, "Keypad /", "NumpadDivide"),
    // Sent as E0 2A E0 37; with Alt held the keyboard sends SysRq's own code 54 instead.
    E0(70, PrintScreen, 0x37, "Print Screen", "PrintScreen"),
    Mod(230, kAlt, 0xE0, 0x38, "Right Alt", "AltRight"),
    E0(74, Home, 0x47, "Home", "Home"), E0(82, Up, 0x48, "Up", "ArrowUp"),
    E0(75, PageUp, 0x49, "Page Up", "PageUp"), E0(80, Left, 0x4B, "Left", "ArrowLeft"),
    E0(79, Right, 0x4D, "Right", "ArrowRight"), E0(77, End, 0x4F, "End", "End"),
    E0(81, Down, 0x50, "Down", "ArrowDown"), E0(78, PageDown, 0x51, "Page Down", "PageDown"),
    E0(73, Insert, 0x52, "Insert", "Insert"), E0(76, Delete, 0x53, "Delete", "Delete"),
    E0(227, None, 0x5B, "Left Windows", "MetaLeft"), E0(231, None, 0x5C, "Right Windows", "MetaRight"),
    E0(101, None, 0x5D, "Menu", "ContextMenu"),
    // Sent as E1 1D 45, with no break code; with Ctrl held the keyboard sends Break, E0 46.
    {72, Pause, 0x45, 0xE1, 0, "Pause", "Pause"},
};
// clang-format on
static_assert(std::size(kScancodeRows) == 106,
              "a 105-key keyboard, and the ISO # key under its own name");

// The highest usage in the table is 231, so every row fits; LookUpPosition turns away larger
// positions.
constexpr size_t kPositions = 256;  // the keyboard page's usages a keyboard sends

// By position: index + 1 into kScancodeRows, 0 for none.
constexpr std::array<uint8_t, kPositions> MakeIndex() {
  std::array<uint8_t, kPositions> index{};
  // Row 0, Esc at position 41, is stored as 1 and so cannot be taken for a gap. If two rows shared
  // a position, the later one would win. A uint8_t has room for 255 rows this way.
  for (size_t i = 0; i < std::size(kScancodeRows); ++i)
    index[kScancodeRows[i].position] = static_cast<uint8_t>(i + 1);
  return index;
}
// Evaluated at compile time, so a row whose position is 256 or more stops the build instead of
// writing past the array.
constexpr std::array<uint8_t, kPositions> kIndex = MakeIndex();

// Covers 224..231, which includes the two GUI keys although their rows carry no modifier.
constexpr bool IsModifierPosition(KeyPosition p) { return p >= kLeftCtrl && p < kLeftCtrl + 8; }
// Valid only for 224..231: left Ctrl, 224, gives 0x01 and right Alt, 230, gives 0x40. A smaller
// position would make the shift count negative.
constexpr uint8_t HeldBit(KeyPosition p) { return static_cast<uint8_t>(1u << (p - kLeftCtrl)); }
// The right-hand key lies four usages after its left twin, so each mask has two bits: Ctrl 0x11,
// Shift 0x22, Alt 0x44.
constexpr uint8_t kCtrlHeld = HeldBit(kLeftCtrl) | HeldBit(kLeftCtrl + 4);
constexpr uint8_t kShiftHeld = HeldBit(kLeftCtrl + 1) | HeldBit(kLeftCtrl + 5);
constexpr uint8_t kAltHeld = HeldBit(kLeftCtrl + 2) | HeldBit(kLeftCtrl + 6);

// Scroll Lock yields 0 like an ordinary key, so KeyDown has to test for it by name and locks_
// never records it.
uint8_t LockBitOf(PcKey key) {
  if (key == NumLock) return kNumLockBit;
  if (key == CapsLock) return kCapsLockBit;
  return 0;
}

}  // namespace

std::optional<ScancodeRow> LookUpPosition(KeyPosition position) {
  // The range test has to come first, since a KeyPosition can be as large as 65535 and the index
  // holds 256 entries.
  if (position >= kIndex.size() || kIndex[position] == 0) return std::nullopt;
  return kScancodeRows[kIndex[position] - 1];
}

std::optional<KeyPosition> PositionOfCode(std::string_view code) {
  // An empty code names no key, so it is answered here and never compared with the rows.
  if (code.empty()) return std::nullopt;
  // A linear search over the table with an exact, case-sensitive match; the first row in table
  // order wins.
  for (const ScancodeRow& row : kScancodeRows)
    if (code == row.code) return row.position;
  return std::nullopt;
}

int ScancodeRowCount() { return static_cast<int>(std::size(kScancodeRows)); }

// The index is not checked: it must be from 0 to ScancodeRowCount() - 1. The reference points into
// the static table, so it stays valid.
const ScancodeRow& ScancodeRowAt(int index) { return kScancodeRows[static_cast<size_t>(index)]; }

// Folds left and right together: with both Shift keys down held_ is 0x22, and releasing one still
// leaves kShift set. GUI bits never appear here.
uint8_t PositionKeyboard::Modifiers() const {
  uint8_t mods = 0;
  if (held_ & kShiftHeld) mods |= kShift;
  if (held_ & kCtrlHeld) mods |= kCtrl;
  if (held_ & kAltHeld) mods |= kAlt;
  return mods;
}

// The order of the steps matters: modifiers only change held_ and return, then the first other key
// settles the locks with the host, then lock keys toggle, and what remains is queued with the
// modifiers held.
void PositionKeyboard::KeyDown(KeyPosition position, bool repeat, uint8_t hostLocks,
                               KeyQueue& keys) {
  const std::optional<ScancodeRow> row = LookUpPosition(position);
  if (!row) return;
  // Returning before the lock step means that a Shift pressed first after focus returns leaves the
  // settling to the next key. Repeats just set the same bit again.
  if (row->modifier != 0) {
    held_ |= HeldBit(position);
    return;
  }
  const uint8_t lockBit = LockBitOf(row->key);
  if (!lockStateKnown_) {
    // The host's lock state already counts this key if it is Num Lock or Caps Lock itself.
    const uint8_t wanted = hostLocks & (kNumLockBit | kCapsLockBit);
    // Each lock that differs gets one keystroke, queued ahead of the key that brought the news.
    // With Num Lock on here and only Caps Lock on at the host, both bits differ and both keys are
    // queued.
    for (const PcKey lock : {NumLock, CapsLock})
      if (((wanted ^ locks_) & LockBitOf(lock)) != 0) keys.push_back({lock, 0, {}});
    locks_ = wanted;
    lockStateKnown_ = true;
    // This press is already in the host's state and any difference was queued above; going on
    // would toggle the lock straight back. A repeat goes on to the lock branch, which drops it.
    if (lockBit != 0 && !repeat) return;
  }
  const bool lock = lockBit != 0 || row->key == ScrollLock;
  if (lock) {
    if (repeat) return;  // the PC toggles a lock once a press, however long it is held
    // For Scroll Lock lockBit is 0, so locks_ is unchanged but the keystroke is still queued. Once
    // settled, locks are counted from presses here and hostLocks is not consulted until focus is
    // lost.
    locks_ ^= lockBit;
    keys.push_back({row->key, 0, {}});
    return;
  }
  // The Windows and Menu keys end here: they can settle the locks but add no keystroke of their
  // own.
  if (row->key == None) return;
  const uint8_t mods = Modifiers();
  PcKey key = row->key;
  // Only the key changes; the modifiers go along as held, so Ctrl+Pause is queued as Break with
  // kCtrl still set.
  if (key == Pause && (mods & kCtrl) != 0) key = Break;
  if (key == PrintScreen && (mods & kAlt) != 0) key = SysRq;
  keys.push_back({key, mods, {}});
}

// Releases matter for modifiers alone, since other keys leave nothing in held_. Only the bit of
// this position is cleared, so the twin on the other side keeps its effect.
void PositionKeyboard::KeyUp(KeyPosition position) {
  const std::optional<ScancodeRow> row = LookUpPosition(position);
  if (row && row->modifier != 0 && IsModifierPosition(position))
    held_ &= static_cast<uint8_t>(~HeldBit(position));
}

// A modifier let go while the keyboard is elsewhere may send no key-up here, and would otherwise
// seem stuck. locks_ is kept on purpose: the next KeyDown compares it with the host's state to
// find which lock keystrokes to queue.
void PositionKeyboard::FocusLost() {
  held_ = 0;
  lockStateKnown_ = false;
}

}  // namespace console
