// What the PC BIOS stores for each keystroke: one row per key of a 101/102-key keyboard,
// with the entry for each of normal, Shift, Ctrl and Alt.
#include <array>
#include <cstddef>

#include "console/keyboard.hpp"

namespace console {
namespace {

// A buffer entry, or nothing. Written scan code first, as the BIOS references list them.
struct Entry {
  uint8_t scan = 0;
  uint8_t ch = 0;
  bool stored = false;
};

constexpr Entry e(int scan, int ch) {
  return {static_cast<uint8_t>(scan), static_cast<uint8_t>(ch), true};
}
constexpr Entry kNothing{};

enum class Kind : uint8_t {
  Plain,   // the lock bits change nothing
  Letter,  // Caps Lock swaps the normal and the Shift entry
  Keypad,  // Num Lock selects the digit form; Shift held inverts Num Lock, as on the PC
  Lock,    // stores nothing: the keystroke toggles its bit of the shift-state byte
};

struct KeyRow {
  PcKey key;
  Kind kind;
  Entry normal, shift, ctrl, alt;
  Entry digit = kNothing;  // Keypad rows: the entry with Num Lock on
};

constexpr KeyRow Letter(PcKey key, int scan, char lower) {
  return {key,       Kind::Letter, e(scan, lower), e(scan, lower - 0x20), e(scan, lower - 0x60),
          e(scan, 0)};
}

// F1..F10 run in four blocks of consecutive scan codes.
constexpr KeyRow Function(PcKey key, int n) {
  return {key, Kind::Plain, e(0x3A + n, 0), e(0x53 + n, 0), e(0x5D + n, 0), e(0x67 + n, 0)};
}

constexpr KeyRow Lock(PcKey key) {
  return {key, Kind::Lock, kNothing, kNothing, kNothing, kNothing};
}

constexpr KeyRow Nothing(PcKey key) {
  return {key, Kind::Plain, kNothing, kNothing, kNothing, kNothing};
}

using enum PcKey;

constexpr KeyRow kKeyRows[] = {
    {None, Kind::Lock, kNothing, kNothing, kNothing, kNothing},
    {Esc, Kind::Plain, e(0x01, 0x1B), e(0x01, 0x1B), e(0x01, 0x1B), e(0x01, 0x00)},
    {Digit1, Kind::Plain, e(0x02, '1'), e(0x02, '!'), kNothing, e(0x78, 0)},
    {Digit2, Kind::Plain, e(0x03, '2'), e(0x03, '@'), e(0x03, 0x00), e(0x79, 0)},
    {Digit3, Kind::Plain, e(0x04, '3'), e(0x04, '#'), kNothing, e(0x7A, 0)},
    {Digit4, Kind::Plain, e(0x05, '4'), e(0x05, '$'), kNothing, e(0x7B, 0)},
    {Digit5, Kind::Plain, e(0x06, '5'), e(0x06, '%'), kNothing, e(0x7C, 0)},
    {Digit6, Kind::Plain, e(0x07, '6'), e(0x07, '^'), e(0x07, 0x1E), e(0x7D, 0)},
    {Digit7, Kind::Plain, e(0x08, '7'), e(0x08, '&'), kNothing, e(0x7E, 0)},
    {Digit8, Kind::Plain, e(0x09, '8'), e(0x09, '*'), kNothing, e(0x7F, 0)},
    {Digit9, Kind::Plain, e(0x0A, '9'), e(0x0A, '('), kNothing, e(0x80, 0)},
    {Digit0, Kind::Plain, e(0x0B, '0'), e(0x0B, ')'), kNothing, e(0x81, 0)},
    {Minus, Kind::Plain, e(0x0C, '-'), e(0x0C, '_'), e(0x0C, 0x1F), e(0x82, 0)},
    {Equals, Kind::Plain, e(0x0D, '='), e(0x0D, '+'), kNothing, e(0x83, 0)},
    {Backspace, Kind::Plain, e(0x0E, 0x08), e(0x0E, 0x08), e(0x0E, 0x7F), e(0x0E, 0)},
    {Tab, Kind::Plain, e(0x0F, 0x09), e(0x0F, 0x00), e(0x94, 0), e(0xA5, 0)},
    Letter(Q, 0x10, 'q'),
    Letter(W, 0x11, 'w'),
    Letter(E, 0x12, 'e'),
    Letter(R, 0x13, 'r'),
    Letter(T, 0x14, 't'),
    Letter(Y, 0x15, 'y'),
    Letter(U, 0x16, 'u'),
    Letter(I, 0x17, 'i'),
    Letter(O, 0x18, 'o'),
    Letter(P, 0x19, 'p'),
    {LeftBracket, Kind::Plain, e(0x1A, '['), e(0x1A, '{'), e(0x1A, 0x1B), e(0x1A, 0)},
    {RightBracket, Kind::Plain, e(0x1B, ']'), e(0x1B, '}'), e(0x1B, 0x1D), e(0x1B, 0)},
    {Enter, Kind::Plain, e(0x1C, 0x0D), e(0x1C, 0x0D), e(0x1C, 0x0A), e(0x1C, 0)},
    Letter(A, 0x1E, 'a'),
    Letter(S, 0x1F, 's'),
    Letter(D, 0x20, 'd'),
    Letter(F, 0x21, 'f'),
    Letter(G, 0x22, 'g'),
    Letter(H, 0x23, 'h'),
    Letter(J, 0x24, 'j'),
    Letter(K, 0x25, 'k'),
    Letter(L, 0x26, 'l'),
    {Semicolon, Kind::Plain, e(0x27, ';'), e(0x27, ':'), kNothing, e(0x27, 0)},
    {Apostrophe, Kind::Plain, e(0x28, '\''), e(0x28, '"'), kNothing, e(0x28, 0)},
    {Backquote, Kind::Plain, e(0x29, '`'), e(0x29, '~'), kNothing, e(0x29, 0)},
    {Backslash, Kind::Plain, e(0x2B, '\\'), e(0x2B, '|'), e(0x2B, 0x1C), e(0x2B, 0)},
    Letter(Z, 0x2C, 'z'),
    Letter(X, 0x2D, 'x'),
    Letter(C, 0x2E, 'c'),
    Letter(V, 0x2F, 'v'),
    Letter(B, 0x30, 'b'),
    Letter(N, 0x31, 'n'),
    Letter(M, 0x32, 'm'),
    {Comma, Kind::Plain, e(0x33, ','), e(0x33, '<'), kNothing, e(0x33, 0)},
    {Period, Kind::Plain, e(0x34, '.'), e(0x34, '>'), kNothing, e(0x34, 0)},
    {Slash, Kind::Plain, e(0x35, '/'), e(0x35, '?'), kNothing, e(0x35, 0)},
    // Alt+Space is not an extended entry: it stores the blank like the others.
    {Space, Kind::Plain, e(0x39, ' '), e(0x39, ' '), e(0x39, ' '), e(0x39, ' ')},
    Function(F1, 1),
    Function(F2, 2),
    Function(F3, 3),
    Function(F4, 4),
    Function(F5, 5),
    Function(F6, 6),
    Function(F7, 7),
    Function(F8, 8),
    Function(F9, 9),
    Function(F10, 10),
    // F11 and F12 came with the 101-key keyboard and got codes out of the F1..F10 order.
    {F11, Kind::Plain, e(0x85, 0), e(0x87, 0), e(0x89, 0), e(0x8B, 0)},
    {F12, Kind::Plain, e(0x86, 0), e(0x88, 0), e(0x8A, 0), e(0x8C, 0)},
    // Grey keys: the keypad's scan codes with character 0xE0 to tell them apart.
    {Insert, Kind::Plain, e(0x52, 0xE0), e(0x52, 0xE0), e(0x92, 0xE0), e(0xA2, 0)},
    {Delete, Kind::Plain, e(0x53, 0xE0), e(0x53, 0xE0), e(0x93, 0xE0), e(0xA3, 0)},
    {Home, Kind::Plain, e(0x47, 0xE0), e(0x47, 0xE0), e(0x77, 0xE0), e(0x97, 0)},
    {End, Kind::Plain, e(0x4F, 0xE0), e(0x4F, 0xE0), e(0x75, 0xE0), e(0x9F, 0)},
    {PageUp, Kind::Plain, e(0x49, 0xE0), e(0x49, 0xE0), e(0x84, 0xE0), e(0x99, 0)},
    {PageDown, Kind::Plain, e(0x51, 0xE0), e(0x51, 0xE0), e(0x76, 0xE0), e(0xA1, 0)},
    {Up, Kind::Plain, e(0x48, 0xE0), e(0x48, 0xE0), e(0x8D, 0xE0), e(0x98, 0)},
    {Down, Kind::Plain, e(0x50, 0xE0), e(0x50, 0xE0), e(0x91, 0xE0), e(0xA0, 0)},
    {Left, Kind::Plain, e(0x4B, 0xE0), e(0x4B, 0xE0), e(0x73, 0xE0), e(0x9B, 0)},
    {Right, Kind::Plain, e(0x4D, 0xE0), e(0x4D, 0xE0), e(0x74, 0xE0), e(0x9D, 0)},
    // Keypad digits: Alt+digit is the Alt-number entry, which stores nothing per keystroke.
    {Keypad0, Kind::Keypad, e(0x52, 0), kNothing, e(0x92, 0), kNothing, e(0x52, '0')},
    {Keypad1, Kind::Keypad, e(0x4F, 0), kNothing, e(0x75, 0), kNothing, e(0x4F, '1')},
    {Keypad2, Kind::Keypad, e(0x50, 0), kNothing, e(0x91, 0), kNothing, e(0x50, '2')},
    {Keypad3, Kind::Keypad, e(0x51, 0), kNothing, e(0x76, 0), kNothing, e(0x51, '3')},
    {Keypad4, Kind::Keypad, e(0x4B, 0), kNothing, e(0x73, 0), kNothing, e(0x4B, '4')},
    {Keypad5, Kind::Keypad, e(0x4C, 0), kNothing, e(0x8F, 0), kNothing, e(0x4C, '5')},
    {Keypad6, Kind::Keypad, e(0x4D, 0), kNothing, e(0x74, 0), kNothing, e(0x4D, '6')},
    {Keypad7, Kind::Keypad, e(0x47, 0), kNothing, e(0x77, 0), kNothing, e(0x47, '7')},
    {Keypad8, Kind::Keypad, e(0x48, 0), kNothing, e(0x8D, 0), kNothing, e(0x48, '8')},
    {Keypad9, Kind::Keypad, e(0x49, 0), kNothing, e(0x84, 0), kNothing, e(0x49, '9')},
    {KeypadPoint, Kind::Keypad, e(0x53, 0), kNothing, e(0x93, 0), kNothing, e(0x53, '.')},
    // The keypad's operator keys ignore Num Lock and Shift. With Alt they give the
    // 101-key BIOS's extended entries.
    {KeypadMinus, Kind::Plain, e(0x4A, '-'), e(0x4A, '-'), e(0x8E, 0), e(0x4A, 0)},
    {KeypadPlus, Kind::Plain, e(0x4E, '+'), e(0x4E, '+'), e(0x90, 0), e(0x4E, 0)},
    {KeypadStar, Kind::Plain, e(0x37, '*'), e(0x37, '*'), e(0x96, 0), e(0x37, 0)},
    // The two keys the 101-key keyboard added to the keypad share the pseudo scan code E0.
    {KeypadEnter, Kind::Plain, e(0xE0, 0x0D), e(0xE0, 0x0D), e(0xE0, 0x0A), e(0xA6, 0)},
    {KeypadSlash, Kind::Plain, e(0xE0, '/'), e(0xE0, '/'), e(0x95, 0), e(0xA4, 0)},
    Lock(ScrollLock),
    Lock(NumLock),
    Lock(CapsLock),
    // 102-key BIOSes store the key's US legend, \ and |, under its own scan code.
    {Key102, Kind::Plain, e(0x56, '\\'), e(0x56, '|'), kNothing, kNothing},
    Nothing(PrintScreen),  // prints the screen
    Nothing(SysRq),        // Alt+Print: a service call, no entry
    Nothing(Pause),        // holds the machine until the next key
    // Ctrl+Pause: the BIOS empties the buffer (always empty here when a key enters it),
    // signals the break and stores an empty entry.
    {Break, Kind::Plain, e(0, 0), e(0, 0), e(0, 0), e(0, 0)},
};

constexpr size_t kKeyCount = static_cast<size_t>(Break) + 1;
static_assert(std::size(kKeyRows) == kKeyCount, "one row for every PcKey");

constexpr bool RowsInKeyOrder() {
  for (size_t i = 0; i < std::size(kKeyRows); ++i)
    if (static_cast<size_t>(kKeyRows[i].key) != i) return false;
  return true;
}
static_assert(RowsInKeyOrder(), "row i describes PcKey i");

constexpr std::optional<BiosPair> Stored(Entry e) {
  if (!e.stored) return std::nullopt;
  return BiosPair{e.ch, e.scan};
}

// The key and modifiers that type each ASCII byte on a US keyboard.
struct Typed {
  PcKey key = None;
  uint8_t mods = 0;
};

constexpr std::array<Typed, 128> MakeTypingTable() {
  std::array<Typed, 128> table{};
  // Keys that type one character alone and another with Shift.
  for (const KeyRow& row : kKeyRows) {
    if (row.kind != Kind::Plain && row.kind != Kind::Letter) continue;
    if (row.key >= F1) continue;  // the keypad types nothing a main key does not
    const Entry normal = row.normal, shift = row.shift;
    if (normal.stored && normal.ch >= 0x20 && normal.ch < 0x7F) table[normal.ch] = {row.key, 0};
    if (shift.stored && shift.ch > 0x20 && shift.ch < 0x7F && shift.ch != normal.ch)
      table[shift.ch] = {row.key, kShift};
  }
  for (int c = 1; c <= 26; ++c)
    table[static_cast<size_t>(c)] = {table[static_cast<size_t>('a' + c - 1)].key, kCtrl};
  // NUL is Ctrl+@, which is Ctrl+2 on a PC and stores character 0 just like the byte.
  table[0x00] = {Digit2, kCtrl};
  table[0x08] = {Backspace, 0};
  table[0x09] = {Tab, 0};
  // Line feed counts as Enter: a terminal (or a test) that turns Enter into LF still means Enter.
  table[0x0A] = {Enter, 0};
  table[0x0D] = {Enter, 0};
  table[0x1B] = {Esc, 0};
  table[0x1C] = {Backslash, kCtrl};
  table[0x1D] = {RightBracket, kCtrl};
  table[0x1E] = {Digit6, kCtrl};
  table[0x1F] = {Minus, kCtrl};
  table[0x7F] = {Backspace, 0};
  return table;
}

constexpr std::array<Typed, 128> kTypingTable = MakeTypingTable();

constexpr bool EveryByteTyped() {
  for (const Typed& t : kTypingTable)
    if (t.key == None) return false;
  return true;
}
static_assert(EveryByteTyped(), "every ASCII byte has a key");

}  // namespace

std::optional<BiosPair> BiosPairFor(KeyEvent event, uint8_t shiftState) {
  if (event.key == None) return event.raw;
  const auto index = static_cast<size_t>(event.key);
  if (index >= kKeyCount) return std::nullopt;
  const KeyRow& row = kKeyRows[index];
  if (row.kind == Kind::Lock) return std::nullopt;
  if (event.mods & kAlt) return Stored(row.alt);
  if (event.mods & kCtrl) return Stored(row.ctrl);
  bool shift = (event.mods & kShift) != 0;
  switch (row.kind) {
    case Kind::Letter:
      if (shiftState & kCapsLockBit) shift = !shift;
      break;
    case Kind::Keypad:
      return Stored(shift != ((shiftState & kNumLockBit) != 0) ? row.digit : row.normal);
    default: break;
  }
  return Stored(shift ? row.shift : row.normal);
}

std::optional<KeyEvent> KeyEventForCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= kTypingTable.size()) return std::nullopt;
  const Typed& t = kTypingTable[byte];
  return KeyEvent{t.key, t.mods, {}};
}

int FunctionKeyNumber(PcKey key) {
  if (key >= F1 && key <= F12) return static_cast<int>(key) - static_cast<int>(F1) + 1;
  return 0;
}

}  // namespace console
