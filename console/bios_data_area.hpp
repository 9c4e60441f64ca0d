// The 256 bytes of the BIOS data area (segment 0x40) that the programs touch: the
// shift-state byte and the keyboard buffer, kept exactly as the PC keeps them.
//
//   0x17        shift state (bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock)
//   0x1A  word  head: offset of the next entry to take
//   0x1C  word  tail: offset of the next free entry
//   0x1E..0x3D  16 two-byte entries, character byte then scan byte; head = tail is empty,
//               so at most 15 are held
//   0x80  word  buffer start (0x1E)    0x82  word  buffer end, one past the last byte (0x3E)
//
// Taking an entry moves only the head; its bytes stay where they were.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/keyboard.hpp"

namespace console {

inline constexpr int kShiftStateOffset = 0x17;
inline constexpr int kBufferHeadOffset = 0x1A;
inline constexpr int kBufferTailOffset = 0x1C;
inline constexpr int kBufferStartOffset = 0x80;
inline constexpr int kBufferEndOffset = 0x82;

class BiosDataArea {
 public:
  BiosDataArea();  // empty buffer at 0x1E..0x3D, Num Lock on, other locks off

  uint8_t Read(int offset) const;  // offset 0..255
  void Write(int offset, uint8_t value);

  // The keyboard interrupt's store: false when the buffer is full and the key is dropped.
  bool Store(BiosPair pair);
  // The keyboard read: the entry at the head, moving the head on.
  std::optional<BiosPair> Take();
  bool Empty() const;
  void Flush();  // head = tail

 private:
  uint16_t Word(int offset) const;
  void SetWord(int offset, uint16_t value);

  std::array<uint8_t, 256> bytes_{};
};

}  // namespace console
