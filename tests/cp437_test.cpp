/*
 * Checks the code page 437 conversions in both directions, between bytes, glyphs and UTF-8 text.
 * Tables pin chosen glyphs and malformed input, while loops over bytes 1 to 255 show that no two
 * of them share a glyph. Each test stands alone and keeps no state for the next.
 */
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace console {
namespace {

TEST(Cp437, GlyphsOfTheBytesTheProgramsDrawWith) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'},  {0x1F, U'▼'}, {0x41, U'A'},
               {0x7F, U'⌂'}, {0xB3, U'│'}, {0xC4, U'─'},  {0xC9, U'╔'}, {0xCD, U'═'},
               {0xED, U'φ'}, {0xDB, U'█'}, {0xFF, 0x00A0}};
  for (const auto& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // ASCII control codes stay themselves when written as such in source text.
    const std::string back = Cp437(Cp437ToUtf8(byte));
    EXPECT_EQ(back, byte) << b;
  }
  EXPECT_EQ(Cp437("╔═╗ φ"), "\xC9\xCD\xBB\x20\xED");
}

// What a screen shows reads back as the bytes behind it; what it cannot show reads as nothing.
TEST(Cp437, EveryGlyphShownReadsBackAsItsByte) {
  // Byte 0 is left out because it shows the same blank as 0x20, so its glyph cannot lead back to
  // it.
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(Cp437ByteShowing(Cp437Glyph(byte)), byte) << b;
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(Cp437GlyphUtf8(byte), i), Cp437Glyph(byte)) << b;
    EXPECT_EQ(i, Cp437GlyphUtf8(byte).size()) << b;
  }
  EXPECT_EQ(Cp437ByteShowing(Cp437Glyph(0)), 0x20) << "a blank is the space's";
  // These are code points, not bytes: byte 0x0D shows as ♪, so U'\r' itself is no glyph on the
  // screen.
  for (const char32_t notShown : {U'\0', U'\r', U'\x1B', U'\x7F', U'€', kReplacementCharacter})
    EXPECT_EQ(Cp437ByteShowing(notShown), std::nullopt) << static_cast<unsigned>(notShown);
}

TEST(Cp437, MalformedUtf8DecodesAsTheReplacementCharacter) {
  struct Case {
    std::string_view text;
    char32_t first;
  } cases[] = {
      {"A", U'A'},
      {"\xC3\xA9", U'é'},
      {"\xE2\x95\x94", U'╔'},
      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\x80", kReplacementCharacter},
      {"\xC3", kReplacementCharacter},
      {"\xE2\x95", kReplacementCharacter},
      {"\xC3!", kReplacementCharacter},
  };
  for (const Case& c : cases) {
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(c.text, i), c.first) << c.text;
    // For the lone "\xC3" the two bounds leave only i == 1: past the end a caller's loop would
    // overrun, at 0 it would never finish.
    EXPECT_LE(i, c.text.size()) << c.text;
    EXPECT_GT(i, 0u) << "every call moves on: " << c.text;
  }
}

}  // namespace
}  // namespace console
