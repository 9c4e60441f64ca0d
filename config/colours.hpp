// The colours varncfg draws in: the PC's 16 text colours by name, and the pairs of them that
// make up its screens, each written foreground on background.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace varncfg {

// The 16-colour PC text palette, as SetColours takes it. A background of 8 or more shows as
// that number minus 8, so yellow behind the status-line texts shows as brown.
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

// The screen's base colours: every text, the status line's blanks, the labels once captured.
inline constexpr ColourPair kText{kBrightWhite, kBlue};
// LargeFrame, round the explanatory text of a stage.
inline constexpr ColourPair kLargeFrameColours{kYellow, kBlue};
// SmallFrame with the questions and prompts inside it.
inline constexpr ColourPair kQuestionBox{kBrightWhite, kRed};
// The label or button cap whose key is being asked for, in the question box's colours.
inline constexpr ColourPair kHighlight = kQuestionBox;
// The title screen's banner.
inline constexpr ColourPair kBanner{kBrightWhite, kRed};
// The pause prompt and the messages on the status line (black on brown).
inline constexpr ColourPair kMessageBar{kBlack, kYellow};
// The hat diagram: its lines and its label fields.
inline constexpr ColourPair kDiagramLines{kLightGreen, kBlue};
inline constexpr ColourPair kDiagramLabels{kYellow, kBlue};
// Button caps before the review, and after their key was taken.
inline constexpr ColourPair kPlainCap{kBlue, kWhite};
inline constexpr ColourPair kCapturedCap{kBrightWhite, kCyan};

inline void SetColours(ColourPair colours) {
  console::SetColours(colours.foreground, colours.background);
}
using console::SetColours;

}  // namespace varncfg
