// The browser's input halves: key events as a page gets them (code, key, reported locks)
// into PC keystrokes, which keys the page keeps from the browser, and game pads onto the
// game-port axes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/web/gamepad_sticks.hpp"
#include "console/web/web_keyboard.hpp"

namespace console {
namespace {

// Cases fill this by position, so the order of the fields matters: {"KeyA", "A", false, true} is a
// press with Caps Lock reported on, and a fifth value of true marks an auto-repeat.
struct Down {
  const char* code;
  const char* key = "";
  bool numLock = false;
  bool capsLock = false;
  bool repeat = false;
  bool up = false;  // a keyup instead
};
Down Up(const char* code) { return {code, "", false, false, false, true}; }

// One keyboard serves the whole list, so modifiers and lock state carry from event to event, while
// each call starts afresh and no case affects the next.
std::string Keystrokes(const std::vector<Down>& events) {
  WebKeyboard keyboard;
  KeyQueue keys;
  for (const Down& e : events) {
    if (e.up) {
      keyboard.KeyUp(e.code);
      continue;
    }
    // The order here differs from Down's: repeat comes before the two locks. All three are bool,
    // so a swap would still compile.
    keyboard.KeyDown({e.code, e.key, e.repeat, e.numLock, e.capsLock}, keys);
  }
  std::string out;
  // The parentheses are needed: + binds tighter than ?:, and without them the first keystroke's
  // name would be dropped.
  for (const KeyEvent& key : keys) out += (out.empty() ? "" : ", ") + KeyEventName(key);
  return out;
}

TEST(WebKeyboard, KeystrokesFromBrowserEvents) {
  struct Case {
    const char* what;
    std::vector<Down> events;
    const char* keystrokes;
  };
  // A Num Lock keystroke is expected only where the lock has to change. "Home" from Numpad7 shows
  // it off, so one toggle precedes the first Keypad 7 and none the second. In the "switched back
  // on" case "End" forces one toggle and the later "1" a second, though the reported flag stays
  // false throughout.
  const Case cases[] = {
      {"a key by its position", {{"KeyY", "z"}}, "Y"},
      {"modifiers by position",
       {{"ShiftRight"}, {"KeyA", "A"}, Up("ShiftRight"), {"KeyA", "a"}},
       "Shift+A, A"},
      {"AltGr is the right Alt", {{"AltRight"}, {"KeyQ", "@"}}, "Alt+Q"},
      {"held keys repeat", {{"Digit8", "8"}, {"Digit8", "8", false, false, true}}, "8, 8"},
      {"keys a PC has not", {{"F13"}, {"MediaPlayPause"}, {""}, {"MetaLeft"}}, ""},
      // Num Lock: the console starts with it on; a browser's "off" alone is no evidence.
      {"Num Lock reported off: believed only from the keypad",
       {{"KeyA", "a"}, {"Numpad7", "7"}},
       "A, Keypad 7"},
      {"a keypad digit that arrives as a cursor key",
       {{"Numpad7", "Home"}, {"Numpad7", "Home"}},
       "Num Lock, Keypad 7, Keypad 7"},
      {"Num Lock switched back on elsewhere",
       {{"Numpad1", "End"}, {"KeyA", "a"}, {"Numpad1", "1"}},
       "Num Lock, Keypad 1, A, Num Lock, Keypad 1"},
      {"Num Lock reported on", {{"KeyA", "a", true}, {"Numpad2", "2", true}}, "A, Keypad 2"},
      {"the Num Lock key itself, first",
       {{"NumLock", "NumLock"}, {"Numpad4", "ArrowLeft"}},
       "Num Lock, Keypad 4"},
      {"the Num Lock key, a held one toggles once",
       {{"KeyA", "a"}, {"NumLock", "NumLock"}, {"NumLock", "NumLock", false, false, true}},
       "A, Num Lock"},
      {"Caps Lock reported on at the first key", {{"KeyA", "A", false, true}}, "Caps Lock, A"},
      {"Scroll Lock, Pause and Break",
       {{"ScrollLock"}, {"Pause"}, {"ControlLeft"}, {"Pause"}},
       "Scroll Lock, Pause, Ctrl+Break"},
      {"the 102nd key and the keypad's own keys",
       {{"IntlBackslash", "<"}, {"NumpadEnter", "Enter"}, {"NumpadDivide", "/"}},
       "102nd key, Keypad Enter, Keypad /"},
  };
  for (const Case& c : cases) EXPECT_EQ(Keystrokes(c.events), c.keystrokes) << c.what;
}

TEST(WebKeyboard, ThePageKeepsEveryKeyAPcHasFromTheBrowser) {
  for (const char* code : {"F1", "F5", "F11", "F12", "Tab", "Backspace", "KeyW", "AltLeft",
                           "ControlRight", "ShiftLeft", "ScrollLock", "Numpad5", "Escape"})
    EXPECT_TRUE(PageTakesKey(code)) << code;
  for (const char* code : {"MetaLeft", "MetaRight", "ContextMenu", "F13", "", "AudioVolumeUp"})
    EXPECT_FALSE(PageTakesKey(code)) << code;
}

TEST(GamepadSticks, AxesOnSdlsRange) {
  struct Case {
    double value;
    int sdl;
  };
  // The range is lopsided, as a signed 16-bit one is: -1 gives -32768 but 1 gives 32767. Finite
  // values beyond the ends are clamped, while NAN and INFINITY give the centre, 0.
  const Case cases[] = {{-1, -32768}, {1, 32767},   {0, 0},   {-0.5, -16384}, {0.5, 16384},
                        {3, 32767},   {-7, -32768}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(GamepadAxisToSdl(c.value), c.sdl) << c.value;
}

TEST(GamepadSticks, PadsAreJoysticksAAndBAsSticksAreInTheWindow) {
  std::vector<PadReading> pads;
  // The lambda captures pads by reference, so assigning to it below plugs pads in and out of the
  // same sticks object, whose roles persist between measurements.
  GamepadSticks sticks([&pads] { return pads; });
  auto measure = [&sticks] {
    StickReadings readings{};
    sticks.Measure(readings);
    std::string out;
    for (const auto& r : readings) out += (out.empty() ? "" : " ") + (r ? std::to_string(*r) : "-");
    return out;
  };
  EXPECT_EQ(measure(), "- - - -");
  // Readings are bytes with 128 as the centre: -0.5 is -16384 on SDL's range, and (-16384 + 32768)
  // / 256 = 64.
  pads = {{3, {-1.0, 1.0, 0.0, -0.5}}};
  EXPECT_EQ(measure(), "0 255 128 64") << "one pad feeds all four";
  pads = {{3, {-1.0, 1.0, 0.0, std::nullopt}}};
  EXPECT_EQ(measure(), "0 255 128 -") << "a pad with three axes";
  // Pad 3 still has four axes, but its last two would read 128 128; pad 5's first two replace
  // them.
  pads = {{3, {-1.0, 1.0, 0.0, 0.0}}, {5, {1.0, -1.0}}};
  EXPECT_EQ(measure(), "0 255 255 0") << "a second pad is joystick B";
  // These steps depend on their order: pad 5 alone from the start would be the first pad, not
  // joystick B.
  pads = {{5, {1.0, -1.0}}};
  EXPECT_EQ(measure(), "- - 255 0") << "the first pad gone: B stays the second's";
  pads = {{5, {1.0, -1.0}}, {6, {0.0, 0.0}}};
  EXPECT_EQ(measure(), "128 128 255 0") << "a new pad takes the free role";
}

}  // namespace
}  // namespace console
