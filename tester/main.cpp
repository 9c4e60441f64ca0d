#include <vector>

#include "console/command_line.hpp"
#include "console/launch.hpp"
#include "console/sdl/sdl_sticks.hpp"
#include "tester/joygauge.hpp"

int main(int argc, char** argv) {
  const std::vector<console::OptionSpec> options = console::WithDisplayOptions();
  const console::CommandInfo info{
      "joygauge", "Show four joystick axes live until F1 is pressed.",
      "Shows X and Y of joystick A and joystick B as letters moving along two rulers, in an\n"
      "80x25 terminal or a window of its own.\n",
      options};
  const console::HandledCommandLine command = console::HandleCommandLine(argc, argv, info);
  if (command.exitStatus) return *command.exitStatus;
  // Without SDL the tester still runs, with every marker at rest in column 9.
  console::SdlSticks sticks;
  return console::Launch(command.line, info, {"JOYGAUGE", joygauge::RunJoygauge, &sticks});
}
