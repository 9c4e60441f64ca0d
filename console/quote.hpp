// Names in messages: a file name, a directory, an option or a variable's value the user or
// the environment gave us is shown quoted, so it cannot send the terminal a control or break
// the message's line.
#pragma once

#include <string>
#include <string_view>

namespace console {

// NAME in single quotes, as a shell reads it back: 'VARN_FAL.CFG', 'it'\''s'. Every byte that
// is no printable character goes into $'...' in octal or as \a \b \t \n \v \f \r:
// 'x'$'\033'']0;T'$'\a'. Printable means ASCII 0x20..0x7E or a whole UTF-8 character other
// than the C1 controls, the line and paragraph separators and the direction overrides (the
// screen is drawn in UTF-8, so the terminal reads UTF-8). A control, DEL, a C1 control raw or
// in UTF-8, and any byte of invalid UTF-8 never come through as they are. Always quoted, even
// a plain name: in a sentence the quotes show where the name ends.
std::string QuoteName(std::string_view name);

// Text that is not ours (a library's error message, which may hold a name): as it is where
// QuoteName would only put quotes around it, else quoted as a name.
std::string PrintableText(std::string_view text);

}  // namespace console
