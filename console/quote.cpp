#include "console/quote.hpp"

#include <cstdint>

namespace console {
namespace {

// The length of the whole UTF-8 character at TEXT's start, or 0 when it is invalid (a stray
// continuation byte, a cut-off sequence, an overlong form, a surrogate, past U+10FFFF).
size_t Utf8Length(std::string_view text, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  char32_t low = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = 0x80;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = 0x800;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = 0x10000;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  if (codePoint < low || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Characters that move or reorder what the terminal shows though they print nothing.
bool IsFormatControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string QuoteName(std::string_view name) {
  enum class Open { kPlain, kEscapes } open = Open::kPlain;
  std::string out = "'";
  const auto plain = [&] {
    if (open == Open::kEscapes) out += "''";  // closes $'...', opens '...'
    open = Open::kPlain;
  };
  const auto escapes = [&] {
    if (open == Open::kPlain) out += "'$'";  // closes '...', opens $'...'
    open = Open::kEscapes;
  };
  size_t i = 0;
  while (i < name.size()) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      plain();
      if (byte == '\'')
        out += "'\\''";
      else
        out += static_cast<char>(byte);
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const size_t length = byte >= 0x80 ? Utf8Length(name.substr(i), codePoint) : 0;
    if (length > 0 && !IsFormatControl(codePoint)) {
      plain();
      out.append(name.substr(i, length));
      i += length;
      continue;
    }
    // A control, or every byte of a character that may not reach the terminal as it is.
    escapes();
    for (size_t k = 0; k < (length > 0 ? length : 1); ++k)
      AppendEscape(out, static_cast<unsigned char>(name[i + k]));
    i += length > 0 ? length : 1;
  }
  out += "'";
  return out;
}

std::string PrintableText(std::string_view text) {
  std::string quoted = QuoteName(text);
  if (quoted.size() == text.size() + 2) return std::string(text);
  return quoted;
}

}  // namespace console
