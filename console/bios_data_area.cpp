/*
 * Keeps a PC keyboard ring buffer inside a 256-byte array: Store writes at the tail, Take reads at
 * the head, and both wrap at the buffer end. The head, tail and bounds live in the same bytes that
 * Write can change, so Store and Take check them again on each call.
 */
#include "console/bios_data_area.hpp"

#include <cassert>

namespace console {
namespace {
constexpr uint16_t kBufferStart = 0x1E;
constexpr uint16_t kBufferEnd = 0x3E;
}  // namespace

BiosDataArea::BiosDataArea() {
  SetWord(kBufferHeadOffset, kBufferStart);
  SetWord(kBufferTailOffset, kBufferStart);
  SetWord(kBufferStartOffset, kBufferStart);
  SetWord(kBufferEndOffset, kBufferEnd);
  bytes_[kShiftStateOffset] = kShiftStateAtStart;
}

uint8_t BiosDataArea::Read(int offset) const {
  assert(offset >= 0 && offset < 256);
  return bytes_[static_cast<size_t>(offset)];
}

void BiosDataArea::Write(int offset, uint8_t value) {
  assert(offset >= 0 && offset < 256);
  bytes_[static_cast<size_t>(offset)] = value;
}

// Words are little-endian and span two bytes, so the offset may be at most 254.
uint16_t BiosDataArea::Word(int offset) const {
  return static_cast<uint16_t>(Read(offset) | Read(offset + 1) << 8);
}

void BiosDataArea::SetWord(int offset, uint16_t value) {
  Write(offset, static_cast<uint8_t>(value & 0xFF));
  Write(offset + 1, static_cast<uint8_t>(value >> 8));
}

// Offsets are taken as the words hold them, but kept inside the 256 bytes we model, so a
// program that scribbles over the buffer words cannot make us touch memory outside it.
bool BiosDataArea::Store(BiosPair pair) {
  // The mask drops the high byte and bit 0, so 0x013F becomes 0x3E, and an entry's second byte
  // stays within offset 255.
  const uint16_t start = Word(kBufferStartOffset) & 0xFE;
  const uint16_t end = Word(kBufferEndOffset) & 0xFE;
  const uint16_t tail = Word(kBufferTailOffset) & 0xFE;
  if (start >= end || end > 256 || tail < start || tail >= end) return false;
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= end) next = start;
  // One entry stays free, since head = tail means empty. With head 0x1E and tail 0x3C, next wraps
  // to 0x1E and the sixteenth key is refused.
  if (next == Word(kBufferHeadOffset)) return false;  // full: the key is dropped
  Write(tail, pair.ch);
  Write(tail + 1, pair.scan);
  SetWord(kBufferTailOffset, next);
  return true;
}

std::optional<BiosPair> BiosDataArea::Take() {
  if (Empty()) return std::nullopt;
  const uint16_t start = Word(kBufferStartOffset) & 0xFE;
  const uint16_t end = Word(kBufferEndOffset) & 0xFE;
  const uint16_t head = Word(kBufferHeadOffset) & 0xFE;
  if (start >= end || end > 256 || head < start || head >= end) {
    // An unusable head discards whatever is pending, which leaves the buffer empty; Store, by
    // contrast, refuses the key and changes nothing.
    Flush();
    return std::nullopt;
  }
  const BiosPair pair{Read(head), Read(head + 1)};
  uint16_t next = static_cast<uint16_t>(head + 2);
  if (next >= end) next = start;
  SetWord(kBufferHeadOffset, next);
  return pair;
}

bool BiosDataArea::Empty() const { return Word(kBufferHeadOffset) == Word(kBufferTailOffset); }

void BiosDataArea::Flush() { SetWord(kBufferHeadOffset, Word(kBufferTailOffset)); }

}  // namespace console
