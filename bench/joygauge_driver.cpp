// The tester on the real terminal over an SDL virtual joystick, for bench/joygauge_bench.sh:
// "still" holds the stick off centre, "moving" sweeps all four axes end to end twice a second.
// A separate program, so joygauge itself has no way to fake a stick.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "console/sdl/sdl_sticks.hpp"
#include "console/terminal/terminal_run.hpp"
#include "tester/joygauge.hpp"

namespace {

class DrivenStick final : public console::StickSource {
 public:
  DrivenStick(console::SdlSticks& sdl, bool moving) : sdl_(sdl), moving_(moving) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 0, 0);
    stick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    Set(0.3);
  }
  ~DrivenStick() override {
    if (stick_ != nullptr) SDL_JoystickClose(stick_);
  }

  void Measure(console::StickReadings& readings) override {
    if (moving_) {
      const double t = std::chrono::duration<double>(Clock::now() - start_).count();
      Set(t * 2.0);
    }
    sdl_.Measure(readings);
  }

  bool Ready() const { return stick_ != nullptr; }

 private:
  using Clock = std::chrono::steady_clock;

  // A triangle wave over the full range; each axis a quarter period behind the one before.
  void Set(double phase) {
    for (int axis = 0; axis < 4; ++axis) {
      double p = phase + axis * 0.25;
      p -= static_cast<long>(p);
      const double level = p < 0.5 ? p * 2.0 : 2.0 - p * 2.0;
      SDL_JoystickSetVirtualAxis(stick_, axis, static_cast<Sint16>(level * 65535.0 - 32768.0));
    }
  }

  console::SdlSticks& sdl_;
  bool moving_;
  SDL_Joystick* stick_ = nullptr;
  Clock::time_point start_ = Clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  const bool moving = argc == 2 && std::strcmp(argv[1], "moving") == 0;
  if (argc != 2 || (!moving && std::strcmp(argv[1], "still") != 0)) {
    std::fprintf(stderr, "usage: %s still|moving\n", argv[0]);
    return 2;
  }
  console::SdlSticks sdl;
  DrivenStick stick(sdl, moving);
  if (!sdl.Ready() || !stick.Ready()) {
    std::fprintf(stderr, "%s: no SDL virtual joystick: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  return console::RunOnTerminal({"JOYGAUGE", "joygauge", joygauge::RunJoygauge, &stick});
}
