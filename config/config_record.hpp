// VARN_FAL.CFG as a value: the 13 slots encoded into the 15 bytes the resident program reads,
// and 15 bytes decoded back into slots, with every way a file can be wrong named.
//
//   offset  0 .. 11  slots 1..12: ScanCode + 128 (top bit always set; the null key is 0x80)
//   offset 12        slot 13: the tolerance 3..15, nothing added
//   offset 13, 14    CR LF
//
// The labels are not in the file. A decoded key gets the label its slot's built-in default
// has when it is that key (so Scroll Lock in slot 12 reads "S-L", as a run starts with it),
// and otherwise the label the key capture gives it: the catalogue row's, " φ " for the null
// key, "S/L" for Scroll Lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/tables.hpp"

namespace varncfg {

inline constexpr const char* kConfigFileName = "VARN_FAL.CFG";
inline constexpr size_t kRecordSize = 15;

// The 15 bytes for the slots' scan codes and tolerance, as they are (no check).
std::string EncodeConfigRecord(const AssignmentSlotTable& slots);

struct RecordError {
  enum class Kind : uint8_t {
    None,
    WrongLength,          // `size`: the bytes given (at most one past 15 is ever needed)
    NoLineEnd,            // offsets 13 and 14 are not CR LF
    KeyWithoutTopBit,     // `offset`: a key byte below 0x80
    UnknownScanCode,      // `offset`: a key byte whose scan code no key has
    ToleranceOutOfRange,  // offset 12 outside 3..15
  };
  Kind kind = Kind::None;
  size_t offset = 0;
  size_t size = 0;
  uint8_t value = 0;  // the byte at `offset`

  explicit operator bool() const { return kind != Kind::None; }
  // What is wrong, for a line that names the file: "14 bytes long, not 15".
  std::string Describe() const;
};

struct DecodedRecord {
  AssignmentSlotTable slots;  // meaningful only without an error
  RecordError error;
};

// Checks length, line end, key bytes in slot order, then the tolerance; the first fault wins.
DecodedRecord DecodeConfigRecord(std::string_view bytes);

}  // namespace varncfg
