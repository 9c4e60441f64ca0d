// The tester on the real terminal over an SDL virtual joystick, for bench/joygauge_bench.sh
// and the pty tests. A separate program, so joygauge itself has no way to fake a stick.
//
//   joygauge_bench_driver still|moving|steps [--node-pipe] [--log FILE]
//
// still   holds the stick off centre
// moving  sweeps all four axes end to end twice a second, a new position every millisecond
// steps   moves one axis at a time to a new column, every 150..250 ms, round the four axes
//
// The stick is moved from a thread of its own (named "stick-mover", so the bench can leave
// its cost out, and at idle priority), as a real stick moves whatever the tester is doing. A
// virtual stick has no device node and is sampled on the clock; --node-pipe gives it a pipe that
// the mover writes a byte to with every move, standing in for the node of a real stick. --log
// writes one line a move: the steady-clock time in nanoseconds, the axis and its new value 0..255.
#include <SDL.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/sdl/sdl_sticks.hpp"
#include "console/terminal/terminal_run.hpp"
#include "console/window/window_run.hpp"
#include "tester/joygauge.hpp"

namespace {

using Clock = std::chrono::steady_clock;

enum class Motion { Still, Moving, Steps };

struct Moved {
  Clock::time_point at;
  int axis;
  int value;
};

Sint16 RawFor(int value) { return static_cast<Sint16>(value * 256 - 32768 + 128); }

class DrivenStick final : public console::StickSource {
 public:
  DrivenStick(console::SdlSticks& sdl, Motion motion, bool nodePipe, std::string log)
      : sdl_(sdl), motion_(motion), log_(std::move(log)) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 0, 0);
    stick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (stick_ == nullptr) return;
    if (nodePipe && ::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    for (int axis = 0; axis < 4; ++axis) Set(axis, 77 + axis * 40);
    if (motion_ != Motion::Still) mover_ = std::thread([this] { RunMover(); });
  }
  ~DrivenStick() override {
    stop_ = true;
    if (mover_.joinable()) mover_.join();
    if (stick_ != nullptr) SDL_JoystickClose(stick_);
    for (const int fd : pipe_)
      if (fd >= 0) ::close(fd);
    if (log_.empty()) return;
    if (std::FILE* f = std::fopen(log_.c_str(), "w")) {
      for (const Moved& m : moves_)
        std::fprintf(f, "%lld %d %d\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                m.at.time_since_epoch())
                                                .count()),
                     m.axis, m.value);
      std::fclose(f);
    }
  }
  DrivenStick(const DrivenStick&) = delete;
  DrivenStick& operator=(const DrivenStick&) = delete;

  bool Ready() const { return stick_ != nullptr; }

  void Measure(console::StickReadings& readings) override {
    if (pipe_[0] >= 0) {
      char buffer[256];
      while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
      }
    }
    sdl_.Measure(readings);
  }

  console::StickWatch Watch() override {
    if (pipe_[0] < 0) return sdl_.Watch();
    return {{pipe_[0]}, std::nullopt};
  }

 private:
  void Set(int axis, int value) {
    const Clock::time_point at = Clock::now();
    SDL_JoystickSetVirtualAxis(stick_, axis, RawFor(value));
    if (pipe_[1] >= 0) (void)!::write(pipe_[1], "", 1);
    if (motion_ == Motion::Steps) moves_.push_back({at, axis, value});
  }

  void RunMover() {
    pthread_setname_np(pthread_self(), "stick-mover");
    // Idle priority: woken on the tester's CPU it would otherwise preempt the tester, which a
    // real stick, moved by a hand, never does.
    const sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    std::mt19937 random(9);
    std::vector<int> value{77, 117, 157, 197};
    const Clock::time_point start = Clock::now();
    for (int n = 0; !stop_; ++n) {
      if (motion_ == Motion::Moving) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        // A triangle wave over the full range; each axis a quarter period behind the one before.
        for (int axis = 0; axis < 4; ++axis) {
          double p = t * 2.0 + axis * 0.25;
          p -= static_cast<long>(p);
          Set(axis, static_cast<int>((p < 0.5 ? p * 2.0 : 2.0 - p * 2.0) * 255.0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const int axis = n % 4;
      const int column = joygauge::MarkerColumn(value[static_cast<size_t>(axis)]);
      int next = 0;
      do next = static_cast<int>(random() % 256);
      while (joygauge::MarkerColumn(next) == column);
      value[static_cast<size_t>(axis)] = next;
      Set(axis, next);
      const auto pause = std::chrono::milliseconds(150 + random() % 101);
      for (const auto until = Clock::now() + pause; !stop_ && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  console::SdlSticks& sdl_;
  Motion motion_;
  std::string log_;
  SDL_Joystick* stick_ = nullptr;
  int pipe_[2] = {-1, -1};
  std::atomic<bool> stop_ = false;
  std::vector<Moved> moves_;  // the mover's own until it is joined
  std::thread mover_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: %s still|moving|steps [--node-pipe] [--log FILE] [--window]\n";
  if (argc < 2) {
    std::fprintf(stderr, usage, argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  Motion motion = Motion::Still;
  if (mode == "moving") {
    motion = Motion::Moving;
  } else if (mode == "steps") {
    motion = Motion::Steps;
  } else if (mode != "still") {
    std::fprintf(stderr, usage, argv[0]);
    return 2;
  }
  bool nodePipe = false;
  bool window = false;
  std::string log;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--node-pipe") == 0) {
      nodePipe = true;
    } else if (std::strcmp(argv[i], "--window") == 0) {
      window = true;
    } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      log = argv[++i];
    } else {
      std::fprintf(stderr, usage, argv[0]);
      return 2;
    }
  }
  console::SdlSticks sdl("");  // sticks looked for on the clock, whatever the machine has
  DrivenStick stick(sdl, motion, nodePipe, log);
  if (!sdl.Ready() || !stick.Ready()) {
    std::fprintf(stderr, "%s: no SDL virtual joystick: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  if (window) {
    // As joygauge --window runs: the window's event loop hands the stick events over.
    console::WindowProgram program;
    program.name = "JOYGAUGE";
    program.command = "joygauge";
    program.program = joygauge::RunJoygauge;
    program.sticks = &stick;
    program.options.joystickEvents = [&sdl](const SDL_Event& event) { sdl.HandleEvent(event); };
    return console::RunOnWindow(program);
  }
  return console::RunOnTerminal({"JOYGAUGE", "joygauge", joygauge::RunJoygauge, &stick});
}
