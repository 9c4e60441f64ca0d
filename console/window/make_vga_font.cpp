// Build tool: turns an 8x16 PSF console font (PSF1 or PSF2, gzip'd or plain) into the C++
// source of the window's glyph table, in code page 437 order by the font's Unicode table.
//
//   make_vga_font FONT.psf.gz OUT.cpp
//
// Refuses a font that lacks a glyph of code page 437, or that draws two bytes with one
// bitmap (as fonts do that fold the double box lines onto the single ones); only the blanks
// 0x00, 0x20 and 0xFF may look alike.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace {

using Bitmap = std::array<uint8_t, 16>;

struct Font {
  std::vector<Bitmap> glyphs;
  std::map<char32_t, size_t> glyphOf;  // code point -> glyph index
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make_vga_font: %s\n", what.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadAll(const char* path) {
  gzFile in = gzopen(path, "rb");  // reads plain files as they are
  if (in == nullptr) Fail(std::string("cannot open ") + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[8192];
  for (;;) {
    const int n = gzread(in, buffer, sizeof buffer);
    if (n < 0) Fail(std::string("cannot read ") + path);
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > (16u << 20)) Fail(std::string(path) + " is too large for a console font");
  }
  gzclose(in);
  return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

void ReadGlyphs(Font& font, const std::vector<uint8_t>& b, size_t at, size_t count,
                size_t bytesPerGlyph) {
  if (at + count * bytesPerGlyph > b.size()) Fail("the font's glyphs are cut short");
  for (size_t g = 0; g < count; ++g) {
    Bitmap bitmap{};
    for (size_t line = 0; line < 16; ++line) bitmap[line] = b[at + g * bytesPerGlyph + line];
    font.glyphs.push_back(bitmap);
  }
}

// Decodes one UTF-8 character of a PSF2 table; none for a malformed one.
std::optional<char32_t> Utf8At(const std::vector<uint8_t>& b, size_t& at, size_t end) {
  const uint8_t lead = b[at++];
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return std::nullopt;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= end || (b[at] & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (b[at++] & 0x3F);
  }
  return cp;
}

Font Parse(const std::vector<uint8_t>& b) {
  Font font;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const uint8_t mode = b[2];
    if (b[3] != 16) Fail("the font is not 16 lines high");
    const size_t count = (mode & 0x01) != 0 ? 512 : 256;
    ReadGlyphs(font, b, 4, count, 16);
    if ((mode & 0x02) == 0) Fail("the font has no Unicode table");
    // Per glyph: 16-bit code points, 0xFFFE before sequences (skipped), 0xFFFF at the end.
    size_t at = 4 + count * 16;
    for (size_t g = 0; g < count; ++g) {
      bool inSequence = false;
      for (;;) {
        if (at + 2 > b.size()) Fail("the Unicode table is cut short");
        const char32_t unit = b[at] | b[at + 1] << 8;
        at += 2;
        if (unit == 0xFFFF) break;
        if (unit == 0xFFFE) inSequence = true;
        if (!inSequence) font.glyphOf.emplace(unit, g);
      }
    }
    return font;
  }
  if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    const uint32_t headerSize = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
    const uint32_t bytesPerGlyph = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    if (width != 8 || height != 16 || bytesPerGlyph != 16) Fail("the font is not 8x16");
    if (count > 4096) Fail("the font has too many glyphs");
    ReadGlyphs(font, b, headerSize, count, bytesPerGlyph);
    if ((flags & 1) == 0) Fail("the font has no Unicode table");
    // Per glyph: UTF-8 characters, 0xFE before sequences (skipped), 0xFF at the end.
    size_t at = headerSize + size_t{count} * bytesPerGlyph;
    for (size_t g = 0; g < count; ++g) {
      bool inSequence = false;
      for (;;) {
        if (at >= b.size()) Fail("the Unicode table is cut short");
        if (b[at] == 0xFF) {
          ++at;
          break;
        }
        if (b[at] == 0xFE) {
          inSequence = true;
          ++at;
          continue;
        }
        const std::optional<char32_t> cp = Utf8At(b, at, b.size());
        if (!cp) Fail("the Unicode table holds malformed UTF-8");
        if (!inSequence) font.glyphOf.emplace(*cp, g);
      }
    }
    return font;
  }
  Fail("not a PSF font");
}

bool IsBlank(int byte) { return byte == 0x00 || byte == 0x20 || byte == 0xFF; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: make_vga_font FONT OUT.cpp");
  const Font font = Parse(ReadAll(argv[1]));

  std::array<Bitmap, 256> table{};
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t cp = console::Cp437Glyph(static_cast<uint8_t>(byte));
    const auto it = font.glyphOf.find(cp);
    if (it == font.glyphOf.end()) {
      char what[96];
      std::snprintf(what, sizeof what, "%s has no glyph for byte 0x%02X (U+%04X)", argv[1], byte,
                    static_cast<unsigned>(cp));
      Fail(what);
    }
    table[static_cast<size_t>(byte)] = font.glyphs[it->second];
  }
  // Byte 0 is the VGA's blank, whatever the font puts at its first position.

  std::map<Bitmap, int> firstWith;
  for (int byte = 0; byte < 256; ++byte) {
    const auto [it, fresh] = firstWith.emplace(table[static_cast<size_t>(byte)], byte);
    if (!fresh && !(IsBlank(it->second) && IsBlank(byte))) {
      char what[96];
      std::snprintf(what, sizeof what, "%s draws bytes 0x%02X and 0x%02X with one bitmap", argv[1],
                    it->second, byte);
      Fail(what);
    }
  }

  std::string out = "// Generated by make_vga_font from " + std::string(argv[1]) +
                    " (console-data, GPL-2).\n"
                    "#include \"console/window/vga_font.hpp\"\n\n"
                    "namespace console {\n\n"
                    "// clang-format off\n"
                    "const std::array<std::array<uint8_t, 16>, 256> kVgaFont = {{\n";
  for (int byte = 0; byte < 256; ++byte) {
    out += "    {{";
    for (size_t line = 0; line < 16; ++line) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X%s", table[static_cast<size_t>(byte)][line],
                    line < 15 ? ", " : "");
      out += hex;
    }
    char comment[16];
    std::snprintf(comment, sizeof comment, "}},  // %02X\n", byte);
    out += comment;
  }
  out += "}};\n// clang-format on\n\n}  // namespace console\n";

  // Whole or not at all, so a failed run leaves no half table for the next build to take.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  if (!file || std::rename(temporary.c_str(), argv[2]) != 0)
    Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
