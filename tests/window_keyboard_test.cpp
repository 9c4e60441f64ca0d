// The window's keyboard: the scancode table against scan-code set 1 and the BIOS table, and
// the keystrokes that sequences of SDL key events make.
#include "console/window/window_keyboard.hpp"

#include "console/terminal/scancode_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace console {
namespace {

// Scan-code set 1 make codes of a 105-key keyboard as the IBM references give them, by the
// key's SDL scancode (its USB usage).
struct MakeCode {
  SDL_Scancode scancode;
  const char* bytes;
};
// clang-format off
constexpr MakeCode kSetOne[] = {
    {SDL_SCANCODE_ESCAPE, "01"}, {SDL_SCANCODE_1, "02"}, {SDL_SCANCODE_2, "03"},
    {SDL_SCANCODE_3, "04"}, {SDL_SCANCODE_4, "05"}, {SDL_SCANCODE_5, "06"}, {SDL_SCANCODE_6, "07"},
    {SDL_SCANCODE_7, "08"}, {SDL_SCANCODE_8, "09"}, {SDL_SCANCODE_9, "0A"}, {SDL_SCANCODE_0, "0B"},
    {SDL_SCANCODE_MINUS, "0C"}, {SDL_SCANCODE_EQUALS, "0D"}, {SDL_SCANCODE_BACKSPACE, "0E"},
    {SDL_SCANCODE_TAB, "0F"}, {SDL_SCANCODE_Q, "10"}, {SDL_SCANCODE_W, "11"}, {SDL_SCANCODE_E, "12"},
    {SDL_SCANCODE_R, "13"}, {SDL_SCANCODE_T, "14"}, {SDL_SCANCODE_Y, "15"}, {SDL_SCANCODE_U, "16"},
    {SDL_SCANCODE_I, "17"}, {SDL_SCANCODE_O, "18"}, {SDL_SCANCODE_P, "19"},
    {SDL_SCANCODE_LEFTBRACKET, "1A"}, {SDL_SCANCODE_RIGHTBRACKET, "1B"},
    {SDL_SCANCODE_RETURN, "1C"}, {SDL_SCANCODE_LCTRL, "1D"}, {SDL_SCANCODE_A, "1E"},
    {SDL_SCANCODE_S, "1F"}, {SDL_SCANCODE_D, "20"}, {SDL_SCANCODE_F, "21"}, {SDL_SCANCODE_G, "22"},
    {SDL_SCANCODE_H, "23"}, {SDL_SCANCODE_J, "24"}, {SDL_SCANCODE_K, "25"}, {SDL_SCANCODE_L, "26"},
    {SDL_SCANCODE_SEMICOLON, "27"}, {SDL_SCANCODE_APOSTROPHE, "28"}, {SDL_SCANCODE_GRAVE, "29"},
    {SDL_SCANCODE_LSHIFT, "2A"}, {SDL_SCANCODE_BACKSLASH, "2B"}, {SDL_SCANCODE_NONUSHASH, "2B"},
    {SDL_SCANCODE_Z, "2C"}, {SDL_SCANCODE_X, "2D"}, {SDL_SCANCODE_C, "2E"}, {SDL_SCANCODE_V, "2F"},
    {SDL_SCANCODE_B, "30"}, {SDL_SCANCODE_N, "31"}, {SDL_SCANCODE_M, "32"},
    {SDL_SCANCODE_COMMA, "33"}, {SDL_SCANCODE_PERIOD, "34"}, {SDL_SCANCODE_SLASH, "35"},
    {SDL_SCANCODE_RSHIFT, "36"}, {SDL_SCANCODE_KP_MULTIPLY, "37"}, {SDL_SCANCODE_LALT, "38"},
    {SDL_SCANCODE_SPACE, "39"}, {SDL_SCANCODE_CAPSLOCK, "3A"}, {SDL_SCANCODE_F1, "3B"},
    {SDL_SCANCODE_F2, "3C"}, {SDL_SCANCODE_F3, "3D"}, {SDL_SCANCODE_F4, "3E"}, {SDL_SCANCODE_F5, "3F"},
    {SDL_SCANCODE_F6, "40"}, {SDL_SCANCODE_F7, "41"}, {SDL_SCANCODE_F8, "42"}, {SDL_SCANCODE_F9, "43"},
    {SDL_SCANCODE_F10, "44"}, {SDL_SCANCODE_NUMLOCKCLEAR, "45"}, {SDL_SCANCODE_SCROLLLOCK, "46"},
    {SDL_SCANCODE_KP_7, "47"}, {SDL_SCANCODE_KP_8, "48"}, {SDL_SCANCODE_KP_9, "49"},
    {SDL_SCANCODE_KP_MINUS, "4A"}, {SDL_SCANCODE_KP_4, "4B"}, {SDL_SCANCODE_KP_5, "4C"},
    {SDL_SCANCODE_KP_6, "4D"}, {SDL_SCANCODE_KP_PLUS, "4E"}, {SDL_SCANCODE_KP_1, "4F"},
    {SDL_SCANCODE_KP_2, "50"}, {SDL_SCANCODE_KP_3, "51"}, {SDL_SCANCODE_KP_0, "52"},
    {SDL_SCANCODE_KP_PERIOD, "53"}, {SDL_SCANCODE_NONUSBACKSLASH, "56"}, {SDL_SCANCODE_F11, "57"},
    {SDL_SCANCODE_F12, "58"}, {SDL_SCANCODE_KP_ENTER, "E0 1C"}, {SDL_SCANCODE_RCTRL, "E0 1D"},
    {SDL_SCANCODE_KP_DIVIDE, "E0 35"}, {SDL_SCANCODE_PRINTSCREEN, "E0 2A E0 37"},
    {SDL_SCANCODE_RALT, "E0 38"}, {SDL_SCANCODE_HOME, "E0 47"}, {SDL_SCANCODE_UP, "E0 48"},
    {SDL_SCANCODE_PAGEUP, "E0 49"}, {SDL_SCANCODE_LEFT, "E0 4B"}, {SDL_SCANCODE_RIGHT, "E0 4D"},
    {SDL_SCANCODE_END, "E0 4F"}, {SDL_SCANCODE_DOWN, "E0 50"}, {SDL_SCANCODE_PAGEDOWN, "E0 51"},
    {SDL_SCANCODE_INSERT, "E0 52"}, {SDL_SCANCODE_DELETE, "E0 53"}, {SDL_SCANCODE_LGUI, "E0 5B"},
    {SDL_SCANCODE_RGUI, "E0 5C"}, {SDL_SCANCODE_APPLICATION, "E0 5D"},
    {SDL_SCANCODE_PAUSE, "E1 1D 45"},
};
// clang-format on

std::vector<unsigned> Bytes(const char* text) {
  std::vector<unsigned> bytes;
  std::istringstream in(text);
  for (unsigned b = 0; in >> std::hex >> b;) bytes.push_back(b);
  return bytes;
}

TEST(ScancodeTable, EveryKeyOfA105KeyKeyboardWithItsSetOneCode) {
  std::set<int> covered;
  for (const MakeCode& code : kSetOne) {
    const auto row = LookUpScancode(code.scancode);
    ASSERT_TRUE(row) << "scancode " << code.scancode << " has no row";
    const std::vector<unsigned> bytes = Bytes(code.bytes);
    // The prefix, then the byte that names the key (Print's E0 2A is a fake Shift).
    const unsigned prefix = bytes.size() > 1 ? bytes.front() : 0;
    EXPECT_EQ(row->prefix, prefix) << row->name;
    EXPECT_EQ(row->make, bytes.back()) << row->name;
    covered.insert(code.scancode);
  }
  EXPECT_EQ(covered.size(), std::size(kSetOne));
  EXPECT_EQ(ScancodeRowCount(), static_cast<int>(std::size(kSetOne)));
  EXPECT_FALSE(LookUpScancode(SDL_SCANCODE_F13));
  EXPECT_FALSE(LookUpScancode(SDL_SCANCODE_UNKNOWN));
}

// The scan byte the BIOS stores is the make code without its prefix, apart from the keys its
// tables translate; the keys it stores nothing for are the modifier, lock and system keys.
TEST(ScancodeTable, TheBiosStoresEachKeysOwnCode) {
  struct Exception {
    PcKey key;
    int stored;  // -1: nothing
  };
  constexpr Exception kExceptions[] = {
      {PcKey::F11, 0x85},         {PcKey::F12, 0x86},    {PcKey::KeypadEnter, 0xE0},
      {PcKey::KeypadSlash, 0xE0}, {PcKey::None, -1},     {PcKey::ScrollLock, -1},
      {PcKey::NumLock, -1},       {PcKey::CapsLock, -1}, {PcKey::PrintScreen, -1},
      {PcKey::Pause, -1},
  };
  for (int i = 0; i < ScancodeRowCount(); ++i) {
    const ScancodeRow& row = ScancodeRowAt(i);
    int expected = row.make;
    for (const Exception& e : kExceptions)
      if (e.key == row.key) expected = e.stored;
    // Keys without a PC key are only watched (None would stand for a raw pair).
    const auto pair = row.key == PcKey::None ? std::nullopt : BiosPairFor({row.key, 0, {}}, 0);
    EXPECT_EQ(pair ? pair->scan : -1, expected) << row.name;
    if (row.modifier != 0) {
      EXPECT_EQ(row.key, PcKey::None) << row.name;
    }
  }
}

// ---- Sequences of key events ----

struct Event {
  enum Kind { Down, Repeat, Up, FocusLost } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  uint16_t mods = 0;  // SDL's, for the lock state
};
// By default SDL reports Num Lock on, as the console starts.
Event Down(SDL_Scancode sc, uint16_t mods = KMOD_NUM) { return {Event::Down, sc, mods}; }
Event Repeat(SDL_Scancode sc) { return {Event::Repeat, sc, KMOD_NUM}; }
Event Up(SDL_Scancode sc) { return {Event::Up, sc, 0}; }
Event Blur() { return {Event::FocusLost}; }

std::string Keystrokes(const std::vector<Event>& events, bool trustHostLocks = true) {
  WindowKeyboard keyboard;
  keyboard.TrustHostLocks(trustHostLocks);
  KeyQueue keys;
  for (const Event& e : events) {
    if (e.kind == Event::Down || e.kind == Event::Repeat)
      keyboard.KeyDown(e.scancode, e.kind == Event::Repeat, e.mods, keys);
    if (e.kind == Event::Up) keyboard.KeyUp(e.scancode);
    if (e.kind == Event::FocusLost) keyboard.FocusLost();
  }
  std::string out;
  for (const KeyEvent& key : keys) out += (out.empty() ? "" : ", ") + KeyEventName(key);
  return out;
}

TEST(WindowKeyboard, KeystrokesFromKeyEvents) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    const char* keystrokes;
  };
  const Case cases[] = {
      {"a letter", {Down(SDL_SCANCODE_Y), Up(SDL_SCANCODE_Y)}, "Y"},
      {"Shift by either key",
       {Down(SDL_SCANCODE_LSHIFT), Down(SDL_SCANCODE_A), Up(SDL_SCANCODE_LSHIFT),
        Down(SDL_SCANCODE_RSHIFT), Down(SDL_SCANCODE_A)},
       "Shift+A, Shift+A"},
      {"released modifiers",
       {Down(SDL_SCANCODE_LCTRL), Up(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_C)},
       "C"},
      {"one Shift of two released",
       {Down(SDL_SCANCODE_LSHIFT), Down(SDL_SCANCODE_RSHIFT), Up(SDL_SCANCODE_LSHIFT),
        Down(SDL_SCANCODE_B)},
       "Shift+B"},
      {"AltGr is the right Alt", {Down(SDL_SCANCODE_RALT), Down(SDL_SCANCODE_Q)}, "Alt+Q"},
      {"right Ctrl", {Down(SDL_SCANCODE_RCTRL), Down(SDL_SCANCODE_HOME)}, "Ctrl+Home"},
      {"nothing held after the focus went",
       {Down(SDL_SCANCODE_LALT), Blur(), Down(SDL_SCANCODE_F1)},
       "F1"},
      {"Pause, and Break with Ctrl",
       {Down(SDL_SCANCODE_PAUSE), Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_PAUSE)},
       "Pause, Ctrl+Break"},
      {"Print Screen, and SysRq with Alt",
       {Down(SDL_SCANCODE_PRINTSCREEN), Down(SDL_SCANCODE_LALT), Down(SDL_SCANCODE_PRINTSCREEN)},
       "Print Screen, Alt+SysRq"},
      {"held keys repeat",
       {Down(SDL_SCANCODE_8), Repeat(SDL_SCANCODE_8), Repeat(SDL_SCANCODE_8)},
       "8, 8, 8"},
      // A compositor may repeat a key released while the window had not the keyboard.
      {"no repeat of a key released elsewhere",
       {Down(SDL_SCANCODE_8), Blur(), Repeat(SDL_SCANCODE_8), Repeat(SDL_SCANCODE_8)},
       "8"},
      {"no repeat of a key never pressed here", {Repeat(SDL_SCANCODE_9)}, ""},
      {"no repeat after the key came up",
       {Down(SDL_SCANCODE_8), Up(SDL_SCANCODE_8), Repeat(SDL_SCANCODE_8)},
       "8"},
      {"pressed again after the focus came back, it repeats",
       {Down(SDL_SCANCODE_8), Blur(), Down(SDL_SCANCODE_8), Repeat(SDL_SCANCODE_8)},
       "8, 8, 8"},
      {"a held lock toggles once",
       {Down(SDL_SCANCODE_SCROLLLOCK), Repeat(SDL_SCANCODE_SCROLLLOCK),
        Down(SDL_SCANCODE_SCROLLLOCK)},
       "Scroll Lock, Scroll Lock"},
      {"keys the BIOS only watches",
       {Down(SDL_SCANCODE_LGUI), Down(SDL_SCANCODE_APPLICATION), Down(SDL_SCANCODE_F13)},
       ""},
      {"the 102nd key and the ISO # key",
       {Down(SDL_SCANCODE_NONUSBACKSLASH), Down(SDL_SCANCODE_NONUSHASH)},
       "102nd key, \\"},
      // The lock state is the window's: taken on the first key, and again after the focus.
      {"Num Lock on at the start, as on the PC",
       {Down(SDL_SCANCODE_KP_7, KMOD_NUM), Down(SDL_SCANCODE_KP_8, KMOD_NUM)},
       "Keypad 7, Keypad 8"},
      {"Num Lock off at the start", {Down(SDL_SCANCODE_KP_7, 0)}, "Num Lock, Keypad 7"},
      {"Caps Lock on at the start", {Down(SDL_SCANCODE_A, KMOD_NUM | KMOD_CAPS)}, "Caps Lock, A"},
      {"the first key is Num Lock itself",
       {Down(SDL_SCANCODE_NUMLOCKCLEAR, 0), Down(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM)},
       "Num Lock, Num Lock"},
      {"Caps Lock switched off elsewhere",
       {Down(SDL_SCANCODE_A, KMOD_NUM | KMOD_CAPS), Blur(), Down(SDL_SCANCODE_A, KMOD_NUM)},
       "Caps Lock, A, Caps Lock, A"},
      {"Scroll Lock is never taken from the window",
       {Down(SDL_SCANCODE_A, KMOD_NUM | KMOD_SCROLL)},
       "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Keystrokes(c.events), c.keystrokes) << c.what;
}

// Where SDL's lock bits cannot be trusted (Wayland), the locks follow the lock keys pressed in
// the window alone, from Num Lock on as the console starts.
TEST(WindowKeyboard, LocksWithoutTheHostsLockBits) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    const char* keystrokes;
  };
  const Case cases[] = {
      {"Num Lock on at the start whatever SDL says", {Down(SDL_SCANCODE_KP_7, 0)}, "Keypad 7"},
      {"the first key is Num Lock itself",
       {Down(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM), Down(SDL_SCANCODE_KP_7, KMOD_NUM)},
       "Num Lock, Keypad 7"},
      {"Caps Lock toggles once a press",
       {Down(SDL_SCANCODE_CAPSLOCK, 0), Repeat(SDL_SCANCODE_CAPSLOCK), Down(SDL_SCANCODE_A, 0)},
       "Caps Lock, A"},
      {"nothing taken after the focus came back",
       {Down(SDL_SCANCODE_A, KMOD_NUM), Blur(), Down(SDL_SCANCODE_A, KMOD_CAPS)},
       "A, A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Keystrokes(c.events, false), c.keystrokes) << c.what;
}

// The Linux console's raw keyboard reads the same keys from the bytes the keyboard sends:
// every key alone and with Shift held gives what the window gives for its scancode.
TEST(ScancodeTable, TheRawConsoleTakesEveryKeyAsTheWindowDoes) {
  const auto name = [](const KeyQueue& keys) {
    std::string out;
    for (const KeyEvent& key : keys) out += (out.empty() ? "" : ", ") + KeyEventName(key);
    return out;
  };
  for (const MakeCode& code : kSetOne) {
    for (const bool shifted : {false, true}) {
      WindowKeyboard window;
      KeyQueue fromWindow;
      // The window's host reports the lock state after the key, counting a lock key itself.
      uint16_t hostLocks = KMOD_NUM;
      if (code.scancode == SDL_SCANCODE_NUMLOCKCLEAR) hostLocks ^= KMOD_NUM;
      if (code.scancode == SDL_SCANCODE_CAPSLOCK) hostLocks ^= KMOD_CAPS;
      if (shifted) window.KeyDown(SDL_SCANCODE_LSHIFT, false, KMOD_NUM, fromWindow);
      window.KeyDown(code.scancode, false, hostLocks, fromWindow);

      ScancodeReader console(kNumLockBit);
      KeyQueue fromConsole;
      std::vector<unsigned> bytes = Bytes(code.bytes);
      if (shifted) bytes.insert(bytes.begin(), 0x2A);
      for (const unsigned b : bytes) console.Add(static_cast<uint8_t>(b), fromConsole);
      EXPECT_EQ(name(fromConsole), name(fromWindow))
          << code.bytes << (shifted ? " with Shift" : "");
    }
  }
}

}  // namespace
}  // namespace console
