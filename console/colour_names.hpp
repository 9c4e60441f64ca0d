// The PC's 16 text colours by name, as SetColours takes them, and a pair of them written
// foreground on background; both programs name their screens' pairs with these.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace console {

// A background of 8 or more shows as that number minus 8, so yellow behind the status-line
// texts shows as brown.
inline constexpr int16_t kBlack = 0;
inline constexpr int16_t kBlue = 1;
inline constexpr int16_t kGreen = 2;
inline constexpr int16_t kCyan = 3;
inline constexpr int16_t kRed = 4;
inline constexpr int16_t kMagenta = 5;
inline constexpr int16_t kBrown = 6;
inline constexpr int16_t kWhite = 7;
inline constexpr int16_t kGrey = 8;
inline constexpr int16_t kLightBlue = 9;
inline constexpr int16_t kLightGreen = 10;
inline constexpr int16_t kLightCyan = 11;
inline constexpr int16_t kLightRed = 12;
inline constexpr int16_t kLightMagenta = 13;
inline constexpr int16_t kYellow = 14;
inline constexpr int16_t kBrightWhite = 15;

struct ColourPair {
  int16_t foreground;
  int16_t background;
};

inline void SetColours(ColourPair colours) { SetColours(colours.foreground, colours.background); }

}  // namespace console
