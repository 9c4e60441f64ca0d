// The console's run: the state of one program run, the step every operation begins with,
// the fatal error and the ends of a run. The operations themselves are in the *_services.cpp
// files beside this one.
#include "console/console.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/console_state.hpp"

namespace console {
namespace {

std::string Location(uint64_t steps) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", static_cast<unsigned>((steps >> 16) & 0xFFFF),
                static_cast<unsigned>(steps & 0xFFFF));
  return buffer;
}

}  // namespace

ConsoleState* currentRun = nullptr;

void NoRun() {
  std::fputs("console used outside a program run\n", stderr);
  std::abort();
}

void FullStep(ConsoleState& s) {
  const size_t waiting = s.keys.size();
  s.setup.backend->Step(s.screen, s.keys);
  s.quietSteps = s.setup.backend->QuietSteps();
  if (s.frames.Step()) s.setup.backend->PresentFrame(s.screen);
  if (s.keys.size() != waiting) TakeArrivals(s, waiting);
  if (s.pendingAction && !s.inAction) {
    const std::function<void()> action = std::exchange(s.pendingAction, nullptr);
    s.inAction = true;
    action();  // usually ends the program
    s.inAction = false;
  }
  if (s.pendingAction) NeedFullStep(s);  // armed during an action: run once it is over
}

void IllegalFunctionCall() { FatalError("Illegal function call"); }

void CommonEnding(int status) {
  ConsoleState& s = State();
  s.screen.LineEnd();
  s.screen.Write("Hit any key to return to system");
  Step();  // let whatever has already arrived in, so it is discarded with the rest
  s.keys.clear();
  s.bios.Flush();
  NextKey();
  s.screen.LineEnd();
  throw ProgramEnd{status, 0};
}

void FatalError(std::string_view message) {
  ConsoleState& s = State();
  if (s.inFatal) throw ProgramEnd{1, 0};
  s.inFatal = true;
  s.file.Abandon();  // whatever was being written is not going to replace anything
  std::string name = s.setup.programName;
  name.resize(std::max<size_t>(name.size(), 8), ' ');
  const std::string line =
      std::string(message) + " in module " + name + " at address " + Location(s.steps);
  s.fatalMessage = line;
  s.screen.LineEnd();
  s.screen.Write(line);
  s.screen.LineEnd();
  CommonEnding(1);
}

void EndProgram(int status) { throw ProgramEnd{status, 0}; }

uint64_t StepCount() { return currentRun != nullptr ? currentRun->steps : 0; }

RunOutcome RunProgram(const RunSetup& setup, const std::function<void()>& program) {
  ConsoleState state(setup);
  ConsoleState* const previous = std::exchange(currentRun, &state);
  struct Restore {
    ConsoleState* previous;
    ~Restore() { currentRun = previous; }
  } restore{previous};

  RunOutcome outcome;
  try {
    program();
  } catch (const ProgramEnd& end) {
    outcome.status = end.status;
    outcome.signal = end.signal;
  }
  state.file.Abandon();
  if (outcome.signal == 0) setup.backend->Finish(state.screen);
  outcome.fatalMessage = state.fatalMessage;
  outcome.fileFailure = state.fileFailure;
  outcome.fileWritten = state.fileWritten;
  outcome.writtenInPlace = state.writtenInPlace;
  outcome.screen = state.screen;
  outcome.steps = state.steps;
  outcome.keysExamined = state.keysExamined;
  return outcome;
}

}  // namespace console
