#include "console/cp437.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace console
