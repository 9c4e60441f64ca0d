#include "console/command_line.hpp"
#include "console/sdl/sdl_sticks.hpp"
#include "console/terminal/terminal_run.hpp"
#include "tester/joygauge.hpp"

int main(int argc, char** argv) {
  const console::CommandInfo info{
      "joygauge", "Show four joystick axes live until F1 is pressed.",
      "Shows X and Y of joystick A and joystick B as letters moving along two rulers.\n"};
  const console::HandledCommandLine command = console::HandleCommandLine(argc, argv, info);
  if (command.exitStatus) return *command.exitStatus;
  // Without SDL the tester still runs, with every marker at rest in column 9.
  console::SdlSticks sticks;
  return console::RunOnTerminal({"JOYGAUGE", "joygauge", joygauge::RunJoygauge, &sticks});
}
