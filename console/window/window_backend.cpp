#include "console/window/window_backend.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "console/terminal/signals.hpp"
#include "console/window/window_icon.hpp"
#include "console/window/x11_window_manager.hpp"

namespace console {
namespace {

using std::chrono::milliseconds;

// The tester steps millions of times a second; frames and input checks are paced by time.
constexpr auto kFrameInterval = milliseconds(16);
constexpr auto kInputCheckInterval = milliseconds(1);
// The VGA toggles the cursor every 16 frames of 70 Hz.
constexpr auto kBlinkInterval = std::chrono::microseconds(228'571);
constexpr int kForever = -1;

bool IsJoystickEvent(uint32_t type) {
  return type >= SDL_JOYAXISMOTION && type <= SDL_JOYBATTERYUPDATED;
}

// Whether any of `devices` is readable (or failed) now.
bool AnyReady(std::span<const int> devices) {
  std::vector<pollfd> fds;
  for (const int fd : devices) fds.push_back({fd, POLLIN, 0});
  return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

bool Drawable(const SDL_Surface* surface) {
  const uint32_t f = surface->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
}

// The window opens centred on the first display.
int DefaultScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w * 3 / 4 / kPictureWidth, usable.h * 3 / 4 / kPictureHeight));
}

}  // namespace

// Watches the devices a stick wait hands it, from a thread of its own, and wakes SDL's wait
// with an event once one is readable; then it watches nothing until it is handed them again,
// so a device left readable costs one event, not a stream of them.
class WindowBackend::DeviceWaker {
 public:
  explicit DeviceWaker(uint32_t wakeEvent) : wakeEvent_(wakeEvent) {
    if (::pipe2(control_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~DeviceWaker() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    Poke();
    if (thread_.joinable()) thread_.join();
    for (const int fd : control_)
      if (fd >= 0) ::close(fd);
  }
  DeviceWaker(const DeviceWaker&) = delete;
  DeviceWaker& operator=(const DeviceWaker&) = delete;

  bool Running() const { return thread_.joinable(); }

  void Watch(std::span<const int> devices) {
    {
      const std::lock_guard lock(mutex_);
      devices_.assign(devices.begin(), devices.end());
    }
    Poke();
  }
  // Stops watching; true when a device had news meanwhile.
  bool Stop() {
    bool watching = false;
    {
      const std::lock_guard lock(mutex_);
      watching = !devices_.empty();
      devices_.clear();
    }
    if (watching) Poke();  // out of its poll, which may hold a node that is about to close
    return news_.exchange(false);
  }

 private:
  void Poke() {
    const char byte = 0;
    (void)!::write(control_[1], &byte, 1);
  }

  void Run() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.assign({{control_[0], POLLIN, 0}});
      {
        const std::lock_guard lock(mutex_);
        if (stop_) return;
        for (const int fd : devices_) fds.push_back({fd, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR: look again
      if (fds[0].revents != 0) {
        char buffer[64];
        while (::read(control_[0], buffer, sizeof buffer) > 0) {
        }
        continue;  // handed something new
      }
      {
        const std::lock_guard lock(mutex_);
        if (devices_.empty()) continue;
        devices_.clear();
      }
      news_ = true;
      SDL_Event event{};
      event.type = wakeEvent_;
      SDL_PushEvent(&event);
    }
  }

  uint32_t wakeEvent_;
  int control_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<int> devices_;  // none: watching nothing
  bool stop_ = false;
  std::atomic<bool> news_ = false;
  std::thread thread_;
};

std::unique_ptr<WindowBackend> WindowBackend::Open(const WindowOptions& options,
                                                   std::string& error) {
  // Signals stay ours (the run ends cleanly on them); a text program lets the screen saver be.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Without a GPU, X11 backs an accelerated window surface with software OpenGL, which costs
  // ten times what drawing into the plain surface does. Wayland has no plain surface.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "wayland") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    // There the surface goes through OpenGL, and Mesa's software rasteriser wakes a thread a
    // core for every frame, each blink of the cursor too: the picture is small enough to draw
    // on the calling thread. A user's own setting stays.
    ::setenv("LP_NUM_THREADS", "0", 0);
  }
  // A display of 256 colours or fewer gives the window no surface it could draw in: it would
  // stay black.
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
      (desktop.format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(desktop.format) ||
       SDL_BITSPERPIXEL(desktop.format) < 15)) {
    error = "the display has too few colours (the window needs 15 or more bits a pixel)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<WindowBackend> backend(new WindowBackend(options));
  if (backend->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  return backend;
}

WindowBackend::WindowBackend(const WindowOptions& options) : options_(options) {
  wakeEvent_ = SDL_RegisterEvents(1);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The normal size even when full screen: a window manager keeps the size the window was made
  // with for when it leaves full screen (its own way out, or the user's).
  const int scale = options.scale > 0 ? options.scale : DefaultScale();
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kPictureWidth * scale, kPictureHeight * scale, flags);
  if (window_ == nullptr) return;
  // Without a window manager on X nobody makes the window full screen: it is made the
  // desktop's size from the start instead (never shown yet, so made again).
  SDL_DisplayMode desktop{};
  if (options.fullscreen && std::string_view(SDL_GetCurrentVideoDriver()) == "x11" &&
      !X11WindowManagerRunning(window_) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    SDL_DestroyWindow(window_);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h, flags);
    if (window_ == nullptr) return;
  }
  SDL_SetWindowMinimumSize(window_, kPictureWidth, kPictureHeight);
  std::vector<uint32_t> icon = ProgramIcon(options.title);
  if (SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
          icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window_, image);
    SDL_FreeSurface(image);
  }
  keyboard_.TrustHostLocks(std::string_view(SDL_GetCurrentVideoDriver()) != "wayland");
  // Keys are taken by position; text input would only bring an input method in between.
  SDL_StopTextInput();
  SDL_ShowWindow(window_);
  // Wayland's window takes the limit only once shown; set before, the window can be made
  // smaller than the picture.
  SDL_SetWindowMinimumSize(window_, kPictureWidth, kPictureHeight);
  // The program's first steps draw its first screen; showing the blank one first would flash.
  lastFrame_ = Clock::now();
}

WindowBackend::~WindowBackend() {
  deviceWaker_.reset();  // it pushes events: gone before SDL's video
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::WakeFromAnyThread() {
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void WindowBackend::Close() {
  closed_ = true;
  throw ProgramEnd{128 + SIGHUP, SIGHUP};
}

void WindowBackend::ActOnSignals() {
  signal_state::any = 0;
  if (const int sig = TerminatingSignal()) throw ProgramEnd{128 + sig, sig};
  if (TakeSuspendRequest()) {
    StopForJobControl();
    (void)TakeContinued();
  }
  (void)TakeContinued();
  (void)TakeResized();
}

void WindowBackend::Handle(const SDL_Event& event, KeyQueue& keys) {
  switch (event.type) {
    case SDL_QUIT: Close();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Close();
        case SDL_WINDOWEVENT_SIZE_CHANGED: relayout_ = true; break;
        // The surface still holds the picture; the window system only needs it again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: repush_ = true; break;
        // Where the window draws its own frame (Wayland), the frame is redrawn for the new
        // state but shows only with the window's next picture: the first one would stay black.
        case SDL_WINDOWEVENT_FOCUS_GAINED: repush_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          keyboard_.FocusLost();
          repush_ = true;
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      keyboard_.KeyDown(event.key.keysym.scancode, event.key.repeat != 0, event.key.keysym.mod,
                        keys);
      break;
    case SDL_KEYUP: keyboard_.KeyUp(event.key.keysym.scancode); break;
    default:
      if (IsJoystickEvent(event.type) && options_.joystickEvents) options_.joystickEvents(event);
      break;
  }
}

void WindowBackend::TakeEvents(KeyQueue& keys) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event, keys);
}

void WindowBackend::AwaitEvents(KeyQueue& keys, int timeoutMs) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
    Handle(event, keys);
    TakeEvents(keys);
  }
  lastInputCheck_ = Clock::now();
}

bool WindowBackend::BlinkOn(Clock::time_point now) const {
  return ((now - epoch_) / kBlinkInterval) % 2 == 0;
}

WindowBackend::Clock::time_point WindowBackend::NextBlink(Clock::time_point now) const {
  return epoch_ + ((now - epoch_) / kBlinkInterval + 1) * kBlinkInterval;
}

void WindowBackend::Relayout() {
  relayout_ = false;
  surface_ = SDL_GetWindowSurface(window_);
  canvas_.Invalidate();
  if (surface_ == nullptr) return;
  placement_ = CentredPlacement(surface_->w, surface_->h);
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  if (!Drawable(surface_)) {
    staging_.assign(static_cast<size_t>(surface_->w) * static_cast<size_t>(surface_->h),
                    0xFF000000u);
  } else {
    staging_.clear();
  }
}

void WindowBackend::Present(const Screen& screen, Clock::time_point now) {
  const CursorState cursor = CursorToDraw(screen, BlinkOn(now));
  if (!relayout_ && !repush_ && screen.Version() == presentedVersion_ && cursor == presentedCursor_)
    return;
  const bool whole = relayout_ || repush_;
  if (relayout_) Relayout();
  repush_ = false;
  lastFrame_ = now;
  if (surface_ == nullptr) return;
  presentedVersion_ = screen.Version();
  presentedCursor_ = cursor;

  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  PixelTarget target{static_cast<uint32_t*>(surface_->pixels), surface_->pitch / 4, surface_->w,
                     surface_->h};
  if (!staging_.empty()) target = {staging_.data(), surface_->w, surface_->w, surface_->h};
  const std::vector<PixelRect> changed = canvas_.Update(screen, cursor, target, placement_);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (!staging_.empty() && !changed.empty()) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        staging_.data(), surface_->w, surface_->h, 32, surface_->w * 4, SDL_PIXELFORMAT_ARGB8888);
    for (const PixelRect& r : changed) {
      SDL_Rect rect{r.x, r.y, r.w, r.h};
      SDL_BlitSurface(from, &rect, surface_, &rect);
    }
    SDL_FreeSurface(from);
  }
  // One update a frame: the window system hands each area of an update to the screen on its
  // own, and a compositor may show the first rows of a new page before the rest.
  SDL_Rect pushed{0, 0, surface_->w, surface_->h};
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!changed.empty()) {
    int left = surface_->w, top = surface_->h, right = 0, bottom = 0;
    for (const PixelRect& r : changed) {
      left = std::min(left, r.x);
      top = std::min(top, r.y);
      right = std::max(right, r.x + r.w);
      bottom = std::max(bottom, r.y + r.h);
    }
    pushed = {left, top, right - left, bottom - top};
    SDL_UpdateWindowSurfaceRects(window_, &pushed, 1);
  } else {
    return;
  }
  if (options_.updatePushed) options_.updatePushed(std::span<const SDL_Rect>(&pushed, 1));
  if (options_.framePresented) options_.framePresented();
}

void WindowBackend::Step(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
  const auto now = Clock::now();
  if (now - lastInputCheck_ >= kInputCheckInterval) {
    lastInputCheck_ = now;
    TakeEvents(keys);
  }
  if (!wholeFrame_ && now - lastFrame_ >= kFrameInterval) Present(screen, now);
}

void WindowBackend::PresentFrame(const Screen& screen) {
  // A pass that moved nothing: its blanks and rewrites cancel out.
  if (wholeFrame_ && SameSight(*wholeFrame_, screen) && !relayout_ && !repush_) return;
  wholeFrame_ = screen;
  Present(screen, Clock::now());
}

void WindowBackend::RedrawWholeFrame() {
  if (wholeFrame_ && (relayout_ || repush_)) Present(*wholeFrame_, Clock::now());
}

bool WindowBackend::WaitForSticks(const Screen& screen, KeyQueue& keys,
                                  std::span<const int> devices,
                                  std::optional<PacingClock::time_point> deadline) {
  (void)screen;  // mid-pass: never shown
  if (SignalArrived()) ActOnSignals();
  const size_t before = keys.size();
  TakeEvents(keys);
  RedrawWholeFrame();
  if (keys.size() != before) return false;
  if (AnyReady(devices)) return true;
  if (!devices.empty()) {
    if (!deviceWaker_) deviceWaker_ = std::make_unique<DeviceWaker>(wakeEvent_);
    // Without the thread the devices are looked at once a frame instead.
    if (!deviceWaker_->Running() && !deadline) deadline = Clock::now() + kFramePeriod;
    deviceWaker_->Watch(devices);
  }
  int timeoutMs = kForever;
  if (deadline) {
    const auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now()).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
  }
  AwaitEvents(keys, timeoutMs);
  bool news = deviceWaker_ && !devices.empty() && deviceWaker_->Stop();
  news = news || AnyReady(devices);
  RedrawWholeFrame();
  if (SignalArrived()) ActOnSignals();
  return news;
}

void WindowBackend::Wait(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
  const size_t before = keys.size();
  TakeEvents(keys);
  if (keys.size() != before) return;
  const auto now = Clock::now();
  Present(screen, now);
  // Until an event comes (a signal sends one, see WakeFromAnyThread), or the cursor's next
  // blink.
  int timeoutMs = kForever;
  if (screen.CursorVisible()) {
    const auto left = std::chrono::ceil<milliseconds>(NextBlink(now) - now).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 1, 1000));
  }
  AwaitEvents(keys, timeoutMs);
  if (SignalArrived()) ActOnSignals();
}

}  // namespace console
