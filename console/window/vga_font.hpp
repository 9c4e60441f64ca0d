// The 256 glyphs of code page 437 as the VGA's 8x16 character generator holds them: one byte
// a scan line, top first, bit 7 the leftmost dot. Generated at build time from console-data's
// default8x16 font (GPL-2) by make_vga_font.
#pragma once

#include <array>
#include <cstdint>

namespace console {

extern const std::array<std::array<uint8_t, 16>, 256> kVgaFont;

}  // namespace console
