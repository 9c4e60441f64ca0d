// A decoded VARN_FAL.CFG as text a person reads (varncfg --show), in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "config/config_record.hpp"
#include "config/tables.hpp"

namespace varncfg {

// One line a slot, named as its review prompt names it, with the key's label as the diagram
// shows it and its scan code; then the tolerance.
std::string ListConfigRecord(const AssignmentSlotTable& slots);

// "84 80 89 ... 0D 0A": the bytes in hexadecimal, for --raw.
std::string HexLine(std::string_view bytes);

// The refusal of a file that is no configuration, as a line (no line end), the name quoted:
// "varncfg: NAME is not a configuration file: 14 bytes long, not 15".
std::string NotAConfigFile(std::string_view shownName, const RecordError& error);
// The same for a file that cannot be read: "varncfg: cannot read NAME: <the reason>".
std::string CannotReadFile(std::string_view shownName, std::string_view reason);

}  // namespace varncfg
