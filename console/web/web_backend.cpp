#include "console/web/web_backend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <csignal>

// The page's side (console/web/page.js, the object varnPage) does the browser's part: it
// queues events, sizes the canvas and puts pixels on it, and resolves the waits.

// The bodies are JavaScript, which the formatter would break.
// clang-format off
// One queued event: 0 none, 1 key down, 2 key up, 3 focus lost, 4 canvas resized, 5 the page
// ends the run. `flags`: 1 repeat, 2 Num Lock, 4 Caps Lock as the browser reported them.
EM_JS(int, varn_take_event, (char* code, int codeSize, char* key, int keySize, int* flags), {
  const event = varnPage.takeEvent();
  if (!event) return 0;
  stringToUTF8(event.code || "", code, codeSize);
  stringToUTF8(event.key || "", key, keySize);
  HEAP32[flags >> 2] = event.flags || 0;
  return event.kind;
});
EM_JS(void, varn_canvas_size, (int* width, int* height), {
  const size = varnPage.canvasSize();
  HEAP32[width >> 2] = size[0];
  HEAP32[height >> 2] = size[1];
});
// `rgba`: the whole picture, `width` pixels a row; only the rectangle x, y, w, h has changed.
EM_JS(void, varn_put_pixels, (const uint32_t* rgba, int width, int x, int y, int w, int h), {
  const height = varnPage.canvasSize()[1];
  varnPage.putPixels(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, x, y, w,
                     h);
});
// Resolves on the next event, after `timeoutMs` (-1: never) and, with `sticks`, on the next
// animation frame while a pad is connected, or on a pad connected or gone; 1 for pad news.
EM_ASYNC_JS(int, varn_wait, (int timeoutMs, int sticks),
            { return await varnPage.wait(timeoutMs, sticks); });
// clang-format on

namespace console {
namespace {

using std::chrono::milliseconds;

constexpr auto kBlinkInterval = std::chrono::microseconds(228'571);  // as the window's

uint32_t ToRgba(uint32_t argb) {
  return 0xFF000000u | ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}

}  // namespace

bool WebBackend::BlinkOn(Clock::time_point now) const {
  return ((now - epoch_) / kBlinkInterval) % 2 == 0;
}

WebBackend::Clock::time_point WebBackend::NextBlink(Clock::time_point now) const {
  return epoch_ + ((now - epoch_) / kBlinkInterval + 1) * kBlinkInterval;
}

void WebBackend::TakeEvents(KeyQueue& keys) {
  char code[32], key[32];
  int flags = 0;
  for (;;) {
    const int kind = varn_take_event(code, sizeof code, key, sizeof key, &flags);
    if (kind == 0) return;
    if (kind == 1)
      keyboard_.KeyDown({code, key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0}, keys);
    if (kind == 2) keyboard_.KeyUp(code);
    if (kind == 3) keyboard_.FocusLost();
    if (kind == 4) resized_ = true;
    // As a closed window: the run ends as a hang-up would, writing nothing.
    if (kind == 5) throw ProgramEnd{128 + SIGHUP, SIGHUP};
  }
}

void WebBackend::Present(const Screen& screen, Clock::time_point now) {
  const CursorState cursor = CursorToDraw(screen, BlinkOn(now));
  if (resized_) {
    resized_ = false;
    int width = 0, height = 0;
    varn_canvas_size(&width, &height);
    if (width != width_ || height != height_ || argb_.empty()) {
      width_ = std::max(width, 1);
      height_ = std::max(height, 1);
      const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_);
      argb_.assign(size, 0xFF000000u);
      rgba_.assign(size, 0xFF000000u);
      placement_ = CentredPlacement(width_, height_);
      canvas_.Invalidate();
      presentedVersion_ = UINT64_MAX;
    }
  }
  if (screen.Version() == presentedVersion_ && cursor == presentedCursor_) return;
  const bool whole = presentedVersion_ == UINT64_MAX;
  presentedVersion_ = screen.Version();
  presentedCursor_ = cursor;
  const std::vector<PixelRect> changed =
      canvas_.Update(screen, cursor, {argb_.data(), width_, width_, height_}, placement_);
  for (const PixelRect& r : changed)
    for (int y = r.y; y < r.y + r.h; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
      std::transform(argb_.begin() + static_cast<ptrdiff_t>(row + r.x),
                     argb_.begin() + static_cast<ptrdiff_t>(row + r.x + r.w),
                     rgba_.begin() + static_cast<ptrdiff_t>(row + r.x), ToRgba);
    }
  if (whole) {
    varn_put_pixels(rgba_.data(), width_, 0, 0, width_, height_);
    return;
  }
  for (const PixelRect& r : changed) varn_put_pixels(rgba_.data(), width_, r.x, r.y, r.w, r.h);
}

void WebBackend::Step(const Screen& screen, KeyQueue& keys) {
  (void)screen;  // events come in only while the program waits, so that is where it is drawn
  TakeEvents(keys);
}

void WebBackend::Wait(const Screen& screen, KeyQueue& keys) {
  const size_t before = keys.size();
  TakeEvents(keys);
  if (keys.size() != before) return;
  const auto now = Clock::now();
  Present(screen, now);
  int timeoutMs = -1;
  if (screen.CursorVisible()) {
    const auto left = std::chrono::ceil<milliseconds>(NextBlink(now) - now).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 1, 1000));
  }
  varn_wait(timeoutMs, 0);
  TakeEvents(keys);
}

void WebBackend::PresentFrame(const Screen& screen) {
  // A pass that moved nothing: its blanks and rewrites cancel out.
  if (wholeFrame_ && SameSight(*wholeFrame_, screen) && !resized_) return;
  wholeFrame_ = screen;
  Present(screen, Clock::now());
}

bool WebBackend::WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                               std::optional<PacingClock::time_point> deadline) {
  (void)screen;  // mid-pass: never shown
  (void)devices;
  const size_t before = keys.size();
  TakeEvents(keys);
  if (keys.size() != before) return false;
  int timeoutMs = -1;
  if (deadline) {
    const auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now()).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
  }
  // With a deadline the pacing waits out the rest of a frame: no animation frame then.
  const bool news = varn_wait(timeoutMs, deadline ? 0 : 1) != 0;
  TakeEvents(keys);
  if (resized_ && wholeFrame_) Present(*wholeFrame_, Clock::now());
  return news;
}

void WebBackend::Finish(const Screen& screen) {
  presentedVersion_ = UINT64_MAX - 1;  // the last picture, whatever was shown
  Present(screen, Clock::now());
}

}  // namespace console
