// The console backend in a browser page: the screen model drawn by the window's VGA canvas
// into the page's <canvas> (whole-number scale in device pixels, centred on black), keys
// from the page's key events through WebKeyboard, and every wait an asynchronous one: the
// program's stack is set aside (Asyncify) until an event, the cursor's blink or the next
// animation frame wakes it, so a page that waits for a key runs nothing at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/run.hpp"
#include "console/web/web_keyboard.hpp"
#include "console/window/vga_canvas.hpp"

namespace console {

class WebBackend final : public Backend {
 public:
  void Step(const Screen& screen, KeyQueue& keys) override;
  void Wait(const Screen& screen, KeyQueue& keys) override;
  void PresentFrame(const Screen& screen) override;
  // Wakes on a key, a pad connected or gone, at the deadline, or (while a pad is connected)
  // at the next animation frame, which is news: pads have no device to watch.
  bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                     std::optional<PacingClock::time_point> deadline) override;
  PacingClock::time_point Now() override { return Clock::now(); }
  void Finish(const Screen& screen) override;

 private:
  using Clock = std::chrono::steady_clock;

  void TakeEvents(KeyQueue& keys);
  void Present(const Screen& screen, Clock::time_point now);
  bool BlinkOn(Clock::time_point now) const;
  Clock::time_point NextBlink(Clock::time_point now) const;

  WebKeyboard keyboard_;
  VgaCanvas canvas_;
  Placement placement_;
  int width_ = 0, height_ = 0;  // the canvas's, in device pixels
  std::vector<uint32_t> argb_;  // what the VGA canvas draws
  std::vector<uint32_t> rgba_;  // the same as the page's ImageData takes it
  bool resized_ = true;
  uint64_t presentedVersion_ = UINT64_MAX;
  CursorState presentedCursor_;
  Clock::time_point epoch_ = Clock::now();
  std::optional<Screen> wholeFrame_;  // the last whole frame of a live display
};

}  // namespace console
