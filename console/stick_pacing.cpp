#include "console/stick_pacing.hpp"

#include <algorithm>

namespace console {

Pacing DecidePacing(const PacingInput& input) {
  if (!input.lastSample) return {true, std::nullopt, false};
  const PacingClock::time_point due = *input.lastSample + kFramePeriod;
  if (input.news) {
    if (input.now >= due) return {true, std::nullopt, false};
    // The devices stay readable until the sample reads them: watching them now would spin.
    return {false, due, false};
  }
  if (input.period) {
    const PacingClock::time_point at = *input.lastSample + std::max(*input.period, kFramePeriod);
    if (input.now >= at) return {true, std::nullopt, false};
    // A device with news before then is worth waking for, unless it is due by then anyway.
    return {false, at, at > due};
  }
  return {false, std::nullopt, true};
}

}  // namespace console
