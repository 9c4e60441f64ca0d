/*
 * Turns the state of the sticks into text for the user: the --list table and the notice after a
 * run. Nothing is printed here; the caller gets strings and picks the stream.
 */
#include "tester/stick_list.hpp"

#include "console/quote.hpp"

namespace joygauge {
namespace {

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string StickRole(const console::ListedStick& stick) {
  // The double role has to be tested first, or a lone stick would be listed as plain "A".
  if (stick.feedsA && stick.feedsB) return "A+B";
  if (stick.feedsA) return "A";
  if (stick.feedsB) return "B";
  return "unused";
}

std::string NoStickNotice(const console::SdlSticks& sticks) {
  // Tested before Ready, so an SDL error stays unreported once a stick has been found.
  if (!sticks.FoundNone()) return {};
  if (!sticks.Ready())
    return "joygauge: no joystick could be read during the run: " +
           console::PrintableText(sticks.Error()) + "\n";
  return "joygauge: no joystick was found during the run\n";
}

std::string FormatStickList(const std::vector<console::ListedStick>& sticks) {
  if (sticks.empty()) return "no joystick found\n";
  std::string out;
  for (const console::ListedStick& stick : sticks) {
    std::string role = StickRole(stick);
    // Six is the length of "unused", the longest role; "A" gains five spaces and the index column
    // lines up.
    role.resize(6, ' ');
    out += role + "  " + std::to_string(stick.index) + "  " +
           // A device names itself: it may not send the terminal controls.
           (stick.name.empty() ? "(no name)" : console::PrintableText(stick.name)) + "  " +
           Count(stick.axes, "axis", "axes") + ", " + Count(stick.buttons, "button", "buttons") +
           ", " + Count(stick.hats, "hat", "hats") + "  " + stick.guid + "  " +
           (stick.path.empty() ? "(no device node)" : console::PrintableText(stick.path)) + "\n";
  }
  return out;
}

}  // namespace joygauge
