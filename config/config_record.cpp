/*
 * Turns a slot table into the 15-byte record and back, and words the reason when decoding fails.
 * Encoding does no checking, while decoding tests each part before using it and returns at the
 * first fault, leaving the slots partly filled. Both directions share the offset of 128 on key
 * bytes, so a change to one must be matched in the other.
 */
#include "config/config_record.hpp"

#include <cstdio>
#include <optional>

namespace varncfg {
namespace {

constexpr uint8_t kTopBit = 0x80;
constexpr size_t kToleranceOffset = 12;
constexpr size_t kLineEndOffset = 13;

// The slot's own default is tried first because one scan code can carry different labels; a later
// match would lose the slot's label. An empty result means no key has this code.
std::optional<KeyAssignment> KeyFor(int slot, uint8_t scanCode) {
  if (DefaultAssignments()[slot].ScanCode == scanCode) return DefaultAssignments()[slot];
  if (scanCode == kNullScanCode) return NullKey();
  if (scanCode == kScrollLockScanCode) return ScrollLockKey();
  const KeyCatalogueTable& catalogue = BuiltInKeyCatalogue();
  for (int row = 1; row <= kCatalogueRows; ++row)
    if (catalogue[row].ScanCode == scanCode) return catalogue[row];
  return std::nullopt;
}

std::string Hex(uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  return buffer;
}

}  // namespace

std::string EncodeConfigRecord(const AssignmentSlotTable& slots) {
  std::string bytes;
  // Scan code 0x1E is stored as 0x9E. A code above 0x7F would wrap in the cast: 0x85 becomes 0x05,
  // which decoding refuses.
  for (int slot = 1; slot <= kKeySlots; ++slot)
    bytes += static_cast<char>(slots[slot].ScanCode + kTopBit);
  bytes += static_cast<char>(slots.Tolerance);
  bytes += "\r\n";
  return bytes;
}

std::string RecordError::Describe() const {
  const std::string at = "byte " + std::to_string(offset) + " (slot " + std::to_string(offset + 1) +
                         ") is " + Hex(value);
  switch (kind) {
    case Kind::None: return "";
    case Kind::WrongLength:
      // No number here, since the caller may have passed just the start of a longer file.
      if (size > kRecordSize) return "longer than 15 bytes";
      return std::to_string(size) + (size == 1 ? " byte" : " bytes") + " long, not 15";
    case Kind::NoLineEnd: return "no CR LF at the end";
    case Kind::KeyWithoutTopBit: return at + ", without the top bit of a key byte";
    case Kind::UnknownScanCode:
      return at + ": scan code " + std::to_string(value - kTopBit) +
             " is no key that can be assigned";
    case Kind::ToleranceOutOfRange:
      return "the tolerance (byte 12) is " + std::to_string(value) + ", not 3 to 15";
  }
  return "";
}

DecodedRecord DecodeConfigRecord(std::string_view bytes) {
  DecodedRecord decoded;
  RecordError& error = decoded.error;
  // Must come first: the substr and the indexing below rely on all 15 bytes being there.
  if (bytes.size() != kRecordSize) {
    error.kind = RecordError::Kind::WrongLength;
    error.size = bytes.size();
    return decoded;
  }
  if (bytes.substr(kLineEndOffset) != "\r\n") {
    error.kind = RecordError::Kind::NoLineEnd;
    error.offset = kLineEndOffset;
    return decoded;
  }
  for (int slot = 1; slot <= kKeySlots; ++slot) {
    const size_t offset = static_cast<size_t>(slot - 1);
    const auto byte = static_cast<uint8_t>(bytes[offset]);
    // Noted before the checks, so either refusal below already carries its position and byte.
    error.offset = offset;
    error.value = byte;
    if ((byte & kTopBit) == 0) {
      error.kind = RecordError::Kind::KeyWithoutTopBit;
      return decoded;
    }
    const std::optional<KeyAssignment> key = KeyFor(slot, static_cast<uint8_t>(byte - kTopBit));
    if (!key) {
      error.kind = RecordError::Kind::UnknownScanCode;
      return decoded;
    }
    decoded.slots[slot] = *key;
  }
  const auto tolerance = static_cast<uint8_t>(bytes[kToleranceOffset]);
  error.offset = kToleranceOffset;
  error.value = tolerance;
  if (!IsTolerance(tolerance)) {
    error.kind = RecordError::Kind::ToleranceOutOfRange;
    return decoded;
  }
  decoded.slots.Tolerance = tolerance;
  // Wipes the offset and value noted along the way, so success returns a default error.
  error = {};
  return decoded;
}

}  // namespace varncfg
