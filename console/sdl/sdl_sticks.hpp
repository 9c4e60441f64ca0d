// The game-port axes read from the host's joysticks through SDL's joystick subsystem (no
// window needed; SDL keeps its hands off the process's signals).
#pragma once

#include <memory>

union SDL_Event;

#include "console/run.hpp"

namespace console {

class SdlSticks final : public StickSource {
 public:
  // `waitMilliseconds`: how long a measurement may wait for the devices, about what a
  // game-port measurement takes, so that a loop of measurements does not spin.
  explicit SdlSticks(int waitMilliseconds = 1);
  ~SdlSticks() override;
  SdlSticks(const SdlSticks&) = delete;
  SdlSticks& operator=(const SdlSticks&) = delete;

  // False when SDL could not start: every measurement is then without readings.
  bool Ready() const;

  // Pumps the devices (taking in sticks plugged in or pulled out since the last call) and
  // reads the axes that a present stick feeds; the others stay without reading. Only
  // joystick events are taken from SDL's queue: a window's events stay for the window.
  void Measure(StickReadings& readings) override;

  // A joystick event that another part of the same SDL event loop took (the window's).
  void HandleEvent(const SDL_Event& event);

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

// An SDL axis value -32768..32767 onto 0..255.
constexpr uint8_t ScaleStickAxis(int value) { return static_cast<uint8_t>((value + 32768) >> 8); }

}  // namespace console
