#include "tools/pictures/scenes.hpp"

#include <array>
#include <stdexcept>

#include "config/varncfg.hpp"
#include "console/run.hpp"
#include "console/testing/scripted.hpp"
#include "tester/joygauge.hpp"

namespace pictures {
namespace {

using console::testing::RunScripted;
using console::testing::Script;
using console::testing::ScriptedOptions;

// Sticks held still somewhere off centre, so that every marker stands apart.
class StillSticks final : public console::StickSource {
 public:
  void Measure(console::StickReadings& readings) override {
    constexpr std::array<uint8_t, 4> kValues = {92, 164, 200, 40};
    for (size_t axis = 0; axis < 4; ++axis) readings[axis] = kValues[axis];
  }
};

console::Screen VarncfgWaitingAfter(const Script& keys) {
  const console::testing::ScriptedRun run = RunScripted(varncfg::RunVarncfg, keys);
  if (!run.ranOut) throw std::runtime_error("varncfg ended before the picture");
  return run.outcome.screen;
}

console::Screen JoygaugeAfterPasses(int passes) {
  StillSticks sticks;
  ScriptedOptions options;
  options.programName = "JOYGAUGE";
  options.sticks = &sticks;
  // The header takes 17 console operations, each pass 20: stop between two passes.
  options.maxSteps = 17 + 20 * static_cast<uint64_t>(passes);
  return RunScripted(joygauge::RunJoygauge, {}, options).outcome.screen;
}

}  // namespace

std::vector<Scene> Scenes() {
  return {
      {"title", VarncfgWaitingAfter({})},
      // The title's key and the one between the two pages of the hat introduction.
      {"hat_review", VarncfgWaitingAfter(Script().Type("  "))},
      {"joygauge", JoygaugeAfterPasses(3)},
  };
}

}  // namespace pictures
