// The game-port axes from the browser's game pads (the Gamepad API): the pads handed out as
// joysticks A and B by the window's rules (stick_roles.hpp), each axis -1..1 put on SDL's
// axis range so that a pad reads as the same stick does in the window. Pure: the page's
// pads come through the function it is given.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "console/run.hpp"
#include "console/sdl/stick_roles.hpp"

namespace console {

// One connected pad: its index in navigator.getGamepads() and its first four axes.
struct PadReading {
  int index = 0;
  std::array<std::optional<double>, 4> axes{};
};

// An axis -1..1 as SDL reports it, -32768..32767 (0 at rest).
int GamepadAxisToSdl(double value);

class GamepadSticks final : public StickSource {
 public:
  using Reader = std::function<std::vector<PadReading>()>;
  explicit GamepadSticks(Reader read) : read_(std::move(read)) {}

  // Pads that came and went since the last call change roles, as sticks do in the window.
  void Measure(StickReadings& readings) override;
  // The page samples once an animation frame while a pad is connected: the backend's stick
  // wait does that, so there is nothing to watch here.
  StickWatch Watch() override { return {{}, std::nullopt}; }

 private:
  Reader read_;
  StickRoles roles_;
};

}  // namespace console
