// The console backend in a window of its own: the screen model drawn as VGA text into the
// window's surface (only changed cells are pushed), keys read by their position through
// WindowKeyboard, one SDL event loop shared with the joysticks, signals acted on at the next
// step, and closing the window ending the run.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/run.hpp"
#include "console/window/vga_canvas.hpp"
#include "console/window/window_keyboard.hpp"

namespace console {

struct WindowOptions {
  std::string title;
  int scale = 0;  // dots per VGA dot each way; 0: the largest that fits 3/4 of the desktop
  bool fullscreen = false;
  // Joystick events the window's event loop takes, for the stick source (SdlSticks).
  std::function<void(const SDL_Event&)> joystickEvents;
  // Called after each frame has gone to the window system (benchmarks time the first).
  std::function<void()> framePresented;
  // Called with the areas of each update handed to the window system (tests count them).
  std::function<void(std::span<const SDL_Rect>)> updatePushed;
};

class WindowBackend final : public Backend {
 public:
  // Starts SDL's video (the driver SDL_VIDEODRIVER names, else SDL's choice) and opens the
  // window; none, with `error` set, when that fails.
  static std::unique_ptr<WindowBackend> Open(const WindowOptions& options, std::string& error);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  void Step(const Screen& screen, KeyQueue& keys) override;
  void Wait(const Screen& screen, KeyQueue& keys) override;
  void PresentFrame(const Screen& screen) override;
  // In SDL's wait, as the keys are: the devices are watched by a thread of ours that wakes the
  // wait with an event (SDL's own wait cannot watch them).
  bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                     std::optional<PacingClock::time_point> deadline) override;
  PacingClock::time_point Now() override { return Clock::now(); }

  // The window was closed: the run ended as a hang-up would.
  bool Closed() const { return closed_; }
  // Wakes a Wait from another thread (a signal arrived, say); safe from any thread.
  void WakeFromAnyThread();

  SDL_Window* Window() const { return window_; }
  Placement CurrentPlacement() const { return placement_; }

 private:
  using Clock = std::chrono::steady_clock;

  class DeviceWaker;

  explicit WindowBackend(const WindowOptions& options);
  void TakeEvents(KeyQueue& keys);
  // Waits up to `timeoutMs` (-1: no limit) for an event, then takes all that have come.
  void AwaitEvents(KeyQueue& keys, int timeoutMs);
  void Handle(const SDL_Event& event, KeyQueue& keys);
  void ActOnSignals();
  void Relayout();
  void Present(const Screen& screen, Clock::time_point now);
  bool BlinkOn(Clock::time_point now) const;
  Clock::time_point NextBlink(Clock::time_point now) const;
  [[noreturn]] void Close();
  // A window that needs drawing again (resized, exposed) gets the last whole frame.
  void RedrawWholeFrame();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  uint32_t wakeEvent_ = 0;
  WindowKeyboard keyboard_;
  VgaCanvas canvas_;
  Placement placement_;
  SDL_Surface* surface_ = nullptr;  // the window's, while valid
  std::vector<uint32_t> staging_;   // drawn here when the surface is not 32-bit RGB
  bool relayout_ = true;            // new surface: fill the borders, draw every cell
  bool repush_ = false;             // hand the whole surface to the window system again
  bool closed_ = false;
  uint64_t presentedVersion_ = UINT64_MAX;
  CursorState presentedCursor_;
  Clock::time_point epoch_ = Clock::now();  // the blink runs freely from here, as on the VGA
  Clock::time_point lastFrame_{};
  Clock::time_point lastInputCheck_{};
  std::optional<Screen> wholeFrame_;  // the last whole frame of a live display
  std::unique_ptr<DeviceWaker> deviceWaker_;
};

}  // namespace console
