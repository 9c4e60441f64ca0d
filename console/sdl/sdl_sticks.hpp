// The game-port axes read from the host's joysticks through SDL's joystick subsystem (no
// window needed; SDL keeps its hands off the process's signals). SDL's event queue is shared:
// only the joystick events are taken from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

union SDL_Event;

#include "console/run.hpp"

namespace console {

// One attached stick as `joygauge --list` shows it.
struct ListedStick {
  bool feedsA = false;  // joystick A's axes come from it
  bool feedsB = false;  // joystick B's axes come from it
  int index = 0;        // SDL's device index
  std::string name{};
  int axes = 0;
  int buttons = 0;
  int hats = 0;
  std::string guid{};
  std::string path{};  // the device node; empty when it has none (a virtual stick)
};

class SdlSticks final : public StickSource {
 public:
  // `hotplugDirectory`: where the nodes of sticks appear; watched so that a display without
  // sticks (or with only sticks on nodes) needs no clock, and where it is missing, its parent
  // is watched until it is made. Empty: sticks are looked for on the clock instead.
  explicit SdlSticks(std::string hotplugDirectory = "/dev/input");
  ~SdlSticks() override;
  SdlSticks(const SdlSticks&) = delete;
  SdlSticks& operator=(const SdlSticks&) = delete;

  // False when SDL could not start (Error() says why): every measurement is then without
  // readings, and nothing is watched.
  bool Ready() const;
  const std::string& Error() const;

  // Takes in the news of the watched nodes, sticks plugged in or pulled out since the last
  // call, and reads the axes that a present stick feeds; the others stay without reading.
  // Never waits, and takes only joystick events from SDL's queue.
  void Measure(StickReadings& readings) override;
  // The node of every stick that has one and the hotplug directory. Sampled every frame while
  // a stick has no node; looked at ten times a second for new sticks where there is no
  // directory to watch, or for a while after it changed.
  StickWatch Watch() override;

  // Measured at least once, and no stick was attached at any measurement.
  bool FoundNone() const;

  // Every attached stick, in the order the roles go to them.
  std::vector<ListedStick> List() const;

  // A joystick event that another part of the same SDL event loop took (the window's).
  void HandleEvent(const SDL_Event& event);

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

// An SDL axis value -32768..32767 onto 0..255.
constexpr uint8_t ScaleStickAxis(int value) { return static_cast<uint8_t>((value + 32768) >> 8); }

}  // namespace console
