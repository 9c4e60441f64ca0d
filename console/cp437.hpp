// Code page 437: the glyph of every byte and the byte of every glyph, and the conversions
// between UTF-8 text and the single-byte text the screen holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The Unicode code point of the glyph the PC shows for a byte (graphic forms for 0x01-0x1F
// and 0x7F; 0x00 shows as a blank).
char32_t Cp437Glyph(uint8_t byte);

// The UTF-8 of the glyph a byte shows, from a table made once.
std::string_view Cp437GlyphUtf8(uint8_t byte);

// The byte that shows `glyph` on the screen, the inverse of Cp437Glyph: printable ASCII as
// itself (a blank is 0x20), nothing for a control code, which shows as a graphic form.
std::optional<uint8_t> Cp437ByteShowing(char32_t glyph);

// The byte for a character of source text: ASCII as itself, control codes included;
// anything else by the glyph that shows it, if code page 437 has one.
std::optional<uint8_t> Cp437Byte(char32_t codePoint);

// CP437 bytes for UTF-8 text made of characters that code page 437 has; a character it lacks
// is a programming error and aborts.
std::string Cp437(std::string_view utf8);

// UTF-8 for CP437 bytes, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the UTF-8 character at text[i] and moves i past it; kReplacementCharacter for
// malformed input.
char32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace console
