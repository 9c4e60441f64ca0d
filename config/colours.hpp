// The colours varncfg draws in: the pairs of the PC's text colours that make up its screens,
// each written foreground on background.
#pragma once

#include "console/colour_names.hpp"

namespace varncfg {

using console::ColourPair;
using console::kBlack, console::kBlue, console::kGreen, console::kCyan, console::kRed;
using console::kLightGreen, console::kLightCyan, console::kLightRed, console::kLightMagenta;
using console::kMagenta, console::kBrown, console::kWhite, console::kGrey, console::kLightBlue;
using console::kYellow, console::kBrightWhite;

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

using console::SetColours;

}  // namespace varncfg
