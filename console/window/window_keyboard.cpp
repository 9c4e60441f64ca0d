// Sources: the USB HID usage table (SDL's scancodes are its keyboard page) and the IBM
// keyboard references for scan-code set 1; where the two name a key differently, the key's
// position on a 105-key keyboard decides.
#include "console/window/window_keyboard.hpp"

#include <array>

namespace console {
namespace {

using enum PcKey;

constexpr ScancodeRow Key(SDL_Scancode sc, PcKey key, int make, const char* name) {
  return {sc, key, static_cast<uint8_t>(make), 0, 0, name};
}
constexpr ScancodeRow E0(SDL_Scancode sc, PcKey key, int make, const char* name) {
  return {sc, key, static_cast<uint8_t>(make), 0xE0, 0, name};
}
constexpr ScancodeRow Mod(SDL_Scancode sc, uint8_t modifier, int prefix, int make,
                          const char* name) {
  return {sc, None, static_cast<uint8_t>(make), static_cast<uint8_t>(prefix), modifier, name};
}

// clang-format off
constexpr ScancodeRow kScancodeRows[] = {
    Key(SDL_SCANCODE_ESCAPE, Esc, 0x01, "Esc"),
    Key(SDL_SCANCODE_1, Digit1, 0x02, "1"), Key(SDL_SCANCODE_2, Digit2, 0x03, "2"),
    Key(SDL_SCANCODE_3, Digit3, 0x04, "3"), Key(SDL_SCANCODE_4, Digit4, 0x05, "4"),
    Key(SDL_SCANCODE_5, Digit5, 0x06, "5"), Key(SDL_SCANCODE_6, Digit6, 0x07, "6"),
    Key(SDL_SCANCODE_7, Digit7, 0x08, "7"), Key(SDL_SCANCODE_8, Digit8, 0x09, "8"),
    Key(SDL_SCANCODE_9, Digit9, 0x0A, "9"), Key(SDL_SCANCODE_0, Digit0, 0x0B, "0"),
    Key(SDL_SCANCODE_MINUS, Minus, 0x0C, "-"), Key(SDL_SCANCODE_EQUALS, Equals, 0x0D, "="),
    Key(SDL_SCANCODE_BACKSPACE, Backspace, 0x0E, "Backspace"), Key(SDL_SCANCODE_TAB, Tab, 0x0F, "Tab"),
    Key(SDL_SCANCODE_Q, Q, 0x10, "Q"), Key(SDL_SCANCODE_W, W, 0x11, "W"),
    Key(SDL_SCANCODE_E, E, 0x12, "E"), Key(SDL_SCANCODE_R, R, 0x13, "R"),
    Key(SDL_SCANCODE_T, T, 0x14, "T"), Key(SDL_SCANCODE_Y, Y, 0x15, "Y"),
    Key(SDL_SCANCODE_U, U, 0x16, "U"), Key(SDL_SCANCODE_I, I, 0x17, "I"),
    Key(SDL_SCANCODE_O, O, 0x18, "O"), Key(SDL_SCANCODE_P, P, 0x19, "P"),
    Key(SDL_SCANCODE_LEFTBRACKET, LeftBracket, 0x1A, "["),
    Key(SDL_SCANCODE_RIGHTBRACKET, RightBracket, 0x1B, "]"),
    Key(SDL_SCANCODE_RETURN, Enter, 0x1C, "Enter"),
    Mod(SDL_SCANCODE_LCTRL, kCtrl, 0, 0x1D, "Left Ctrl"),
    Key(SDL_SCANCODE_A, A, 0x1E, "A"), Key(SDL_SCANCODE_S, S, 0x1F, "S"),
    Key(SDL_SCANCODE_D, D, 0x20, "D"), Key(SDL_SCANCODE_F, F, 0x21, "F"),
    Key(SDL_SCANCODE_G, G, 0x22, "G"), Key(SDL_SCANCODE_H, H, 0x23, "H"),
    Key(SDL_SCANCODE_J, J, 0x24, "J"), Key(SDL_SCANCODE_K, K, 0x25, "K"),
    Key(SDL_SCANCODE_L, L, 0x26, "L"), Key(SDL_SCANCODE_SEMICOLON, Semicolon, 0x27, ";"),
    Key(SDL_SCANCODE_APOSTROPHE, Apostrophe, 0x28, "'"), Key(SDL_SCANCODE_GRAVE, Backquote, 0x29, "`"),
    Mod(SDL_SCANCODE_LSHIFT, kShift, 0, 0x2A, "Left Shift"),
    Key(SDL_SCANCODE_BACKSLASH, Backslash, 0x2B, "\\"),
    // The ISO keyboard's key left of Enter sits where the US \ is, and sends its code.
    Key(SDL_SCANCODE_NONUSHASH, Backslash, 0x2B, "ISO #"),
    Key(SDL_SCANCODE_Z, Z, 0x2C, "Z"), Key(SDL_SCANCODE_X, X, 0x2D, "X"),
    Key(SDL_SCANCODE_C, C, 0x2E, "C"), Key(SDL_SCANCODE_V, V, 0x2F, "V"),
    Key(SDL_SCANCODE_B, B, 0x30, "B"), Key(SDL_SCANCODE_N, N, 0x31, "N"),
    Key(SDL_SCANCODE_M, M, 0x32, "M"), Key(SDL_SCANCODE_COMMA, Comma, 0x33, ","),
    Key(SDL_SCANCODE_PERIOD, Period, 0x34, "."), Key(SDL_SCANCODE_SLASH, Slash, 0x35, "/"),
    Mod(SDL_SCANCODE_RSHIFT, kShift, 0, 0x36, "Right Shift"),
    Key(SDL_SCANCODE_KP_MULTIPLY, KeypadStar, 0x37, "Keypad *"),
    Mod(SDL_SCANCODE_LALT, kAlt, 0, 0x38, "Left Alt"),
    Key(SDL_SCANCODE_SPACE, Space, 0x39, "Space"),
    Key(SDL_SCANCODE_CAPSLOCK, CapsLock, 0x3A, "Caps Lock"),
    Key(SDL_SCANCODE_F1, F1, 0x3B, "F1"), Key(SDL_SCANCODE_F2, F2, 0x3C, "F2"),
    Key(SDL_SCANCODE_F3, F3, 0x3D, "F3"), Key(SDL_SCANCODE_F4, F4, 0x3E, "F4"),
    Key(SDL_SCANCODE_F5, F5, 0x3F, "F5"), Key(SDL_SCANCODE_F6, F6, 0x40, "F6"),
    Key(SDL_SCANCODE_F7, F7, 0x41, "F7"), Key(SDL_SCANCODE_F8, F8, 0x42, "F8"),
    Key(SDL_SCANCODE_F9, F9, 0x43, "F9"), Key(SDL_SCANCODE_F10, F10, 0x44, "F10"),
    Key(SDL_SCANCODE_NUMLOCKCLEAR, NumLock, 0x45, "Num Lock"),
    Key(SDL_SCANCODE_SCROLLLOCK, ScrollLock, 0x46, "Scroll Lock"),
    Key(SDL_SCANCODE_KP_7, Keypad7, 0x47, "Keypad 7"), Key(SDL_SCANCODE_KP_8, Keypad8, 0x48, "Keypad 8"),
    Key(SDL_SCANCODE_KP_9, Keypad9, 0x49, "Keypad 9"), Key(SDL_SCANCODE_KP_MINUS, KeypadMinus, 0x4A, "Keypad -"),
    Key(SDL_SCANCODE_KP_4, Keypad4, 0x4B, "Keypad 4"), Key(SDL_SCANCODE_KP_5, Keypad5, 0x4C, "Keypad 5"),
    Key(SDL_SCANCODE_KP_6, Keypad6, 0x4D, "Keypad 6"), Key(SDL_SCANCODE_KP_PLUS, KeypadPlus, 0x4E, "Keypad +"),
    Key(SDL_SCANCODE_KP_1, Keypad1, 0x4F, "Keypad 1"), Key(SDL_SCANCODE_KP_2, Keypad2, 0x50, "Keypad 2"),
    Key(SDL_SCANCODE_KP_3, Keypad3, 0x51, "Keypad 3"), Key(SDL_SCANCODE_KP_0, Keypad0, 0x52, "Keypad 0"),
    Key(SDL_SCANCODE_KP_PERIOD, KeypadPoint, 0x53, "Keypad ."),
    Key(SDL_SCANCODE_NONUSBACKSLASH, Key102, 0x56, "102nd key"),
    Key(SDL_SCANCODE_F11, F11, 0x57, "F11"), Key(SDL_SCANCODE_F12, F12, 0x58, "F12"),
    // The keys the 101-key keyboard added, after an E0 prefix.
    E0(SDL_SCANCODE_KP_ENTER, KeypadEnter, 0x1C, "Keypad Enter"),
    Mod(SDL_SCANCODE_RCTRL, kCtrl, 0xE0, 0x1D, "Right Ctrl"),
    E0(SDL_SCANCODE_KP_DIVIDE, KeypadSlash, 0x35, "Keypad /"),
    // Sent as E0 2A E0 37; with Alt held the keyboard sends SysRq's own code 54 instead.
    E0(SDL_SCANCODE_PRINTSCREEN, PrintScreen, 0x37, "Print Screen"),
    Mod(SDL_SCANCODE_RALT, kAlt, 0xE0, 0x38, "Right Alt"),
    E0(SDL_SCANCODE_HOME, Home, 0x47, "Home"), E0(SDL_SCANCODE_UP, Up, 0x48, "Up"),
    E0(SDL_SCANCODE_PAGEUP, PageUp, 0x49, "Page Up"), E0(SDL_SCANCODE_LEFT, Left, 0x4B, "Left"),
    E0(SDL_SCANCODE_RIGHT, Right, 0x4D, "Right"), E0(SDL_SCANCODE_END, End, 0x4F, "End"),
    E0(SDL_SCANCODE_DOWN, Down, 0x50, "Down"), E0(SDL_SCANCODE_PAGEDOWN, PageDown, 0x51, "Page Down"),
    E0(SDL_SCANCODE_INSERT, Insert, 0x52, "Insert"), E0(SDL_SCANCODE_DELETE, Delete, 0x53, "Delete"),
    E0(SDL_SCANCODE_LGUI, None, 0x5B, "Left Windows"), E0(SDL_SCANCODE_RGUI, None, 0x5C, "Right Windows"),
    E0(SDL_SCANCODE_APPLICATION, None, 0x5D, "Menu"),
    // Sent as E1 1D 45, with no break code; with Ctrl held the keyboard sends Break, E0 46.
    {SDL_SCANCODE_PAUSE, Pause, 0x45, 0xE1, 0, "Pause"},
};
// clang-format on
static_assert(std::size(kScancodeRows) == 106,
              "a 105-key keyboard, and the ISO # key under its own name");

// By scancode: index + 1 into kScancodeRows, 0 for none.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> MakeIndex() {
  std::array<uint8_t, SDL_NUM_SCANCODES> index{};
  for (size_t i = 0; i < std::size(kScancodeRows); ++i)
    index[static_cast<size_t>(kScancodeRows[i].scancode)] = static_cast<uint8_t>(i + 1);
  return index;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kIndex = MakeIndex();

// The held bit of a modifier key: SDL numbers them LCtrl, LShift, LAlt, LGui, RCtrl, ... from
// 224 on.
constexpr uint8_t HeldBit(SDL_Scancode sc) {
  return static_cast<uint8_t>(1u << (static_cast<int>(sc) - SDL_SCANCODE_LCTRL));
}
constexpr uint8_t kCtrlHeld = HeldBit(SDL_SCANCODE_LCTRL) | HeldBit(SDL_SCANCODE_RCTRL);
constexpr uint8_t kShiftHeld = HeldBit(SDL_SCANCODE_LSHIFT) | HeldBit(SDL_SCANCODE_RSHIFT);
constexpr uint8_t kAltHeld = HeldBit(SDL_SCANCODE_LALT) | HeldBit(SDL_SCANCODE_RALT);

uint8_t LockBitOf(PcKey key) {
  if (key == NumLock) return kNumLockBit;
  if (key == CapsLock) return kCapsLockBit;
  return 0;
}

uint8_t LocksFrom(uint16_t sdlMods) {
  return static_cast<uint8_t>(((sdlMods & KMOD_NUM) != 0 ? kNumLockBit : 0) |
                              ((sdlMods & KMOD_CAPS) != 0 ? kCapsLockBit : 0));
}

}  // namespace

std::optional<ScancodeRow> LookUpScancode(SDL_Scancode scancode) {
  const auto i = static_cast<size_t>(scancode);
  if (i >= kIndex.size() || kIndex[i] == 0) return std::nullopt;
  return kScancodeRows[kIndex[i] - 1];
}

int ScancodeRowCount() { return static_cast<int>(std::size(kScancodeRows)); }

const ScancodeRow& ScancodeRowAt(int index) { return kScancodeRows[static_cast<size_t>(index)]; }

uint8_t WindowKeyboard::Modifiers() const {
  uint8_t mods = 0;
  if (held_ & kShiftHeld) mods |= kShift;
  if (held_ & kCtrlHeld) mods |= kCtrl;
  if (held_ & kAltHeld) mods |= kAlt;
  return mods;
}

void WindowKeyboard::KeyDown(SDL_Scancode scancode, bool repeat, uint16_t sdlMods, KeyQueue& keys) {
  const std::optional<ScancodeRow> row = LookUpScancode(scancode);
  if (!row) return;
  if (row->modifier != 0) {
    held_ |= HeldBit(scancode);
    return;
  }
  const uint8_t lockBit = LockBitOf(row->key);
  if (!lockStateKnown_) {
    // SDL's lock state already counts this key if it is Num Lock or Caps Lock itself.
    const uint8_t wanted = LocksFrom(sdlMods);
    for (const PcKey lock : {NumLock, CapsLock})
      if (((wanted ^ locks_) & LockBitOf(lock)) != 0) keys.push_back({lock, 0, {}});
    locks_ = wanted;
    lockStateKnown_ = true;
    if (lockBit != 0 && !repeat) return;
  }
  const bool lock = lockBit != 0 || row->key == ScrollLock;
  if (lock) {
    if (repeat) return;  // the PC toggles a lock once a press, however long it is held
    locks_ ^= lockBit;
    keys.push_back({row->key, 0, {}});
    return;
  }
  if (row->key == None) return;
  const uint8_t mods = Modifiers();
  PcKey key = row->key;
  if (key == Pause && (mods & kCtrl) != 0) key = Break;
  if (key == PrintScreen && (mods & kAlt) != 0) key = SysRq;
  keys.push_back({key, mods, {}});
}

void WindowKeyboard::KeyUp(SDL_Scancode scancode) {
  const std::optional<ScancodeRow> row = LookUpScancode(scancode);
  if (row && row->modifier != 0) held_ &= static_cast<uint8_t>(~HeldBit(scancode));
}

void WindowKeyboard::FocusLost() {
  held_ = 0;
  lockStateKnown_ = false;
}

}  // namespace console
