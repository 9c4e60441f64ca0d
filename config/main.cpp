#include "config/varncfg.hpp"
#include "console/command_line.hpp"
#include "console/terminal/terminal_run.hpp"

int main(int argc, char** argv) {
  const console::CommandInfo info{
      "varncfg", "Assign keys to a joystick's coolie hat and buttons #3 and #4.",
      "Walks through full-screen panels in an 80x25 terminal, shows the built-in key\n"
      "assignments, lets you assign a key to each hat event and button, asks for the hat\n"
      "tolerance (3..15) and writes VARN_FAL.CFG into the current directory.\n"
      "An existing VARN_FAL.CFG is replaced only when the new one is complete.\n"};
  const console::HandledCommandLine command = console::HandleCommandLine(argc, argv, info);
  if (command.exitStatus) return *command.exitStatus;
  return console::RunOnTerminal({"VARNCFG", "varncfg", varncfg::RunVarncfg, nullptr});
}
