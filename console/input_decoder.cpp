// Terminal input to PC keystrokes: a byte-at-a-time state machine over the encodings of the
// xterm family, the Linux console and the kitty keyboard protocol.
//
// Choices where the encodings clash:
// - ESC ESC is Esc followed by whatever the second ESC starts: Esc pressed twice must give
//   two Escs, and Alt+Esc rarely reaches a terminal at all.
// - CSI R and CSI 1 ; m R are F3 (legacy xterm). Nothing here asks for the cursor position,
//   so they are never read as its report.
// - ESC [ or ESC O followed by nothing until the timeout is Alt+[ or Alt+Shift+O. ESC [ then
//   a byte that no sequence ends with (a lowercase letter, a control byte) is Alt+[ and that
//   key: tmux sends Alt+[ glued to the key after it.
// - CSI E and CSI G (keypad 5 as "begin") come only with the terminal's Num Lock off, so they
//   store what that key stores with Num Lock off, whatever the emulated Num Lock says.
// - On the Linux console ESC O P..S and ESC O l are keypad keys and Num Lock (its F1..F4 come
//   as CSI [ A..D), and a bare CSI P is Pause. Its Shift+F1 and Shift+F2 send F11's and F12's
//   codes and are read as those keys, as its keymap means them.
// - ESC P and ESC ] begin a string (DCS, OSC) only while the terminal owes answers that come
//   as strings, and only when the next byte can begin such an answer; otherwise they are
//   Alt+P and Alt+]. A string ends at ST, BEL, or an ESC that begins something else (some
//   terminals end their answers with a lone ESC).
// - A byte that cannot continue a sequence (a control byte, ESC, DEL, non-ASCII) drops
//   what was read of it and is then read afresh, so no key after a broken sequence is lost.
#include "console/input_decoder.hpp"

#include "console/cp437.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace console {
namespace {

// ----------------------------------------------------------------------------------------
// Key tables: what each encoding's codes name
// ----------------------------------------------------------------------------------------

constexpr int kParameterCap = 9'999'999;  // above every key code and screen size
constexpr uint8_t kEsc = 0x1B;

using enum PcKey;

// m = 1 + bits: Shift 1, Alt 2, Ctrl 4; Super, Hyper, Meta and the lock states have no
// place on a PC keystroke.
uint8_t ModsFrom(int m) {
  if (m < 1) return 0;
  const int bits = m - 1;
  uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & 2) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

bool IsLock(PcKey key) { return key == ScrollLock || key == NumLock || key == CapsLock; }

struct CodeKey {
  int code;
  PcKey key;
};

// CSI n ~ (xterm, VT220, the Linux console, rxvt, kitty's legacy-shaped functional keys).
// clang-format off
constexpr CodeKey kTildeKeys[] = {
    {1, Home}, {2, Insert}, {3, Delete}, {4, End}, {5, PageUp}, {6, PageDown},
    {7, Home}, {8, End},  // rxvt
    {11, F1}, {12, F2}, {13, F3}, {14, F4}, {15, F5},
    {17, F6}, {18, F7}, {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
    {57427, Keypad5},  // kitty: keypad Begin
};
// clang-format on

// The Linux console and rxvt send Shift+F1..F10 as F11..F20, so Shift+F1/F2 cannot be told
// from F11/F12; F13..F20 are taken back as Shift+F3..F10.
constexpr CodeKey kShiftedTildeKeys[] = {
    {25, F3}, {26, F4}, {28, F5}, {29, F6}, {31, F7}, {32, F8}, {33, F9}, {34, F10},
};

// Kitty keyboard protocol functional keys that exist on a PC keyboard. The keypad's cursor
// forms (Num Lock off on the host) are the same physical keys as its digits; the emulated
// shift-state byte decides what they store.
// clang-format off
constexpr CodeKey kKittyKeys[] = {
    {57358, CapsLock}, {57359, ScrollLock}, {57360, NumLock},
    {57399, Keypad0}, {57400, Keypad1}, {57401, Keypad2}, {57402, Keypad3}, {57403, Keypad4},
    {57404, Keypad5}, {57405, Keypad6}, {57406, Keypad7}, {57407, Keypad8}, {57408, Keypad9},
    {57409, KeypadPoint}, {57410, KeypadSlash}, {57411, KeypadStar}, {57412, KeypadMinus},
    {57413, KeypadPlus}, {57414, KeypadEnter},
    {57416, KeypadPoint},  // the separator: the keypad's comma under some layouts (German)
    {57417, Keypad4}, {57418, Keypad6}, {57419, Keypad8}, {57420, Keypad2}, {57421, Keypad9},
    {57422, Keypad3}, {57423, Keypad7}, {57424, Keypad1}, {57425, Keypad0},
    {57426, KeypadPoint}, {57427, Keypad5},
};
// clang-format on

template <size_t N>
PcKey Lookup(const CodeKey (&table)[N], int code) {
  for (const CodeKey& row : table)
    if (row.code == code) return row.key;
  return None;
}

// Final bytes of CSI 1 ; m X and SS3 X that name a key on their own.
PcKey LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'F': return End;
    case 'H': return Home;
    case 'P': return F1;
    case 'Q': return F2;
    case 'R': return F3;
    case 'S': return F4;
    default: return None;
  }
}

// SS3 X from the Linux console's keypad in application mode, where it differs from xterm's:
// its F1..F4 never come as SS3, and Num Lock sends ESC O P instead of toggling.
PcKey LinuxConsoleSs3Key(uint8_t final) {
  switch (final) {
    case 'P': return NumLock;
    case 'Q': return KeypadSlash;
    case 'R': return KeypadStar;
    case 'S': return KeypadMinus;
    case 'l': return KeypadPlus;
    default: return None;
  }
}

// Keypad 5 with Num Lock off ("begin"; G on the Linux console).
bool IsBegin(uint8_t final) { return final == 'E' || final == 'G'; }

// Final bytes that end a sequence of their own right after ESC [: keys, and the focus (I, O)
// and mouse (M) reports a terminal sends only when asked.
bool EndsSequenceAlone(uint8_t final) {
  return LetterKey(final) != None || IsBegin(final) || final == 'Z' || final == 'I' ||
         final == 'O' || final == 'M';
}

// SS3 in application keypad mode.
PcKey KeypadKey(uint8_t final) {
  if (final >= 'p' && final <= 'y')
    return static_cast<PcKey>(static_cast<int>(Keypad0) + (final - 'p'));
  switch (final) {
    case 'n': return KeypadPoint;
    case 'o': return KeypadSlash;
    case 'j': return KeypadStar;
    case 'm': return KeypadMinus;
    case 'k': return KeypadPlus;
    case 'M': return KeypadEnter;
    case 'X': return Equals;  // keypad '=': the PC has it only on the main block
    default: return None;
  }
}

}  // namespace

// ----------------------------------------------------------------------------------------
// Bytes in: the state machine
// ----------------------------------------------------------------------------------------

InputDecoder::InputDecoder(KeySink keys, ReplySink replies, KeyDialect dialect)
    : keys_(std::move(keys)), replies_(std::move(replies)), dialect_(dialect) {
  StartSequence(State::Ground);
}

void InputDecoder::Add(std::string_view bytes) {
  for (const char c : bytes) Add(static_cast<uint8_t>(c));
}

void InputDecoder::Add(uint8_t byte) {
  switch (state_) {
    case State::Ground: return Ground(byte);
    case State::Escape: return Escape(byte);
    case State::Csi: return Csi(byte);
    case State::LinuxFunction: return LinuxFunction(byte);
    case State::Ss3: return Ss3(byte);
    case State::Utf8: return Utf8(byte);
    case State::String: return String(byte);
    case State::StringEscape: return StringEscape(byte);
  }
}

void InputDecoder::Timeout() {
  const State was = std::exchange(state_, State::Ground);
  if (was == State::Escape) Emit(Esc, 0);
  if (was == State::Csi && length_ == 0) Emit(LeftBracket, kAlt);
  if (was == State::Ss3 && length_ == 0) Emit(O, kAlt | kShift);
  // A lone ESC ended the string; a string cut off is dropped. Nothing after ESC P or ESC ]:
  // Alt+P or Alt+] was typed.
  if (was == State::StringEscape) DispatchString();
  if (was == State::String && string_.empty() && !malformed_) {
    if (auto event = KeyEventForCharacter(static_cast<char>(stringKind_))) {
      event->mods |= kAlt;
      keys_(*event);
    }
  }
}

bool InputDecoder::Pending() const { return state_ != State::Ground; }

void InputDecoder::StartSequence(State state) {
  state_ = state;
  for (auto& field : params_) std::fill(std::begin(field), std::end(field), -1);
  field_ = subfield_ = length_ = 0;
  marker_ = intermediate_ = 0;
  malformed_ = false;
}

void InputDecoder::Abandon(uint8_t byte) {
  state_ = State::Ground;
  Ground(byte);
}

void InputDecoder::Ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte < 0x80) {
    if (const auto event = KeyEventForCharacter(static_cast<char>(byte))) keys_(*event);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // A character outside ASCII has no PC key: read past it whole and drop it.
    (byte < 0xC4 ? droppedLatin1_ : droppedBeyondLatin1_) = true;
    utf8Left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    state_ = State::Utf8;
  }
  // Other bytes (stray continuations, invalid leads) are dropped.
}

void InputDecoder::Utf8(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0xBF) {
    if (--utf8Left_ == 0) state_ = State::Ground;
  } else {
    Abandon(byte);
  }
}

void InputDecoder::Escape(uint8_t byte) {
  if (byte == kEsc) {
    Emit(Esc, 0);  // and the new ESC waits for what follows it
  } else if (byte == '[') {
    StartSequence(State::Csi);
  } else if (byte == 'O') {
    StartSequence(State::Ss3);
  } else if (expectStrings_ && (byte == 'P' || byte == ']')) {
    state_ = State::String;
    stringKind_ = byte;
    string_.clear();
    malformed_ = false;
  } else if (byte < 0x80) {
    state_ = State::Ground;
    if (auto event = KeyEventForCharacter(static_cast<char>(byte))) {
      event->mods |= kAlt;
      keys_(*event);
    }
  } else {
    Abandon(byte);  // Alt with a character the PC does not have
  }
}

void InputDecoder::String(uint8_t byte) {
  // Answers begin "> |" (XTVERSION), "1$r" or "0$r" (DECRQSS), a digit (OSC 4): anything else
  // was Alt with that letter, typed.
  if (string_.empty() && !malformed_) {
    const bool answer =
        stringKind_ == 'P' ? byte == '>' || byte == '0' || byte == '1' : byte >= '0' && byte <= '9';
    if (!answer) {
      state_ = State::Ground;
      if (auto event = KeyEventForCharacter(static_cast<char>(stringKind_))) {
        event->mods |= kAlt;
        keys_(*event);
      }
      Ground(byte);
      return;
    }
  }
  if (byte == kEsc) {
    state_ = State::StringEscape;
  } else if (byte == 0x07) {
    state_ = State::Ground;
    DispatchString();
  } else if (byte == 0x18 || byte == 0x1A) {
    state_ = State::Ground;  // CAN and SUB cancel it
  } else if (byte < 0x20 || byte > 0x7E || string_.size() >= kMaxString) {
    malformed_ = true;  // read to its end and dropped
  } else {
    string_ += static_cast<char>(byte);
  }
}

void InputDecoder::StringEscape(uint8_t byte) {
  DispatchString();
  if (byte == '\\') {
    state_ = State::Ground;
  } else if (byte == kEsc) {
    state_ = State::Escape;  // a lone ESC ended it, and this one begins the next answer
  } else {
    state_ = State::Escape;
    Escape(byte);
  }
}

void InputDecoder::Digit(uint8_t byte) {
  if (field_ >= kMaxFields || subfield_ >= kMaxSubfields) return;
  int& value = params_[field_][subfield_];
  value = std::min(std::max(value, 0) * 10 + (byte - '0'), kParameterCap);
}

void InputDecoder::Csi(uint8_t byte) {
  length_ = std::min(length_ + 1, 2);  // any length past the first byte is alike
  if (byte == '[' && length_ == 1) {
    state_ = State::LinuxFunction;
  } else if (byte >= 0x30 && byte <= 0x3F) {
    if (intermediate_ != 0) malformed_ = true;
    if (byte <= '9') {
      Digit(byte);
    } else if (byte == ';') {
      field_ = std::min(field_ + 1, kMaxFields);
      subfield_ = 0;
    } else if (byte == ':') {
      subfield_ = std::min(subfield_ + 1, kMaxSubfields);
    } else if (length_ == 1) {
      marker_ = byte;
    } else {
      malformed_ = true;
    }
  } else if (byte >= 0x20 && byte <= 0x2F) {
    if (intermediate_ != 0) malformed_ = true;
    intermediate_ = byte;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    if (!malformed_) DispatchCsi(byte);
  } else {
    if (length_ == 1) Emit(LeftBracket, kAlt);  // Alt+[, then Enter, Esc or the like
    Abandon(byte);
  }
}

void InputDecoder::LinuxFunction(uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') {
    state_ = State::Ground;
    Emit(static_cast<PcKey>(static_cast<int>(F1) + (byte - 'A')), 0);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
  } else {
    Abandon(byte);
  }
}

void InputDecoder::Ss3(uint8_t byte) {
  length_ = std::min(length_ + 1, 2);  // any length past the first byte is alike
  if (byte >= '0' && byte <= '9') {
    Digit(byte);
  } else if (byte == ';') {
    field_ = std::min(field_ + 1, kMaxFields);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    DispatchSs3(byte);
  } else {
    Abandon(byte);
  }
}

// ----------------------------------------------------------------------------------------
// Keys out: what a finished sequence means
// ----------------------------------------------------------------------------------------

int InputDecoder::Param(int field, int subfield, int absent) const {
  if (field >= kMaxFields || subfield >= kMaxSubfields) return absent;
  const int value = params_[field][subfield];
  return value < 0 ? absent : value;
}

void InputDecoder::Emit(PcKey key, uint8_t mods) { keys_(KeyEvent{key, mods, {}}); }

// Modifiers and event type as `mods[:event]` in the given field; a release is no keystroke.
void InputDecoder::EmitIfPressed(PcKey key, int modsField, uint8_t extraMods) {
  if (key == None) return;
  const int event = Param(modsField, 1, 1);
  if (event == 3) return;
  if (event == 2 && IsLock(key)) return;  // the PC toggles a lock once per press
  Emit(key, ModsFrom(Param(modsField, 0, 1)) | extraMods);
}

void InputDecoder::EmitNumLockOffKeypad(PcKey key, uint8_t mods) {
  if (const auto pair = BiosPairFor(KeyEvent{key, mods, {}}, 0)) keys_(KeyEvent{None, 0, *pair});
}

bool InputDecoder::UngluedAltBracket(uint8_t final) {
  if (EndsSequenceAlone(final)) return false;
  Emit(LeftBracket, kAlt);
  Ground(final);
  return true;
}

void InputDecoder::Reply(TerminalReply reply) {
  if (replies_) replies_(reply);
}

void InputDecoder::DispatchString() {
  using Kind = TerminalReply::Kind;
  if (malformed_) return;
  const std::string_view body = string_;
  if (stringKind_ == 'P') {
    if (body.starts_with(">|")) return Reply({Kind::TerminalVersion, 0, 0, string_.substr(2)});
    if (body.size() >= 3 && body.substr(1, 2) == "$r")
      return Reply({Kind::StatusString, body[0] == '1' ? 1 : 0, 0, string_.substr(3)});
    return;
  }
  // OSC 4 ; index ; colour
  if (!body.starts_with("4;")) return;
  const size_t semicolon = body.find(';', 2);
  if (semicolon == std::string_view::npos || semicolon == 2 || semicolon > 5) return;
  int index = 0;
  for (const char c : body.substr(2, semicolon - 2)) {
    if (c < '0' || c > '9') return;
    index = index * 10 + (c - '0');
  }
  Reply({Kind::PaletteColour, 0, index, string_.substr(semicolon + 1)});
}

void InputDecoder::DispatchCsi(uint8_t final) {
  using Kind = TerminalReply::Kind;
  const bool modeReport = final == 'y' && intermediate_ == '$';
  if (modeReport && (marker_ == '?' || marker_ == 0))
    return Reply({Kind::ModeReport, Param(1, 0, 0), Param(0, 0, 0)});
  if (marker_ == '?') {
    if (intermediate_ == 0 && final == 'u') Reply({Kind::KeyboardFlags, Param(0, 0, 0), 0});
    if (intermediate_ == 0 && final == 'c') Reply({Kind::DeviceAttributes, Param(0, 0, 0), 0});
    return;
  }
  if (marker_ == '>') {
    if (intermediate_ == 0 && final == 'c')
      Reply({Kind::SecondaryAttributes, Param(1, 0, 0), Param(0, 0, 0)});
    if (intermediate_ == 0 && final == 'm')
      Reply({Kind::ModifyKeys, Param(1, 0, 0), Param(0, 0, 0)});
    return;
  }
  if (marker_ != 0) return;  // mouse reports and the like: nothing for us
  if (intermediate_ != 0) return;
  if (length_ == 1 && UngluedAltBracket(final)) return;

  // The Linux console's Pause; elsewhere a bare CSI P is F1.
  if (dialect_ == KeyDialect::LinuxConsole && final == 'P' && field_ == 0 && Param(0) < 0)
    return Emit(Pause, 0);
  switch (final) {
    case '~': return DispatchTilde();
    case 'u': return DispatchKitty();
    case 'Z': return EmitIfPressed(Tab, 1, kShift);
    default: break;
  }
  if (IsBegin(final)) {
    if (Param(1, 1, 1) != 3) EmitNumLockOffKeypad(Keypad5, ModsFrom(Param(1, 0, 1)));
    return;
  }
  EmitIfPressed(LetterKey(final), 1);
}

void InputDecoder::DispatchTilde() {
  const int n = Param(0);
  if (n == 27) {  // modifyOtherKeys: CSI 27 ; m ; code ~
    const int code = Param(2);
    if (code < 0 || code >= 0x80) return;
    if (auto event = KeyEventForCharacter(static_cast<char>(code))) {
      event->mods |= ModsFrom(Param(1, 0, 1));
      keys_(*event);
    }
    return;
  }
  if (const PcKey key = Lookup(kShiftedTildeKeys, n); key != None)
    return EmitIfPressed(key, 1, kShift);
  EmitIfPressed(Lookup(kTildeKeys, n), 1);
}

// CSI code[:shifted[:base]] ; mods[:event] ; text u
void InputDecoder::DispatchKitty() {
  if (Param(1, 1, 1) == 3) return;
  // The base-layout key is the key at that position on a US keyboard: the PC key pressed.
  const int base = Param(0, 2);
  const int code = base >= 0 ? base : Param(0);
  if (code < 0) return;
  if (code == '<' && base < 0) {
    // No US key types '<' unshifted: it is the 102nd key (the ISO key left of Z), which
    // European layouts give '<' and '>'.
    const KeyEvent position{Key102, ModsFrom(Param(1, 0, 1)), {}};
    if (const auto pair = LayoutPair(position)) return keys_(KeyEvent{None, 0, *pair});
    return keys_(position);
  }
  if (code < 0x80) {
    auto event = KeyEventForCharacter(static_cast<char>(code));
    if (!event) return;
    event->mods |= ModsFrom(Param(1, 0, 1));
    if (base >= 0 && base != Param(0)) {
      // Another layout: the scan code is the key's position, the character what the layout
      // types there, as a PC with that keyboard driver stores it.
      if (const auto pair = LayoutPair(*event)) return keys_(KeyEvent{PcKey::None, 0, *pair});
    }
    keys_(*event);
    return;
  }
  EmitIfPressed(Lookup(kKittyKeys, code), 1);
}

std::optional<BiosPair> InputDecoder::LayoutPair(const KeyEvent& position) const {
  if ((position.mods & (kCtrl | kAlt)) != 0) return std::nullopt;  // those store no character
  const int bits = std::max(Param(1, 0, 1) - 1, 0);
  const bool shift = (bits & 1) != 0, capsLock = (bits & 64) != 0;
  const int shifted = Param(0, 1);
  int typed = shift && shifted > 0 ? shifted : Param(0);
  if (typed < 0x20 || typed == 0x7F) return std::nullopt;
  // Caps Lock turns letters the other way, and only letters.
  if (capsLock && typed < 0x80 && std::isalpha(typed)) typed ^= 0x20;
  const auto ch = Cp437Byte(static_cast<char32_t>(typed));
  const auto stored = BiosPairFor(position, 0);
  // A glyph that code page 437 keeps among its control codes is no typed character.
  if (!ch || *ch < 0x20 || *ch == 0x7F || !stored) return std::nullopt;
  return BiosPair{*ch, stored->scan};
}

void InputDecoder::DispatchSs3(uint8_t final) {
  // Modifiers, where sent, come as ESC O m X or ESC O 1 ; m X.
  const int mods = field_ >= 1 ? Param(1, 0, 1) : Param(0, 0, 1);
  if (IsBegin(final)) return EmitNumLockOffKeypad(Keypad5, ModsFrom(mods));
  PcKey key = dialect_ == KeyDialect::LinuxConsole ? LinuxConsoleSs3Key(final) : None;
  if (key == NumLock) return Emit(key, 0);
  if (key == None) key = LetterKey(final);
  if (key == None) key = KeypadKey(final);
  if (key != None) Emit(key, ModsFrom(mods));
}

}  // namespace console
