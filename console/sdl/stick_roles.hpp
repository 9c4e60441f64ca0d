// Which host stick feeds which game-port axes. Pure bookkeeping over device ids, so the
// hotplug rules are plain unit tests.
//
// One stick alone feeds all four axes from its axes 0..3. A second stick takes joystick B:
// the first keeps A (its axes 0 and 1), the second feeds B from its axes 0 and 1. Roles are
// handed out on arrival and kept: a stick that leaves takes its role with it, so its markers
// stay put, and the next stick to arrive (or one waiting beyond the second) takes it over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace console {

class StickRoles {
 public:
  using DeviceId = int32_t;

  struct Feed {
    DeviceId device;
    int deviceAxis;
    friend bool operator==(const Feed&, const Feed&) = default;
  };
  // By game-port axis: A X, A Y, B X, B Y.
  using Feeds = std::array<std::optional<Feed>, 4>;

  void Add(DeviceId device);  // a device already present is left as it is
  void Remove(DeviceId device);
  bool Has(DeviceId device) const;

  Feeds Current() const;
  // The devices present, in the order they arrived: the order roles go to them.
  const std::vector<DeviceId>& Present() const { return present_; }

 private:
  void FillFreeRoles();

  std::vector<DeviceId> present_;  // in order of arrival
  std::optional<DeviceId> a_;
  std::optional<DeviceId> b_;
  bool aFeedsAll_ = false;  // a_ is the only stick there has been since the last reset
};

}  // namespace console
