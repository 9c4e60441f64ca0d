// The raw console keyboard over byte sequences a PC keyboard sends: prefixes, fake Shifts,
// Pause and Print Screen in their several forms, held keys, and the lock lights.
#include "console/terminal/scancode_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace console {
namespace {

// What one byte sequence produced: the keystroke names joined by commas, empty when there were
// none, and the lock bits at the end.
struct Read {
  std::string keystrokes;
  uint8_t locks = 0;
};

// The default is a console with Num Lock on, the one state in which the reader adds no lock
// keystroke of its own before the first key.
Read Feed(const char* hexBytes, uint8_t consoleLocks = kNumLockBit) {
  ScancodeReader reader(consoleLocks);
  KeyQueue keys;
  std::istringstream in(hexBytes);
  // Reads hexadecimal numbers until the text ends. All of them go to one reader, so a prefix such
  // as E0 still counts when the next byte arrives.
  for (unsigned b = 0; in >> std::hex >> b;) reader.Add(static_cast<uint8_t>(b), keys);
  Read read;
  for (const KeyEvent& key : keys)
    read.keystrokes += (read.keystrokes.empty() ? "" : ", ") + KeyEventName(key);
  read.locks = reader.Locks();
  return read;
}

TEST(ScancodeReader, KeystrokesFromKeyboardBytes) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* keystrokes;
  };
  // A break code is the make code plus 0x80, so in 15 95 15 the 95 releases Y and gives no
  // keystroke. The E0 2A and E0 36 around the cursor keys must not count as Shift, or Up would
  // read as Shift+Up. The six bytes of Pause contain 1D and 45, the codes of Ctrl and Num Lock,
  // yet must come out as one key.
  const Case cases[] = {
      {"make and break", "15 95 15", "Y, Y"},
      {"a held key repeats its make code", "09 09 09 89", "8, 8, 8"},
      {"Shift+F1, Ctrl+F1, Alt+F1", "2A 3B BB AA 1D 3B BB 9D 38 3B BB B8",
       "Shift+F1, Ctrl+F1, Alt+F1"},
      {"right Ctrl and right Alt", "E0 1D 47 E0 9D E0 38 10", "Ctrl+Keypad 7, Alt+Q"},
      {"the cursor keys and their fake Shifts", "E0 2A E0 48 E0 C8 E0 AA E0 36 E0 47", "Up, Home"},
      {"Print Screen, and SysRq with Alt", "E0 2A E0 37 E0 B7 E0 AA 38 54 D4 B8",
       "Print Screen, Alt+SysRq"},
      {"Pause, and Break with Ctrl", "E1 1D 45 E1 9D C5 1D E0 46 E0 C6 9D", "Pause, Ctrl+Break"},
      {"the keypad's own keys", "E0 35 37 4A 4E E0 1C",
       "Keypad /, Keypad *, Keypad -, Keypad +, Keypad Enter"},
      {"a held lock toggles once", "46 46 C6 46 C6", "Scroll Lock, Scroll Lock"},
      {"keys the BIOS only watches", "E0 5B E0 DB E0 5D 5A", ""},
      {"overrun and error codes", "00 FF 1E", "A"},
      {"the 102nd key", "56", "102nd key"},
  };
  for (const Case& c : cases) EXPECT_EQ(Feed(c.bytes).keystrokes, c.keystrokes) << c.what;
}

TEST(ScancodeReader, TheLocksStartAsTheConsoleHadThemAndThenFollowTheKeys) {
  struct Case {
    const char* what;
    const char* bytes;
    uint8_t consoleLocks;
    const char* keystrokes;
    uint8_t locks;
  };
  // With the console's Num Lock off, byte 47 gives Num Lock first and then Keypad 7, which brings
  // a program that assumes Num Lock on into step. Scroll Lock gives a keystroke but does not
  // appear in the expected lock bits.
  const Case cases[] = {
      {"Num Lock on, as on the PC", "47", kNumLockBit, "Keypad 7", kNumLockBit},
      {"the console's Num Lock off", "47", 0, "Num Lock, Keypad 7", 0},
      {"the console's Caps Lock on", "1E", kNumLockBit | kCapsLockBit, "Caps Lock, A",
       kNumLockBit | kCapsLockBit},
      // The console's Num Lock off, pressed: on, as the BIOS bit already is.
      {"Num Lock pressed first", "45 C5", 0, "", kNumLockBit},
      {"Caps Lock and Scroll Lock", "3A BA 46 C6", kNumLockBit, "Caps Lock, Scroll Lock",
       kNumLockBit | kCapsLockBit},
      {"Num Lock twice", "45 C5 45 C5", kNumLockBit, "Num Lock, Num Lock", kNumLockBit},
  };
  for (const Case& c : cases) {
    const Read read = Feed(c.bytes, c.consoleLocks);
    EXPECT_EQ(read.keystrokes, c.keystrokes) << c.what;
    EXPECT_EQ(read.locks, c.locks) << c.what;
  }
}

TEST(ScancodeReader, NothingIsHeldOnceTheKeyboardComesBack) {
  ScancodeReader reader(kNumLockBit);
  KeyQueue keys;
  // Ctrl, Alt and F1 go down and are never released; Num Lock is pressed and released.
  for (const int b : {0x1D, 0x38, 0x3B, 0x45, 0xC5})
    reader.Add(static_cast<uint8_t>(b), keys);  // ..., Num Lock
  reader.ReleaseAll();
  // Ctrl and Alt were let go on another console; F1's make is no repeat; Num Lock stays off.
  for (const int b : {0x3B, 0x47}) reader.Add(static_cast<uint8_t>(b), keys);
  // Ctrl and Alt give no keystroke of their own, so five bytes make two events and the last two
  // bytes make two more. The assertion also guards the indexing below.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], (KeyEvent{PcKey::F1, kCtrl | kAlt, {}}));
  // Num Lock is reported without modifiers although Ctrl and Alt are still down.
  EXPECT_EQ(keys[1], (KeyEvent{PcKey::NumLock, 0, {}}));
  EXPECT_EQ(keys[2], (KeyEvent{PcKey::F1, 0, {}}));
  EXPECT_EQ(keys[3], (KeyEvent{PcKey::Keypad7, 0, {}}));
  // Num Lock began on and was pressed once. ReleaseAll lets go of held keys but does not undo a
  // lock.
  EXPECT_EQ(reader.Locks(), 0);
}

}  // namespace
}  // namespace console
