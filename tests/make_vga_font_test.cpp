// The font converter refuses what would give the window wrong glyphs: a byte without a glyph,
// or two bytes drawn with one bitmap (as fonts do that fold double box lines onto single).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/testing/temporary_directory.hpp"

namespace console {
namespace {

// A PSF1 font of 256 distinct glyphs (the blank 0x20 and 0xFF aside), glyph g for byte g;
// `codes` lists each glyph's code points.
std::string Psf1(const std::map<int, std::vector<char32_t>>& codes) {
  std::string font = {'\x36', '\x04', '\x02', '\x10'};  // magic, with a Unicode table, 16 high
  for (int g = 0; g < 256; ++g) {
    std::string bitmap(16, '\0');
    if (g != 0x20 && g != 0xFF) {
      bitmap[0] = static_cast<char>(g);
      bitmap[1] = '\x7E';
    }
    font += bitmap;
  }
  for (int g = 0; g < 256; ++g) {
    if (const auto it = codes.find(g); it != codes.end())
      for (const char32_t cp : it->second)
        font += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
    font += "\xFF\xFF";
  }
  return font;
}

std::map<int, std::vector<char32_t>> Cp437Codes() {
  std::map<int, std::vector<char32_t>> codes;
  for (int b = 1; b < 256; ++b) codes[b] = {Cp437Glyph(static_cast<uint8_t>(b))};
  return codes;
}

struct Conversion {
  int status = -1;
  std::string messages;
  std::string source;
};

Conversion Convert(const std::string& font) {
  const testing::TemporaryDirectory dir("make_vga_font_test.");
  const std::string in = dir.path() / "font.psf", out = dir.path() / "font.cpp";
  std::ofstream(in, std::ios::binary) << font;
  Conversion c;
  const std::string command = std::string(MAKE_VGA_FONT_PATH) + " " + in + " " + out + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    c.messages += buffer;
  c.status = pipe != nullptr ? ::pclose(pipe) : -1;
  std::ifstream source(out, std::ios::binary);
  c.source.assign(std::istreambuf_iterator<char>(source), {});
  return c;
}

TEST(MakeVgaFont, TakesACompleteFontAndRefusesMissingOrSharedGlyphs) {
  const Conversion good = Convert(Psf1(Cp437Codes()));
  EXPECT_EQ(good.status, 0) << good.messages;
  EXPECT_NE(good.source.find("kVgaFont"), std::string::npos);
  EXPECT_NE(good.source.find("{{0xCD, 0x7E, 0x00"), std::string::npos)
      << "glyph 0xCD for byte 0xCD";

  std::map<int, std::vector<char32_t>> missing = Cp437Codes();
  missing.erase(0xCD);  // ═
  const Conversion lacking = Convert(Psf1(missing));
  EXPECT_NE(lacking.status, 0);
  EXPECT_NE(lacking.messages.find("no glyph for byte 0xCD (U+2550)"), std::string::npos)
      << lacking.messages;
  EXPECT_TRUE(lacking.source.empty());

  std::map<int, std::vector<char32_t>> folded = Cp437Codes();
  folded.erase(0xCD);
  folded[0xC4].push_back(0x2550);  // ═ drawn as ─
  const Conversion shared = Convert(Psf1(folded));
  EXPECT_NE(shared.status, 0);
  EXPECT_NE(shared.messages.find("bytes 0xC4 and 0xCD with one bitmap"), std::string::npos)
      << shared.messages;

  const Conversion garbage = Convert("not a font at all");
  EXPECT_NE(garbage.status, 0);
  EXPECT_NE(garbage.messages.find("not a PSF font"), std::string::npos) << garbage.messages;
}

}  // namespace
}  // namespace console
