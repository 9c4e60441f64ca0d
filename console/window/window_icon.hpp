// The programs' icons for the window (taskbars and window lists show them), drawn as the
// desktop entries' icons in packaging/ are: in the VGA's colours, hard-edged.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace console {

constexpr int kIconSize = 48;

// kIconSize x kIconSize pixels, row by row, 0xAARRGGBB: outside the rounded square fully
// transparent, inside opaque in the VGA's colours. The tester's rulers for "joygauge", the
// stick beside a key cap for any other command.
std::vector<uint32_t> ProgramIcon(std::string_view command);

}  // namespace console
