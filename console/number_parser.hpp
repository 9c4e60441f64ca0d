// The number syntax of a typed line: one number, then only blanks.
//   [blanks] [+|-] digits [. digits] [E|D [+|-] digits] [blanks]   (digits on either side of the
//   point) [blanks] &H hexdigits | &O octdigits | & octdigits [blanks]    (16-bit: &HFFFF is -1)
// A fraction goes to the nearest integer, halves to even. An empty or blank line gives 0; a
// lone sign or point is no number.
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
