// The game-port axes, measured afresh on every read.
#include "console/console.hpp"
#include "console/console_state.hpp"

namespace console {

int ReadStick(int axis) {
  Step();
  Require(axis >= 0 && axis <= 3);
  ConsoleState& s = State();
  if (s.setup.sticks != nullptr) {
    StickReadings readings{};
    s.setup.sticks->Measure(readings);
    for (size_t i = 0; i < readings.size(); ++i)
      if (readings[i]) s.stick[i] = *readings[i];
  }
  return s.stick[static_cast<size_t>(axis)];
}

}  // namespace console
