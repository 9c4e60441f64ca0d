/*
 * Turns the pads the page reports into game-port stick readings. Each Measure call first brings
 * the role table into line with the pads now connected, then follows each fed port back to its pad
 * and axis and scales the value.
 */
#include "console/web/gamepad_sticks.hpp"

#include <algorithm>
#include <cmath>

#include "console/sdl/sdl_sticks.hpp"

namespace console {

int GamepadAxisToSdl(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, -1.0, 1.0);
  // Each half has its own factor because the range is lopsided: -1 gives -32768, 1 gives 32767.
  return static_cast<int>(std::lround(value * (value < 0 ? 32768.0 : 32767.0)));
}

void GamepadSticks::Measure(StickReadings& readings) {
  const std::vector<PadReading> pads = read_();
  const std::vector<StickRoles::DeviceId> present = roles_.Present();
  for (const StickRoles::DeviceId device : present) {
    const bool still = std::any_of(pads.begin(), pads.end(),
                                   [device](const PadReading& pad) { return pad.index == device; });
    if (!still) roles_.Remove(device);
  }
  for (const PadReading& pad : pads) roles_.Add(pad.index);
  const StickRoles::Feeds feeds = roles_.Current();
  for (size_t port = 0; port < feeds.size(); ++port) {
    if (!feeds[port]) continue;
    for (const PadReading& pad : pads) {
      if (pad.index != feeds[port]->device) continue;
      const auto axis = static_cast<size_t>(feeds[port]->deviceAxis);
      // An axis the pad lacks leaves the port's reading as the caller passed it.
      if (axis < pad.axes.size() && pad.axes[axis])
        readings[port] = ScaleStickAxis(GamepadAxisToSdl(*pad.axes[axis]));
    }
  }
}

}  // namespace console
