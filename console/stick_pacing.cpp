#include "console/stick_pacing.hpp"

#include <algorithm>

namespace console {

Pacing DecidePacing(const PacingInput& input) {
  if (!input.lastSample) return {true, std::nullopt, false};
  const PacingClock::time_point due = *input.lastSample + kFramePeriod;
  const bool frameOver = input.now >= due;
  // Within the frame, the devices are not watched: news stays readable until the sample
  // reads it (watching would spin), and a stick in steady motion wakes the display once a
  // frame rather than once an event.
  if (input.news) return frameOver ? Pacing{true, std::nullopt, false} : Pacing{false, due, false};
  if (input.period) {
    const PacingClock::time_point at = *input.lastSample + std::max(*input.period, kFramePeriod);
    if (input.now >= at) return {true, std::nullopt, false};
    // Looking for sticks now and then: news in the meantime is worth waking for.
    return {false, at, at > due};
  }
  return frameOver ? Pacing{false, std::nullopt, true} : Pacing{false, due, false};
}

}  // namespace console
