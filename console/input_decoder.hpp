// Terminal input bytes in, PC keystrokes and terminal replies out. Never touches the tty or a
// clock: the caller feeds bytes as they arrive and calls Timeout() when no byte has come for
// kEscapeTimeoutMs while Pending() is true.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.hpp"

namespace console {

inline constexpr int kEscapeTimeoutMs = 50;

// Answers of the terminal to the queries the terminal backend sends.
struct TerminalReply {
  enum class Kind : uint8_t {
    KeyboardFlags,     // CSI ? flags u: the kitty keyboard protocol is spoken; value = flags
    DeviceAttributes,  // CSI ? ... c: the primary device attributes reply (ends a query round)
    ModeReport,        // CSI ? mode ; value $ y (DECRPM); mode in `mode`
    // CSI > kind ; version ; ... c: which terminal it is (41 is xterm); kind in `mode`, its
    // version in `value`.
    SecondaryAttributes,
    ModifyKeys,  // CSI > resource ; value m (XTQMODKEYS); the resource (4: modifyOtherKeys) in
                 // `mode`
    // The strings below come only while ExpectStrings is on; `text` is the string's body.
    TerminalVersion,  // DCS > | name(version) ST (XTVERSION): the name and version in `text`
    StatusString,   // DCS valid $ r setting ST (DECRQSS): 1 or 0 in `value`, the setting in `text`
    PaletteColour,  // OSC 4 ; index ; colour BEL or ST: the index in `mode`, the colour in `text`
  };
  Kind kind;
  int value = 0;
  int mode = 0;
  std::string text{};
};

// Whose meaning the codes that terminals disagree on have.
enum class KeyDialect : uint8_t {
  Xterm,
  // The Linux console's own keymap in application keypad mode: ESC O P..S are Num Lock and
  // keypad / * -, ESC O l keypad +, CSI P Pause, CSI [ A..E F1..F5.
  LinuxConsole,
};

class InputDecoder {
 public:
  using KeySink = std::function<void(KeyEvent)>;
  using ReplySink = std::function<void(TerminalReply)>;

  InputDecoder(KeySink keys, ReplySink replies, KeyDialect dialect = KeyDialect::Xterm);
  void SetDialect(KeyDialect dialect) { dialect_ = dialect; }

  void Add(uint8_t byte);
  void Add(std::string_view bytes);
  // No more bytes came: a held lone Esc is an Esc key, and a held Esc with one more byte
  // ("ESC [" alone) is that key with Alt, so nothing typed is lost.
  void Timeout();
  // Bytes are held waiting for the rest of a sequence.
  bool Pending() const;
  // Characters outside ASCII have arrived (and were dropped): the keyboard types what a US
  // one does not, so the terminal is sending another layout's characters. Those of U+0080..
  // U+00FF are also what Alt with an ASCII key becomes when an 8-bit Alt passes a multiplexer,
  // so they are told apart.
  bool DroppedNonAscii() const { return droppedLatin1_ || droppedBeyondLatin1_; }
  bool DroppedBeyondLatin1() const { return droppedBeyondLatin1_; }
  // The terminal owes answers that come as strings (DCS, OSC): while on, ESC P and ESC ] begin
  // one, read to its end and given as a reply; while off, they are Alt+P and Alt+], as typed.
  void ExpectStrings(bool on) { expectStrings_ = on; }

 private:
  enum class State : uint8_t {
    Ground,
    Escape,
    Csi,
    LinuxFunction,
    Ss3,
    Utf8,
    String,
    StringEscape
  };
  static constexpr size_t kMaxString = 128;
  static constexpr int kMaxFields = 4;
  static constexpr int kMaxSubfields = 3;

  void Ground(uint8_t byte);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte);
  void LinuxFunction(uint8_t byte);
  void Ss3(uint8_t byte);
  void Utf8(uint8_t byte);
  void String(uint8_t byte);
  void StringEscape(uint8_t byte);
  void DispatchString();
  void StartSequence(State state);
  void Abandon(uint8_t byte);
  void Digit(uint8_t byte);
  void DispatchCsi(uint8_t final);
  void DispatchSs3(uint8_t final);
  void DispatchTilde();
  void DispatchKitty();
  // The pair a non-US layout stores for a kitty key report, given the key at its position.
  std::optional<BiosPair> LayoutPair(const KeyEvent& position) const;
  // A parameter, or `absent` when it was left empty or never given.
  int Param(int field, int subfield = 0, int absent = -1) const;
  void Emit(PcKey key, uint8_t mods);
  void EmitIfPressed(PcKey key, int modsField, uint8_t extraMods = 0);
  // A keypad key in the form only Num Lock off gives, whatever the emulated Num Lock says.
  void EmitNumLockOffKeypad(PcKey key, uint8_t mods);
  // ESC [ then a final byte no key sequence ends with: Alt+[ glued to the next key (tmux).
  bool UngluedAltBracket(uint8_t final);
  void Reply(TerminalReply reply);

  KeySink keys_;
  ReplySink replies_;
  KeyDialect dialect_;
  State state_ = State::Ground;
  // The sequence being read: fields split by ';', subfields by ':', -1 where empty. Fields
  // and subfields past the last slot are read and ignored, values are capped.
  int params_[kMaxFields][kMaxSubfields];
  int field_ = 0;
  int subfield_ = 0;
  int length_ = 0;            // bytes after the introducer: 0, 1, or 2 for more
  uint8_t marker_ = 0;        // a leading '<', '=', '>' or '?'
  uint8_t intermediate_ = 0;  // a byte 0x20..0x2F before the final byte
  bool malformed_ = false;
  int utf8Left_ = 0;  // continuation bytes still expected
  bool droppedLatin1_ = false;
  bool droppedBeyondLatin1_ = false;
  bool expectStrings_ = false;
  uint8_t stringKind_ = 0;  // 'P' (DCS) or ']' (OSC)
  std::string string_;      // the string's body so far
};

}  // namespace console
