#include "console/frame_rule.hpp"

namespace console {

bool FrameRule::Read(int axis) {
  const auto bit = static_cast<uint8_t>(1u << (axis & 3));
  const bool newSample = !sampled_ || (read_ & bit) != 0;
  if (newSample) {
    if (sampled_) passAxes_ = read_;
    sampled_ = true;
    read_ = 0;
    pass_ = Pass::Reading;
  }
  read_ = static_cast<uint8_t>(read_ | bit);
  if (pass_ == Pass::Reading && (read_ & passAxes_) == passAxes_) pass_ = Pass::LastRead;
  return newSample;
}

bool FrameRule::Step() {
  if (pass_ != Pass::Written) return false;
  pass_ = Pass::Reading;  // the next pass is under way; whole again once it is through
  return true;
}

}  // namespace console
