// The game-port axes. All four are measured at once, one sample a pass of the live display:
// an axis read a second time takes the next sample, after waiting as the pacing decides, so
// every reading is newer than the previous reading of the same axis.
#include "console/console.hpp"
#include "console/console_state.hpp"

namespace console {
namespace {

void WaitForNextSample(ConsoleState& s) {
  Backend& backend = *s.setup.backend;
  for (;;) {
    const StickWatch watch = s.setup.sticks != nullptr ? s.setup.sticks->Watch() : StickWatch{};
    const Pacing pacing = DecidePacing({backend.Now(), s.lastSample, s.stickNews, watch.period});
    if (pacing.sampleNow) return;
    const std::span<const int> devices =
        pacing.watchDevices ? std::span<const int>(watch.devices) : std::span<const int>();
    const size_t waiting = s.keys.size();
    if (backend.WaitForSticks(s.screen, s.keys, devices, pacing.wakeBy)) s.stickNews = true;
    if (s.keys.size() != waiting) TakeArrivals(s, waiting);
    if (s.pendingAction) return;  // F1 is acted on at once, not a frame later
  }
}

void TakeSample(ConsoleState& s) {
  WaitForNextSample(s);
  s.lastSample = s.setup.backend->Now();
  s.stickNews = false;
  if (s.setup.sticks == nullptr) return;
  StickReadings readings{};
  s.setup.sticks->Measure(readings);
  for (size_t i = 0; i < readings.size(); ++i)
    if (readings[i]) s.stick[i] = *readings[i];
}

}  // namespace

int ReadStick(int axis) {
  Step();
  Require(axis >= 0 && axis <= 3);
  ConsoleState& s = State();
  if (s.frames.Read(axis)) TakeSample(s);
  return s.stick[static_cast<size_t>(axis)];
}

}  // namespace console
