/*
 * Runs in one of two ways: with --list it prints the sticks found and exits, otherwise it launches
 * the joystick tester. Both use the same SdlSticks object, made only when the command line has not
 * already settled the exit status. The launched program holds its address, and it is read once
 * more after Launch for the notice on stderr.
 */
#include <cstdio>
#include <vector>

#include "console/command_line.hpp"
#include "console/launch.hpp"
#include "console/quote.hpp"
#include "console/sdl/sdl_sticks.hpp"
#include "tester/joygauge.hpp"
#include "tester/stick_list.hpp"

namespace {

constexpr console::OptionSpec kOptions[] = {
    {"list", 0, nullptr, "list the joysticks found, which is A and which B, and exit"},
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<console::OptionSpec> options = console::WithDisplayOptions(kOptions);
  const console::CommandInfo info{
      "joygauge", "Show four joystick axes live until F1 is pressed.",
      "Shows X and Y of joystick A and joystick B as letters moving along two rulers,\n"
      "in an 80x25 terminal or a window of its own. One stick alone feeds all four\n"
      "axes (its axes 2 and 3 are joystick B's); with two, the first is joystick A and\n"
      "the second joystick B. --list tells which is which.\n",
      options};
  const console::HandledCommandLine command = console::HandleCommandLine(argc, argv, info);
  if (command.exitStatus) return *command.exitStatus;
  // Without SDL the tester still runs, with every marker at rest in column 9.
  console::SdlSticks sticks;
  if (command.line.Has("list")) {
    // Kept apart from an empty list: this failure goes to stderr with status 1, while a readable
    // but empty list prints its own line.
    if (!sticks.Ready()) {
      std::fprintf(stderr, "joygauge: cannot read joysticks: %s\n",
                   console::PrintableText(sticks.Error()).c_str());
      return 1;
    }
    return console::PrintAndCloseStdout(info.command, joygauge::FormatStickList(sticks.List()));
  }
  console::LaunchedProgram program{"JOYGAUGE", joygauge::RunJoygauge, &sticks};
  // Captures by reference, so sticks has to outlive program; both last until main returns.
  program.windowEvents = [&sticks](const SDL_Event& event) { sticks.HandleEvent(event); };
  program.endsOnF1 = true;
  const int status = console::Launch(command.line, info, program);
  // Once the screen is gone: the one place a user sees why nothing moved.
  std::fputs(joygauge::NoStickNotice(sticks).c_str(), stderr);
  return status;
}
