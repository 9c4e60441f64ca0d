// VARN_FAL.CFG as a value: every key and tolerance survives a round trip, and every way a
// file can be wrong is named.
#include "config/config_record.hpp"

#include <gtest/gtest.h>

#include "config/config_listing.hpp"

namespace varncfg {
namespace {

// Twelve key bytes, the tolerance, then CR LF. A key byte is the scan code plus 0x80: 0x84 is scan
// code 4, 0x80 the null key with scan code 0, and 0xC6 is 70, Scroll Lock.
const std::string kDefaultFile("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15);

// Returns a new table on each call, so a test can change one slot without touching what the next
// one starts from.
AssignmentSlotTable Defaults() {
  AssignmentSlotTable slots;
  slots.keys = DefaultAssignments();
  slots.Tolerance = 3;
  return slots;
}

TEST(ConfigRecord, TheDefaultsAreTheFileOfAPlainRun) {
  EXPECT_EQ(EncodeConfigRecord(Defaults()), kDefaultFile);
  const DecodedRecord decoded = DecodeConfigRecord(kDefaultFile);
  ASSERT_FALSE(decoded.error) << decoded.error.Describe();
  // Slots count from 1 and file bytes from 0: slot 12 is byte 11.
  for (int slot = 1; slot <= kKeySlots; ++slot)
    EXPECT_EQ(decoded.slots[slot], DefaultAssignments()[slot]) << "slot " << slot;
  EXPECT_EQ(decoded.slots.Tolerance, 3);
}

TEST(ConfigRecord, EveryKeyInEverySlotAndEveryToleranceRoundTrips) {
  const KeyCatalogueTable& catalogue = BuiltInKeyCatalogue();
  std::vector<KeyAssignment> keys(catalogue.rows.begin(), catalogue.rows.end());
  // These two are added by hand so that the loops cover them along with the catalogue's rows.
  keys.push_back(NullKey());
  keys.push_back(ScrollLockKey());
  for (int slot = 1; slot <= kKeySlots; ++slot) {
    for (size_t k = 0; k < keys.size(); ++k) {
      AssignmentSlotTable slots = Defaults();
      slots[slot] = keys[k];
      // Varies the tolerance with the key instead of adding a third loop. The remainder runs from
      // 0 to 12, which gives 3 to 15: slot 1 with key 0 gets 4, and with key 12 it wraps to 3.
      slots.Tolerance = static_cast<uint8_t>(kMinTolerance + (k + slot) % 13);
      const std::string bytes = EncodeConfigRecord(slots);
      ASSERT_EQ(bytes.size(), kRecordSize);
      const DecodedRecord decoded = DecodeConfigRecord(bytes);
      ASSERT_FALSE(decoded.error) << "slot " << slot << " key " << keys[k].Label << ": "
                                  << decoded.error.Describe();
      // Scan code and label are compared separately because the file stores only the scan code;
      // the decoder has to find the label again, and for one key it depends on the slot.
      EXPECT_EQ(decoded.slots[slot].ScanCode, keys[k].ScanCode);
      // Scroll Lock in slot 12 keeps the default's "S-L"; every other key its own label.
      const bool defaultScrollLock = slot == 12 && keys[k].ScanCode == kScrollLockScanCode;
      EXPECT_EQ(decoded.slots[slot].Label, defaultScrollLock ? "S-L" : keys[k].Label)
          << "slot " << slot;
      EXPECT_EQ(decoded.slots.Tolerance, slots.Tolerance);
      // Encoding the decoded slots again must give the same bytes, so no difference in label can
      // leak into the file.
      EXPECT_EQ(EncodeConfigRecord(decoded.slots), bytes);
    }
  }
  // The range takes in 10 and 13, the bytes LF and CR. At offset 12 they must be read as a
  // tolerance, not as the start of the line end.
  for (int tolerance = kMinTolerance; tolerance <= kMaxTolerance; ++tolerance) {
    AssignmentSlotTable slots = Defaults();
    slots.Tolerance = static_cast<uint8_t>(tolerance);
    const DecodedRecord decoded = DecodeConfigRecord(EncodeConfigRecord(slots));
    ASSERT_FALSE(decoded.error) << tolerance;
    EXPECT_EQ(decoded.slots.Tolerance, tolerance);
  }
}

TEST(ConfigRecord, BrokenFilesAreNamed) {
  using Kind = RecordError::Kind;
  // Returns a copy of the default file with one byte replaced, offset counted from 0. The length
  // stays 15, so the altered byte is the only thing wrong.
  auto with = [](size_t offset, uint8_t byte) {
    std::string bytes = kDefaultFile;
    bytes[offset] = static_cast<char>(byte);
    return bytes;
  };
  // Each broken line end replaces the last two bytes and keeps the length at 15, so it is not
  // reported as a wrong length. In the "text" case all twelve key bytes lack the top bit, and the
  // first one is named. 0xD4 is 0x80 plus 84. A tolerance of 0x83 is reported as 131: its top bit
  // is not stripped, which would have turned it into a valid 3.
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    const char* description;
  } cases[] = {
      {"empty", "", Kind::WrongLength, "0 bytes long, not 15"},
      {"one byte short", kDefaultFile.substr(0, 14), Kind::WrongLength, "14 bytes long, not 15"},
      {"one byte", "\x84", Kind::WrongLength, "1 byte long, not 15"},
      {"one byte more", kDefaultFile + "x", Kind::WrongLength, "longer than 15 bytes"},
      {"LF only at the end", kDefaultFile.substr(0, 13) + "\n\n", Kind::NoLineEnd,
       "no CR LF at the end"},
      {"LF CR", kDefaultFile.substr(0, 13) + "\n\r", Kind::NoLineEnd, "no CR LF at the end"},
      {"a plain scan code", with(3, 0x04), Kind::KeyWithoutTopBit,
       "byte 3 (slot 4) is 0x04, without the top bit of a key byte"},
      {"text", std::string("abcdefghijkl\x03\r\n", 15), Kind::KeyWithoutTopBit,
       "byte 0 (slot 1) is 0x61, without the top bit of a key byte"},
      {"Escape is no key to assign", with(11, 0x81), Kind::UnknownScanCode,
       "byte 11 (slot 12) is 0x81: scan code 1 is no key that can be assigned"},
      {"scan code 84", with(0, 0xD4), Kind::UnknownScanCode,
       "byte 0 (slot 1) is 0xD4: scan code 84 is no key that can be assigned"},
      {"the highest byte", with(5, 0xFF), Kind::UnknownScanCode,
       "byte 5 (slot 6) is 0xFF: scan code 127 is no key that can be assigned"},
      {"tolerance 2", with(12, 2), Kind::ToleranceOutOfRange,
       "the tolerance (byte 12) is 2, not 3 to 15"},
      {"tolerance 16", with(12, 16), Kind::ToleranceOutOfRange,
       "the tolerance (byte 12) is 16, not 3 to 15"},
      {"tolerance with the top bit", with(12, 0x83), Kind::ToleranceOutOfRange,
       "the tolerance (byte 12) is 131, not 3 to 15"},
  };
  for (const Case& c : cases) {
    const DecodedRecord decoded = DecodeConfigRecord(c.bytes);
    EXPECT_EQ(decoded.error.kind, c.kind) << c.name;
    EXPECT_EQ(decoded.error.Describe(), c.description) << c.name;
  }
}

TEST(ConfigRecord, TheListingNamesEverySlotItsKeyAndTheTolerance) {
  // One key and the tolerance differ from the defaults, so the listing must come from the slots
  // passed in. Row 7 then shows scan code 68 where the default file has 7.
  AssignmentSlotTable slots = Defaults();
  slots[7] = BuiltInKeyCatalogue()[10];  // f10
  slots.Tolerance = 12;
  EXPECT_EQ(ListConfigRecord(slots),
            "slot  event                                   key    scan code\n"
            "   1  1st UP position                         [ 3 ]          4\n"
            "   2  1st UP position's return to the CENTER  [ φ ]          0  null key\n"
            "   3  2nd UP position                         [ 8 ]          9\n"
            "   4  2nd UP position's return to the CENTER  [ φ ]          0  null key\n"
            "   5  DOWN position                           [ 5 ]          6\n"
            "   6  DOWN position's return to the CENTER    [ 3 ]          4\n"
            "   7  RIGHT position                          [f10]         68\n"
            "   8  RIGHT position's return to the CENTER   [ 3 ]          4\n"
            "   9  LEFT position                           [ 4 ]          5\n"
            "  10  LEFT position's return to the CENTER    [ 3 ]          4\n"
            "  11  BUTTON #3                               [ N ]         49\n"
            "  12  BUTTON #4                               [S-L]         70  Scroll Lock\n"
            "  13  hat tolerance                           12\n");
  // Takes the raw bytes of the default file, not the changed slots, so the seventh byte is still
  // 87 and the tolerance 03. The digits are upper case, with no space after the last pair.
  EXPECT_EQ(HexLine(kDefaultFile), "84 80 89 80 86 84 87 84 85 84 B1 C6 03 0D 0A");
}

}  // namespace
}  // namespace varncfg
