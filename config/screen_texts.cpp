// The fixed texts, laid out by hand: gaps widened and words hyphenated so that every line
// fills its width; a text's last line (and a paragraph's) is filled with blanks or left short
// exactly as the screen expects. Widths count code page 437 cells, so φ is one.
#include "config/screen_texts.hpp"

#include <initializer_list>

#include "console/cp437.hpp"

namespace varncfg {

using console::Cp437;
using console::Text;

namespace {

Text Repeat(int n, const char* utf8) {
  Text out;
  const Text one = Cp437(utf8);
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

TextLines Convert(std::initializer_list<const char*> utf8) {
  TextLines out;
  for (const char* line : utf8) out.push_back(Cp437(line));
  return out;
}

ScreenTexts Build() {
  ScreenTexts t;
  t.largeFrameTop = Cp437("╔") + Repeat(58, "═") + Cp437("╗");
  t.largeFrameSide = Cp437("║") + Text(58, ' ') + Cp437("║");
  t.largeFrameBottom = Cp437("╚") + Repeat(58, "═") + Cp437("╝");
  t.smallFrameTop = Cp437("╔") + Repeat(40, "═") + Cp437("╗");
  t.smallFrameSide = Cp437("║") + Text(40, ' ') + Cp437("║");
  t.smallFrameBottom = Cp437("╚") + Repeat(40, "═") + Cp437("╝");
  t.pausePrompt = "  < Press Any Key To Continue >   ";
  t.toleranceWarning = "    WARNING : A ZERO VALUE HERE WILL CRASH THE TSR    ";

  // Title, version, ownership notice; each centred in 56.
  t.banner = Convert({
      "   VARNFAL TSR Key Setup for the air-combat simulator   ",
      "         Configuration Program  -  Version 1.00         ",
      "          Copyright (c) 1993 Marten Oakhollow           ",
      "         All rights reserved.  Not for resale.          ",
  });
  t.bannerRows.push_back(Cp437(" ╔") + Repeat(56, "═") + Cp437("╗ "));
  for (const Text& line : t.banner) t.bannerRows.push_back(Cp437(" ║") + line + Cp437("║ "));
  t.bannerRows.push_back(Cp437(" ╚") + Repeat(56, "═") + Cp437("╝ "));

  // What the program is for, which keys it takes, a word of caution, how to get the
  // defaults back, and what it cannot do.
  t.description = Convert({
      "This  program creates a configuration file for the extra  controls  of",
      "your flight-control joystick. The TSR reads that file to set the stick",
      "up for the combat flight simulator, and so gives you full user config-",
      "uration of the coolie hat and of buttons #3 and #4.                   ",
      "All normal keys are accepted,  including a few that the simulator does",
      "not use. Keys on the numeric keypad are not accepted, but every one of",
      "their  functions can be reached through the regular  keys,  so  every-",
      "thing that the simulator accepts is available to you.                 ",
      "Choose  your keys with care to avoid unexpected results,  and try  the",
      "new configuration out before you need it in combat.  Running this pro-",
      "gram  and answering no each time it asks whether to  reconfigure  puts",
      "everything back to the default settings.                              ",
      "Shift and Control combinations,  which need two keys held down at  the",
      "same time, are not supported.                                         ",
  });
  t.descriptionRows.push_back(Cp437("┌") + Repeat(74, "─") + Cp437("┐"));
  for (const Text& line : t.description)
    t.descriptionRows.push_back(Cp437("│  ") + line + Cp437("  │"));
  t.descriptionRows.push_back(Cp437("└") + Repeat(74, "─") + Cp437("┘"));

  // The hat, its ten keystrokes, the two up sets; the last sentence goes on over
  // the page break.
  t.hatPage1 = Convert({
      "The coolie hat is configured first.  This is the cone-",
      "shaped  five-position button on top of the stick  that",
      "you work with your thumb.                             ",
      "Although the hat is a five-position switch (up,  down,",
      "right,  left and center), it is served by ten individ-",
      "ual keystrokes: one for each of the four positions and",
      "one for each position's return to the center.         ",
      "The up position is programmed twice, because it can be",
      "used as a toggle,  and a toggle needs two sets of key-",
      "strokes for that one position.  If you want the hat to",
      "do the same thing every time you push it forward, dis-",
      "able the toggle by programming the same keys for  both",
  });
  // The null key, and why the keypad is left out.
  t.hatPage2 = Convert({
      "of the up positions.                                  ",
      "All through the configuration, pressing F12 at any key",
      "prompt creates a null key:  no keystroke is  generated",
      "for that position.  Such a key is shown as φ.         ",
      "The  extended keys of the numeric keypad are not  per-",
      "mitted.  Use the regular number key with the  matching",
      "function instead:  in the simulator,  for example, the",
      "front view is on the regular 3 key and not on the key-",
      "pad's 1 key.  All aircraft functions can therefore  be",
      "reached using the regular keys on your keyboard.",
  });

  // Where the two buttons are, one key each, the null key, and the variant that
  // button 3 needs.
  t.buttons = Convert({
      "The two extra buttons of your joystick are  configured",
      "next.  BUTTON #3 is the button about one third of  the",
      "way down from the top of the handle;  BUTTON #4 is the",
      "button near the bottom front of the handle.           ",
      "Each of the two buttons takes just a single key.  Once",
      "again,  F12 gives a button a null key, should you want",
      "one (we did promise you full user  configuration,  and",
      "a promise is a promise).                              ",
      "Please note that the assignment of BUTTON #3 will take",
      "effect  only when you run the variant of the TSR  that",
      "is named VARNFAL2.COM, not with the standard one.",
  });

  // What the tolerance is for, and a caution not to change it lightly.
  t.tolerance = Convert({
      "Lastly,  you enter a number that serves as a tolerance",
      "when the coolie hat is read.                          ",
      "When the TSR is first run and the hat is calibrated, a",
      "number that represents the setting of the hat is read.",
      "The tolerance sets the limits of what counts as an ac-",
      "ceptable reading for every hat position from then  on.",
      "The value 3 works very well with a good game card; the",
      "documentation explains the number in full.            ",
      "Please understand what this value is and what it  does",
      "before you change it.  If you are in any doubt at all,",
      "then 3 is the value to use.                           ",
  });

  // The file is written, where it must live, where to ask about other versions.
  t.closing = Convert({
      "A new configuration file has been created (and it  was",
      "not so hard, was it?).                                ",
      "The TSR will use this file until you run this  program",
      "again to create another one.                          ",
      "IMPORTANT:  the TSR and the configuration file must be",
      "kept in the same directory!                           ",
      "Versions of the TSR exist for other air-combat simula-",
      "tors as well.  For price and availability, contact the",
      "author or the maker of your joystick at the  addresses",
      "below.                                                ",
      "Have fun up there, and always check your six!         ",
  });

  // The author.
  t.leftContact = Convert({
      "   Marten Oakhollow   ",
      "  1428 Quillon Lane   ",
      "   Fernbrook Falls    ",
      "    (555) 555-0142    ",
  });
  // The joystick's maker.
  t.rightContact = Convert({
      " Larkspur Stickworks  ",
      " 77 Harrow Mill Road  ",
      "      Suite 210       ",
      "     Cobble Ridge     ",
      "    (555) 555-0187    ",
  });
  return t;
}

}  // namespace

const ScreenTexts& Texts() {
  static const ScreenTexts texts = Build();
  return texts;
}

}  // namespace varncfg
