// The bytes of the BIOS data area (segment 0x40) that the programs and the console share,
// as the PC lays them out:
//
//   0x17        shift state (bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock)
//   0x1A  word  head: offset of the next entry to take
//   0x1C  word  tail: offset of the next free entry
//   0x1E..0x3D  16 two-byte entries, character byte then scan byte; head = tail is empty,
//               so at most 15 are held
//   0x80  word  buffer start (0x1E)    0x82  word  buffer end, one past the last byte (0x3E)
//
// Every offset fits in one byte, so the low byte of the tail word is the tail itself.
#pragma once

#include <cstdint>

namespace console {

inline constexpr int kShiftStateOffset = 0x17;
inline constexpr int kBufferHeadOffset = 0x1A;
inline constexpr int kBufferTailOffset = 0x1C;
inline constexpr int kBufferStartOffset = 0x80;
inline constexpr int kBufferEndOffset = 0x82;

// The lock bits of the shift-state byte.
inline constexpr uint8_t kScrollLockBit = 0x10;
inline constexpr uint8_t kNumLockBit = 0x20;
inline constexpr uint8_t kCapsLockBit = 0x40;
// Num Lock is on when the machine starts, as PC BIOSes set it.
inline constexpr uint8_t kShiftStateAtStart = kNumLockBit;

}  // namespace console
