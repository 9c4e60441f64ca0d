// Every fixed text of varncfg's frames and information screens, as code page 437 lines
// ready to be written one per row, unchanged. Nothing is wrapped or padded at run time: each
// line already has its exact width.
#pragma once

#include <vector>

#include "console/console.hpp"

namespace varncfg {

using TextLines = std::vector<console::Text>;

struct ScreenTexts {
  // LargeFrame, written from column 10: 60 wide.
  console::Text largeFrameTop, largeFrameSide, largeFrameBottom;
  // SmallFrame, written from column 28: 42 wide.
  console::Text smallFrameTop, smallFrameSide, smallFrameBottom;
  console::Text pausePrompt;       // 34 wide, row 25 from column 23
  console::Text toleranceWarning;  // 54 wide, row 15 from column 13

  // Title screen. The banner's four centred lines (56 wide) and the banner rows built from
  // them (6 rows of 60: top, the four lines framed, bottom).
  TextLines banner;
  TextLines bannerRows;
  // The description (14 lines of 70) and the box rows around it (16 rows of 76).
  TextLines description;
  TextLines descriptionRows;

  // Texts inside LargeFrame, written from column 13.
  TextLines hatPage1;   // 12 of 54; its last sentence goes on over the page break
  TextLines hatPage2;   // 10: nine of 54, the last of 48
  TextLines buttons;    // 11: ten of 54, the last of 49
  TextLines tolerance;  // 11 of 54
  TextLines closing;    // 11 of 54

  // Contact blocks below the closing text, 22 wide, centred.
  TextLines leftContact;   // 4: name, street, town, telephone
  TextLines rightContact;  // 5: firm, street, suite, town, telephone
};

// Built on first use from the UTF-8 source text.
const ScreenTexts& Texts();

}  // namespace varncfg
