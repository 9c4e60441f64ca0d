// When a live stick display takes its next sample. Samples are at least a frame period apart.
// After that, a stick whose device tells us when it has news is sampled as soon as it has
// some, so a still stick costs nothing and a stick that starts to move is on screen at once; a
// stick without such a device is sampled every frame period, and where plugging a stick in
// would go unnoticed otherwise, the sticks are looked for now and then.
//
// Pure: the caller brings the time and what the waits have seen.
#pragma once

#include <chrono>
#include <optional>

namespace console {

using PacingClock = std::chrono::steady_clock;

// Sixty samples, and so at most sixty frames, a second.
inline constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);

struct PacingInput {
  PacingClock::time_point now;
  std::optional<PacingClock::time_point> lastSample;  // none before the first
  bool news = false;  // a watched device was readable since the last sample
  // Sample at least this often; none: on news alone.
  std::optional<std::chrono::nanoseconds> period;
};

struct Pacing {
  bool sampleNow = false;
  // Otherwise wait: until input arrives, until this time (none: no limit), and, when
  // `watchDevices`, until a watched device is readable.
  std::optional<PacingClock::time_point> wakeBy;
  bool watchDevices = false;
};

Pacing DecidePacing(const PacingInput& input);

}  // namespace console
