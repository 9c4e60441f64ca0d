// The window backend under SDL's dummy video driver: whole runs with key events pushed into
// SDL's queue as a window system would send them, the pixels of the window's surface, closing
// the window, and the event loop shared with the joysticks.
#include "console/window/window_backend.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/varncfg.hpp"
#include "console/console.hpp"
#include "console/sdl/sdl_sticks.hpp"
#include "console/testing/scripted.hpp"
#include "console/testing/temporary_directory.hpp"
#include "console/window/window_run.hpp"
#include "tester/joygauge.hpp"
#include "tests/support/pipe_stick.hpp"

namespace console {
namespace {

// The SDL events of one keystroke: the modifier keys go down, the key goes down and up, the
// modifiers come up. `sdlMods` is the lock state SDL would report with it.
std::vector<SDL_Event> Press(SDL_Scancode key, std::initializer_list<SDL_Scancode> held = {},
                             uint16_t sdlMods = 0) {
  std::vector<SDL_Event> events;
  auto add = [&](uint32_t type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = sdlMods;
    events.push_back(e);
  };
  for (const SDL_Scancode sc : held) add(SDL_KEYDOWN, sc);
  add(SDL_KEYDOWN, key);
  add(SDL_KEYUP, key);
  for (const SDL_Scancode sc : held) add(SDL_KEYUP, sc);
  return events;
}

void PushClose() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

// Each time the program waits for a key, the next keystroke's events go into SDL's queue (a
// step may run first: `between` is called before keystroke n). When they run out, the window
// is closed a moment after the wait has shown its frame.
class Typist final : public Backend {
 public:
  Typist(WindowBackend& window, std::vector<std::vector<SDL_Event>> presses)
      : window_(window), presses_(std::move(presses)) {}
  ~Typist() override {
    if (closer_.joinable()) closer_.join();
  }
  std::function<void(size_t)> between = [](size_t) {};

  void Step(const Screen& screen, KeyQueue& keys) override { window_.Step(screen, keys); }
  void PresentFrame(const Screen& screen) override { window_.PresentFrame(screen); }
  bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                     std::optional<PacingClock::time_point> deadline) override {
    return window_.WaitForSticks(screen, keys, devices, deadline);
  }
  PacingClock::time_point Now() override { return window_.Now(); }
  void Wait(const Screen& screen, KeyQueue& keys) override {
    if (next_ < presses_.size()) {
      between(next_);
      for (SDL_Event& e : presses_[next_++]) SDL_PushEvent(&e);
    } else if (!closer_.joinable()) {
      closer_ = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PushClose();
      });
    }
    window_.Wait(screen, keys);
  }
  size_t Typed() const { return next_; }

 private:
  WindowBackend& window_;
  std::vector<std::vector<SDL_Event>> presses_;
  size_t next_ = 0;
  std::thread closer_;
};

// Counts the events pushed that are none of SDL's own: the wakes of the window's waits.
class WakeCounter {
 public:
  WakeCounter() { SDL_AddEventWatch(&Count, this); }
  ~WakeCounter() { SDL_DelEventWatch(&Count, this); }
  WakeCounter(const WakeCounter&) = delete;
  WakeCounter& operator=(const WakeCounter&) = delete;
  int count() const { return count_; }

 private:
  static int Count(void* self, SDL_Event* event) {
    if (event->type >= SDL_USEREVENT) ++static_cast<WakeCounter*>(self)->count_;
    return 0;
  }
  std::atomic<int> count_ = 0;
};

void PushWindowEvent(uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

// Mismatching pixels of the window's surface against the VGA picture of `screen` at the
// backend's placement, with black around it.
int WrongPixels(const WindowBackend& window, const Screen& screen) {
  SDL_Surface* surface = SDL_GetWindowSurface(window.Window());
  if (surface == nullptr) return -1;
  const Placement p = window.CurrentPlacement();
  const std::vector<uint32_t> picture = RenderPicture(screen);
  int wrong = 0;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(row[x], surface->format, &r, &g, &b);
      const uint32_t rgb = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
      const int px = (x - p.left) / p.scale, py = (y - p.top) / p.scale;
      if (x < p.left || y < p.top || px >= kPictureWidth || py >= kPictureHeight) {
        wrong += rgb != 0;
      } else {
        wrong += rgb != (picture[static_cast<size_t>(py * kPictureWidth + px)] & 0xFFFFFF);
      }
    }
  }
  return wrong;
}

class DummyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    WindowOptions options;
    options.title = "test";
    options.scale = 1;
    window_ = WindowBackend::Open(options, error);
    ASSERT_TRUE(window_) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    window_.reset();
    ::unsetenv("SDL_VIDEODRIVER");
  }

  // varncfg typed by `presses` in a fresh directory; the file it wrote, if any.
  struct Run {
    RunOutcome outcome;
    std::string file;
    bool wroteFile = false;
    size_t typed = 0;
  };
  Run RunVarncfg(std::vector<std::vector<SDL_Event>> presses,
                 std::function<void(size_t)> between = {}) {
    const testing::TemporaryDirectory dir("window_backend_test.");
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Typist typist(*window_, std::move(presses));
    if (between) typist.between = between;
    RunSetup setup;
    setup.backend = &typist;
    setup.programName = "VARNCFG";
    setup.directoryFd = fd;
    Run run;
    run.outcome = RunProgram(setup, varncfg::RunVarncfg);
    run.typed = typist.Typed();
    ::close(fd);
    std::ifstream in(dir.path() / "VARN_FAL.CFG", std::ios::binary);
    run.wroteFile = in.good();
    run.file.assign(std::istreambuf_iterator<char>(in), {});
    return run;
  }

  // A window that counts the frames it hands to the window system, and keeps their updates.
  void ReopenCountingFrames() {
    window_.reset();
    WindowOptions options;
    options.title = "test";
    options.scale = 1;
    options.framePresented = [this] { ++framesPresented_; };
    options.updatePushed = [this](std::span<const SDL_Rect> areas) {
      updates_.emplace_back(areas.begin(), areas.end());
    };
    std::string error;
    window_ = WindowBackend::Open(options, error);
    ASSERT_TRUE(window_) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // A Wait that some event ends once it has shown its frame.
  void WaitWoken(const Screen& screen, KeyQueue& keys) {
    std::atomic<bool> done = false;
    std::thread waker([&] {
      while (!done) {
        window_->WakeFromAnyThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    window_->Wait(screen, keys);
    done = true;
    waker.join();
  }

  std::unique_ptr<WindowBackend> window_;
  int framesPresented_ = 0;
  std::vector<std::vector<SDL_Rect>> updates_;
};

std::string File(std::vector<int> scans, int tolerance) {
  std::string bytes;
  for (int scan : scans) bytes += static_cast<char>(scan + 128);
  return bytes + static_cast<char>(tolerance) + "\r\n";
}

// Every key is taken by its position, with modifiers by position too, and reaches the key
// capture and the line editor through the BIOS keyboard buffer as on the terminal.
TEST_F(DummyWindow, AWholeRunTypedByPosition) {
  const Run run = RunVarncfg({
      Press(SDL_SCANCODE_SPACE),                        // title
      Press(SDL_SCANCODE_SPACE),                        // the hat introduction's second page
      Press(SDL_SCANCODE_Y),                            // RECONFIGURE HAT
      Press(SDL_SCANCODE_SCROLLLOCK),                   // 70, by the shift-state byte
      Press(SDL_SCANCODE_A, {SDL_SCANCODE_LSHIFT}),     // 30: Shift changes nothing
      Press(SDL_SCANCODE_Q, {SDL_SCANCODE_RALT}),       // 16: nor does AltGr
      Press(SDL_SCANCODE_F12),                          // 0, the null key
      Press(SDL_SCANCODE_NONUSBACKSLASH),               // 0x56: refused
      Press(SDL_SCANCODE_HOME),                         // 71
      Press(SDL_SCANCODE_KP_7),                         // 71, the keypad's Home
      Press(SDL_SCANCODE_NONUSHASH),                    // 43, where the US \ is
      Press(SDL_SCANCODE_1),                            // 2
      Press(SDL_SCANCODE_F10),                          // 68
      Press(SDL_SCANCODE_Z),                            // 44
      Press(SDL_SCANCODE_N),                            // MAKE OTHER SELECTIONS
      Press(SDL_SCANCODE_Y),                            // RECONFIGURE BUTTONS
      Press(SDL_SCANCODE_PAUSE, {SDL_SCANCODE_LCTRL}),  // Break: an empty entry, refused
      Press(SDL_SCANCODE_TAB),                          // 15
      Press(SDL_SCANCODE_EQUALS),                       // 13
      Press(SDL_SCANCODE_N),                            // MAKE OTHER SELECTIONS
      Press(SDL_SCANCODE_LSHIFT),                       // nothing
      Press(SDL_SCANCODE_NUMLOCKCLEAR, {}, KMOD_NUM),   // the keypad types digits
      Press(SDL_SCANCODE_KP_7, {}, KMOD_NUM),           // the tolerance
      Press(SDL_SCANCODE_KP_ENTER, {}, KMOD_NUM),
      Press(SDL_SCANCODE_ESCAPE),  // the last key
  });
  EXPECT_EQ(run.outcome.signal, 0);
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.fatalMessage;
  EXPECT_EQ(run.typed, 25u);
  EXPECT_FALSE(window_->Closed());
  EXPECT_EQ(run.file, File({70, 30, 16, 0, 71, 71, 43, 2, 68, 44, 15, 13}, 7))
      << testing::ScreenText(run.outcome.screen);
}

// What the window's surface holds is the VGA picture of the screen, at the largest whole
// scale that fits, centred in black, also after the window was resized.
TEST_F(DummyWindow, TheSurfaceShowsTheScreenScaledInBlackBorders) {
  const Run run =
      RunVarncfg({Press(SDL_SCANCODE_SPACE), Press(SDL_SCANCODE_SPACE)}, [this](size_t n) {
        if (n == 1) SDL_SetWindowSize(window_->Window(), 1500, 900);
      });
  EXPECT_EQ(run.outcome.signal, SIGHUP);  // closed at the hat review
  EXPECT_TRUE(window_->Closed());
  EXPECT_FALSE(run.wroteFile);

  SDL_Surface* surface = SDL_GetWindowSurface(window_->Window());
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  ASSERT_EQ(surface->w, 1500);
  ASSERT_EQ(surface->h, 900);
  const Placement p = window_->CurrentPlacement();
  EXPECT_EQ(p.scale, 2);
  EXPECT_EQ(p.left, 30);
  EXPECT_EQ(p.top, 50);
  EXPECT_EQ(WrongPixels(*window_, run.outcome.screen), 0);
}

// The window shows its picture again whenever it needs drawing (exposed, restored, focus
// gained or lost: a frame the window draws itself shows only with a new picture; resized
// after its first frame: then at the placement for the new size), and the tester's screen only
// as whole passes have left it, never mid-pass.
TEST_F(DummyWindow, TheWindowIsRedrawnWhenItNeedsItAndNeverMidPass) {
  ReopenCountingFrames();
  int width = kPictureWidth;
  struct Need {
    const char* what;
    std::function<void()> make;
  };
  const Need needs[] = {
      {"exposed", [] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }},
      {"restored", [] { PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }},
      {"focus gained", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }},
      {"focus lost", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }},
      {"resized",
       [&] {
         width = width == 1500 ? 800 : 1500;
         SDL_SetWindowSize(window_->Window(), width, 900);
       }},
  };
  auto expectShown = [&](const Screen& screen, int frames, const std::string& what) {
    EXPECT_EQ(framesPresented_, frames) << what;
    SDL_Surface* surface = SDL_GetWindowSurface(window_->Window());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const Placement p = CentredPlacement(surface->w, surface->h);
    EXPECT_EQ(window_->CurrentPlacement().scale, p.scale) << what;
    EXPECT_EQ(window_->CurrentPlacement().left, p.left) << what;
    EXPECT_EQ(window_->CurrentPlacement().top, p.top) << what;
    EXPECT_EQ(WrongPixels(*window_, screen), 0) << what;
  };
  KeyQueue keys;

  // A program that waits for keys: its screen as the wait shows it.
  Screen text;
  text.MoveCursor(3, 5);
  text.Write("waiting for a key");
  WaitWoken(text, keys);
  expectShown(text, 1, "the first frame");
  WaitWoken(text, keys);
  expectShown(text, 1, "nothing new");
  int frames = 1;
  for (const Need& need : needs) {
    need.make();
    WaitWoken(text, keys);
    expectShown(text, ++frames, std::string("waiting, ") + need.what);
  }

  // The tester: whole passes, and the screen between them half drawn.
  Screen whole = text;  // one screen, as in a run: its version only grows
  whole.MoveCursor(10, 1);
  whole.Write("a whole pass");
  Screen midPass = whole;
  midPass.MoveCursor(10, 1);
  midPass.Write("            half");
  window_->PresentFrame(whole);
  expectShown(whole, ++frames, "a whole pass");
  for (const Need& need : needs) {
    need.make();
    const auto soon = window_->Now() + std::chrono::milliseconds(5);
    EXPECT_FALSE(window_->WaitForSticks(midPass, keys, {}, soon));
    expectShown(whole, ++frames, std::string("between samples, ") + need.what);
    // Taken by a step mid-pass; drawn with the next whole pass, the same as the last.
    need.make();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    window_->Step(midPass, keys);
    EXPECT_EQ(framesPresented_, frames) << "mid-pass, " << need.what;
    window_->PresentFrame(whole);
    expectShown(whole, ++frames, std::string("the next pass, ") + need.what);
  }
  EXPECT_TRUE(keys.empty());
}

// A frame goes to the window system as one update of one area, so that a compositor cannot
// show part of a page change: a new page, a change in two distant rows, the cursor's blink.
TEST_F(DummyWindow, EachFrameIsOneUpdate) {
  ReopenCountingFrames();
  KeyQueue keys;
  Screen screen;
  screen.Write("the first page");
  WaitWoken(screen, keys);
  struct Change {
    const char* what;
    std::function<void()> make;
    int top, bottom;  // the rows the update must cover, 1..25
  };
  const Change changes[] = {
      {"a new page",
       [&] {
         screen.Clear();
         for (int row = 1; row <= 25; ++row) {
           screen.MoveCursor(row, 1);
           screen.Write("the second page, row " + std::to_string(row));
         }
       },
       1, 25},
      {"two distant rows",
       [&] {
         screen.MoveCursor(3, 40);
         screen.Write("x");
         screen.MoveCursor(20, 10);
         screen.Write("y");
       },
       3, 20},
  };
  for (const Change& change : changes) {
    updates_.clear();
    change.make();
    WaitWoken(screen, keys);
    ASSERT_EQ(updates_.size(), 1u) << change.what;
    ASSERT_EQ(updates_[0].size(), 1u) << change.what;
    const SDL_Rect& area = updates_[0][0];
    const Placement p = window_->CurrentPlacement();
    EXPECT_LE(area.y, p.top + (change.top - 1) * 16 * p.scale) << change.what;
    EXPECT_GE(area.y + area.h, p.top + change.bottom * 16 * p.scale) << change.what;
    EXPECT_EQ(WrongPixels(*window_, screen), 0) << change.what;
  }
}

// Keys held when the window loses the keyboard are up when it comes back (Alt+Tab leaves no
// Alt behind), and a lock toggled in the window is not toggled again by the lock state the
// window system reports on the way back.
TEST_F(DummyWindow, FocusLossLetsGoOfHeldKeysAndKeepsTheLocks) {
  std::vector<SDL_Event> events;
  auto add = [&](std::vector<SDL_Event> more) {
    events.insert(events.end(), more.begin(), more.end());
  };
  add(Press(SDL_SCANCODE_A, {}, KMOD_NUM));
  add(Press(SDL_SCANCODE_CAPSLOCK, {}, KMOD_NUM | KMOD_CAPS));
  SDL_Event altDown = Press(SDL_SCANCODE_LALT)[0];
  events.push_back(altDown);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  events.push_back(focus);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  events.push_back(focus);
  add(Press(SDL_SCANCODE_A, {}, KMOD_NUM | KMOD_CAPS));  // the Alt key's release went elsewhere
  for (SDL_Event& e : events) SDL_PushEvent(&e);
  Screen screen;
  KeyQueue keys;
  window_->Wait(screen, keys);
  EXPECT_EQ(keys, (KeyQueue{{PcKey::A, 0, {}}, {PcKey::CapsLock, 0, {}}, {PcKey::A, 0, {}}}));
}

// A key already waiting in the window's queue ends a stick wait at once: the tester's F1 does
// not wait for the still stick to move.
TEST_F(DummyWindow, AKeyAlreadyQueuedEndsAStickWaitAtOnce) {
  testing::Pipe node;  // a stick that stays still
  for (SDL_Event& e : Press(SDL_SCANCODE_F1, {}, KMOD_NUM)) SDL_PushEvent(&e);
  std::atomic<bool> done = false;
  std::thread release([&] {  // only for a wait that missed the key
    for (int i = 0; i < 200 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!done) node.Send("x");
  });
  Screen screen;
  KeyQueue keys;
  const int devices[] = {node.readEnd()};
  EXPECT_FALSE(window_->WaitForSticks(screen, keys, devices, std::nullopt));
  done = true;
  release.join();
  EXPECT_EQ(keys, (KeyQueue{{PcKey::F1, 0, {}}}));
}

// A stick's node that turns readable wakes the wait with one event, however long it stays
// readable before it is read.
TEST_F(DummyWindow, AReadableStickWakesTheWaitOnce) {
  testing::Pipe node;
  const WakeCounter wakes;
  std::thread mover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    node.Send("x");
  });
  Screen screen;
  KeyQueue keys;
  const int devices[] = {node.readEnd()};
  EXPECT_TRUE(window_->WaitForSticks(screen, keys, devices, std::nullopt));
  mover.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(wakes.count(), 1);
}

// Full screen is the desktop's size from the start (also with no window manager to ask),
// the picture centred at the largest whole scale.
TEST_F(DummyWindow, FullScreenTakesTheDesktop) {
  window_.reset();
  WindowOptions options;
  options.title = "test";
  options.fullscreen = true;
  std::string error;
  window_ = WindowBackend::Open(options, error);
  ASSERT_TRUE(window_) << error;
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
  int width = 0, height = 0;
  SDL_GetWindowSize(window_->Window(), &width, &height);
  EXPECT_EQ(width, desktop.w);
  EXPECT_EQ(height, desktop.h);
  Screen screen;
  KeyQueue keys;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SDL_PushEvent(&close);
  });
  EXPECT_THROW(window_->Wait(screen, keys), ProgramEnd);
  closer.join();
  const Placement expected = CentredPlacement(desktop.w, desktop.h);
  EXPECT_EQ(window_->CurrentPlacement().scale, expected.scale);
  EXPECT_EQ(window_->CurrentPlacement().left, expected.left);
  EXPECT_EQ(window_->CurrentPlacement().top, expected.top);
}

// Closing the window ends the run at once, as a hang-up does: no file, whatever was typed
// ahead.
TEST_F(DummyWindow, ClosingTheWindowEndsTheRunWithoutAFile) {
  std::vector<std::vector<SDL_Event>> presses = {Press(SDL_SCANCODE_SPACE)};
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  presses[0].push_back(close);
  for (const char* keys : {"nn3", "\r", "x"})
    for (const char* k = keys; *k != '\0'; ++k)
      presses[0].push_back(Press(SDL_GetScancodeFromName(std::string(1, *k).c_str()))[0]);
  const Run run = RunVarncfg(presses);
  EXPECT_EQ(run.outcome.signal, SIGHUP);
  EXPECT_EQ(run.outcome.status, 128 + SIGHUP);
  EXPECT_TRUE(window_->Closed());
  EXPECT_FALSE(run.wroteFile);
}

// Joystick events that the window's loop takes reach the stick source, and the stick source
// leaves the window's events in the queue.
TEST_F(DummyWindow, OneEventLoopForWindowAndSticks) {
  SdlSticks sticks("");
  ASSERT_TRUE(sticks.Ready()) << SDL_GetError();
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
  std::string error;
  window_.reset();
  WindowOptions options;
  options.title = "test";
  options.scale = 1;
  options.joystickEvents = [&](const SDL_Event& e) { sticks.HandleEvent(e); };
  window_ = WindowBackend::Open(options, error);
  ASSERT_TRUE(window_) << error;

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 0, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 0, 32767), 0);

  Screen screen;
  KeyQueue keys;
  window_->Step(screen, keys);  // takes the device's arrival, hands it over
  EXPECT_FALSE(SDL_HasEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED));
  StickReadings readings{};
  sticks.Measure(readings);
  EXPECT_EQ(readings[0], std::optional<uint8_t>(255));

  for (SDL_Event& e : Press(SDL_SCANCODE_K, {}, KMOD_NUM)) SDL_PushEvent(&e);
  sticks.Measure(readings);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));  // past the input check's pacing
  window_->Step(screen, keys);
  EXPECT_EQ(keys, (KeyQueue{{PcKey::K, 0, {}}}));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  window_.reset();
}

// The tester in the window sleeps in SDL's wait until its stick's node has news (a thread of
// the window's watches it) and ends on F1 pressed in the window.
TEST_F(DummyWindow, TheTesterWaitsForItsStickInTheWindowsEventLoop) {
  testing::Pipe node;
  testing::PipeStick stick(node);
  // Each change comes once the tester has taken its sample before it, and a while later, in
  // which a tester that did not sleep would sample again.
  const auto afterSample = [&](int n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stick.measured < n && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  std::thread world([&] {
    afterSample(1);
    node.Send("\xC8");  // the stick moves to 200
    afterSample(2);
    for (SDL_Event& e : Press(SDL_SCANCODE_F1)) SDL_PushEvent(&e);
  });
  RunSetup setup;
  setup.backend = window_.get();
  setup.sticks = &stick;
  setup.programName = "JOYGAUGE";
  const RunOutcome outcome = RunProgram(setup, joygauge::RunJoygauge);
  world.join();
  EXPECT_EQ(outcome.status, 0);
  // The first sample, the one after the move, and the one F1 cut short: still, nothing else
  // woke the tester.
  EXPECT_EQ(stick.measured.load(), 3);
  EXPECT_EQ(stick.value(), 200);
}

// RunOnWindow's ends: the program's status, 129 for a closed window, and no display at all.
TEST(RunOnWindow, ExitStatuses) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  WindowProgram program;
  program.name = "TEST";
  program.command = "test";
  program.program = [] { EndProgram(3); };
  EXPECT_EQ(RunOnWindow(program), 3);
  program.program = [] {
    PushClose();
    PollKey();
    EndProgram(0);
  };
  EXPECT_EQ(RunOnWindow(program), 128 + SIGHUP);

  ::unsetenv("SDL_VIDEODRIVER");
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(ChooseVideoDriver(), "");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunOnWindow(program), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "test: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_EQ(ChooseVideoDriver(), "wayland");
  // Without its runtime directory the Wayland library would say so itself, before our line.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimeDir = runtime != nullptr ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunOnWindow(program), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "test: cannot open a window (driver 'wayland', WAYLAND_DISPLAY 'wayland-0'): "
            "XDG_RUNTIME_DIR is not set\n");
  if (runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
  ::setenv("DISPLAY", ":9", 1);
  EXPECT_EQ(ChooseVideoDriver(), "x11");
  if (display.empty())
    ::unsetenv("DISPLAY");
  else
    ::setenv("DISPLAY", display.c_str(), 1);
  if (wayland.empty())
    ::unsetenv("WAYLAND_DISPLAY");
  else
    ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

// A signal the run only takes note of (a resize, a continue) wakes the window's wait once: the
// pipe the signal arrives through is emptied, not left to wake it again and again.
TEST(RunOnWindow, ANoticeSignalWakesTheWindowOnce) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const int sig : {SIGWINCH, SIGCONT}) {
    int wakes = -1;
    WindowProgram program;
    program.name = "TEST";
    program.command = "test";
    program.program = [&] {
      {
        const WakeCounter counter;
        ::kill(::getpid(), sig);
        using Clock = std::chrono::steady_clock;
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (counter.count() == 0 && Clock::now() < limit) {
          MoveCursor(1, 1);  // a step: the signal is acted on
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 30; ++i) {
          MoveCursor(1, 1);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        wakes = counter.count();
      }
      EndProgram(0);
    };
    EXPECT_EQ(RunOnWindow(program), 0) << strsignal(sig);
    EXPECT_EQ(wakes, 1) << strsignal(sig);
  }
  ::unsetenv("SDL_VIDEODRIVER");
}

// A write that fails ends the window's run as it ends the terminal's: the fatal message on the
// screen, and on stderr the file and the system's reason.
TEST(RunOnWindow, AFailedWriteNamesTheFileOnStderr) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  // A directory removed while held takes no new file, whoever asks.
  std::string pattern = std::filesystem::temp_directory_path() / "window_backend_test.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const int removed = ::open(pattern.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(removed, 0);
  ASSERT_EQ(::rmdir(pattern.c_str()), 0);
  WindowProgram program;
  program.name = "TEST";
  program.command = "test";
  program.directoryFd = removed;
  program.directoryName = pattern;
  program.program = [] {
    CreateFile("VARN_FAL.CFG");
    CloseFile();
  };
  // The fatal error waits for a key after throwing away those already typed: keep typing.
  std::atomic<bool> done = false;
  std::thread typist([&done] {
    while (!done) {
      for (SDL_Event e : Press(SDL_SCANCODE_SPACE)) SDL_PushEvent(&e);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  ::testing::internal::CaptureStderr();
  const int status = RunOnWindow(program);
  const std::string err = ::testing::internal::GetCapturedStderr();
  done = true;
  typist.join();
  ::close(removed);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "test: cannot write '" + pattern + "/VARN_FAL.CFG': No such file or directory\n");
}

// A Wayland compositor without a seat would crash SDL's start-up: refused in one line first.
// Needs weston (its headless back end has no seat); skipped without it.
TEST(RunOnWindow, ACompositorWithoutASeatIsRefused) {
  if (::access("/usr/bin/weston", X_OK) != 0) GTEST_SKIP() << "weston is not installed";
  const testing::TemporaryDirectory runtime("window_backend_test.");
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  const std::string runtimeDir = "XDG_RUNTIME_DIR=" + runtime.path().string();
  const pid_t weston = ::fork();
  if (weston == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    char* argv[] = {const_cast<char*>("/usr/bin/weston"),
                    const_cast<char*>("--backend=headless-backend.so"),
                    const_cast<char*>("--socket=wayland-test"), nullptr};
    char* envp[] = {const_cast<char*>(runtimeDir.c_str()), nullptr};
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ASSERT_GT(weston, 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(runtime.path() / "wayland-test.lock") &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // listening once it has locked

  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  };
  const auto display = keep("DISPLAY"), wayland = keep("WAYLAND_DISPLAY"),
             xdg = keep("XDG_RUNTIME_DIR"), driver = keep("SDL_VIDEODRIVER");
  ::unsetenv("DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  ::setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  WindowProgram program;
  program.name = "TEST";
  program.command = "test";
  bool ran = false;
  program.program = [&] { ran = true; };
  ::testing::internal::CaptureStderr();
  const int status = RunOnWindow(program);
  const std::string err = ::testing::internal::GetCapturedStderr();
  restore("DISPLAY", display);
  restore("WAYLAND_DISPLAY", wayland);
  restore("XDG_RUNTIME_DIR", xdg);
  restore("SDL_VIDEODRIVER", driver);
  ::kill(weston, SIGTERM);
  ::waitpid(weston, nullptr, 0);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(err,
            "test: cannot open a window (driver 'wayland', WAYLAND_DISPLAY 'wayland-test'): the "
            "compositor offers no seat, so no keyboard\n");
}

}  // namespace
}  // namespace console
