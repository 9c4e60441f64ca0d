/*
 * Hands two roles to sticks by order of arrival and turns them into a feed for each axis. Add and
 * Remove change the roles and leave FillFreeRoles to fill a gap; Current builds its answer afresh
 * from them. A role's holder is always in present_.
 */
#include "console/sdl/stick_roles.hpp"

#include <algorithm>

namespace console {

bool StickRoles::Has(DeviceId device) const {
  return std::find(present_.begin(), present_.end(), device) != present_.end();
}

void StickRoles::Add(DeviceId device) {
  if (Has(device)) return;
  present_.push_back(device);
  if (!a_ && !b_) {
    a_ = device;
    aFeedsAll_ = true;
    return;
  }
  if (aFeedsAll_) {
    // The lone stick gives up its axes 2 and 3: joystick B is the newcomer's now.
    aFeedsAll_ = false;
    b_ = device;
    return;
  }
  FillFreeRoles();
}

void StickRoles::Remove(DeviceId device) {
  const auto it = std::find(present_.begin(), present_.end(), device);
  if (it == present_.end()) return;
  present_.erase(it);
  if (a_ == device) {
    a_.reset();
    aFeedsAll_ = false;
  }
  if (b_ == device) b_.reset();
  FillFreeRoles();
}

void StickRoles::FillFreeRoles() {
  for (const DeviceId device : present_) {
    // An empty role equals no device. With 5, 6 and 7 present, removing 5 leaves 6 on B and gives
    // 7 role A.
    if (device == a_ || device == b_) continue;
    if (!a_) {
      a_ = device;
    } else if (!b_) {
      b_ = device;
    } else {
      break;
    }
  }
}

StickRoles::Feeds StickRoles::Current() const {
  Feeds feeds{};
  if (a_) {
    feeds[0] = Feed{*a_, 0};
    feeds[1] = Feed{*a_, 1};
    if (aFeedsAll_) {
      feeds[2] = Feed{*a_, 2};
      feeds[3] = Feed{*a_, 3};
    }
  }
  if (b_) {
    feeds[2] = Feed{*b_, 0};
    feeds[3] = Feed{*b_, 1};
  }
  return feeds;
}

}  // namespace console
