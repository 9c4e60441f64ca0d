// The number syntax of a typed line: one number, then only blanks.
//   [blanks] [+|-] [digits] [. [digits]] [E|D [+|-] [digits]] [blanks]
//   [blanks] &H [hexdigits] | &O [octdigits] | & [octdigits] [blanks]   (16-bit: &HFFFF is -1)
// A fraction goes to the nearest integer, halves to even. Digits left out count as 0: an empty
// or blank line, a lone sign, point or prefix give 0, and "1E" is 1. Text with no sign, digit,
// point or & before anything else is no number.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

struct ParsedInteger {
  enum class Kind : uint8_t {
    Number,    // `value` holds it
    Redo,      // not one number: "Redo from start"
    Overflow,  // a number outside -32768..32767
  };
  Kind kind = Kind::Number;
  int16_t value = 0;
  friend bool operator==(const ParsedInteger&, const ParsedInteger&) = default;
};

ParsedInteger ParseIntegerLine(std::string_view line);

}  // namespace console
