// A decoded VARN_FAL.CFG as text a person reads (varncfg --show), in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "config/tables.hpp"

namespace varncfg {

// One line a slot, named as its review prompt names it, with the key's label as the diagram
// shows it and its scan code; then the tolerance.
std::string ListConfigRecord(const AssignmentSlotTable& slots);

// "84 80 89 ... 0D 0A": the bytes in hexadecimal, for --raw.
std::string HexLine(std::string_view bytes);

}  // namespace varncfg
