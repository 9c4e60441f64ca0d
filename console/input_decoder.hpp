// Terminal input bytes in, PC keystrokes and terminal replies out. Never touches the tty or a
// clock: the caller feeds bytes as they arrive and calls Timeout() when no byte has come for
// kEscapeTimeoutMs while Pending() is true.
#pragma once

#include <cstdint>
#include <functional>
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
    CursorPosition,    // CSI row ; column R; value = row, mode = column
  };
  Kind kind;
  int value = 0;
  int mode = 0;
};

class InputDecoder {
 public:
  using KeySink = std::function<void(KeyEvent)>;
  using ReplySink = std::function<void(TerminalReply)>;

  InputDecoder(KeySink keys, ReplySink replies);

  void Add(uint8_t byte);
  void Add(std::string_view bytes);
  // No more bytes came: a held lone Esc is an Esc key, a held partial sequence is dropped.
  void Timeout();
  // Bytes are held waiting for the rest of a sequence.
  bool Pending() const;

 private:
  // Free to change: the decoder's own state (a small buffer, capped parameters).
  KeySink keys_;
  ReplySink replies_;
};

}  // namespace console
