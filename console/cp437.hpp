// Code page 437: the glyph of every byte, and the conversion of UTF-8 source text into the
// single-byte text the screen holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The Unicode code point of the glyph the PC shows for a byte (graphic forms for 0x01-0x1F
// and 0x7F; 0x00 shows as a blank).
char32_t Cp437Glyph(uint8_t byte);

// The byte whose glyph is `codePoint` (ASCII as itself), if code page 437 has one.
std::optional<uint8_t> Cp437Byte(char32_t codePoint);

// CP437 bytes for UTF-8 text made of characters that code page 437 has; a character it lacks
// is a programming error and aborts.
std::string Cp437(std::string_view utf8);

// UTF-8 for CP437 bytes, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace console
