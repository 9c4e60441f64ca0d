// Host joysticks onto the game-port axes: the role rules alone, then SDL's virtual joysticks
// through the real stick source, the console's ReadStick and the whole tester.
#include "console/sdl/sdl_sticks.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/sdl/device_watch.hpp"
#include "console/sdl/stick_roles.hpp"
#include "console/testing/scripted.hpp"
#include "console/testing/temporary_directory.hpp"
#include "tester/joygauge.hpp"
#include "tester/stick_list.hpp"

namespace console {
namespace {

using testing::RunScripted;
using testing::ScriptedOptions;
using testing::ScriptedRun;

// ---- The role rules ----

// "+1 +2 -1": device 1 arrives, device 2 arrives, device 1 leaves. The expectation names, per
// port axis, the device and its axis ("1.0"), or "-" for no reading.
std::string FeedsAfter(const std::string& events) {
  StickRoles roles;
  std::istringstream in(events);
  std::string event;
  while (in >> event) {
    const int device = std::stoi(event.substr(1));
    if (event[0] == '+') roles.Add(device);
    if (event[0] == '-') roles.Remove(device);
  }
  std::string out;
  for (const auto& feed : roles.Current()) {
    if (!out.empty()) out += ' ';
    out += feed ? std::to_string(feed->device) + "." + std::to_string(feed->deviceAxis) : "-";
  }
  return out;
}

TEST(StickRoles, HandOutJoysticksAAndBAndKeepThemThroughHotplug) {
  struct Case {
    const char* events;
    const char* feeds;
  };
  const Case cases[] = {
      {"", "- - - -"},
      {"+1", "1.0 1.1 1.2 1.3"},
      {"+1 +1", "1.0 1.1 1.2 1.3"},
      {"+1 +2", "1.0 1.1 2.0 2.1"},
      {"+1 +2 +3", "1.0 1.1 2.0 2.1"},
      // A stick that leaves takes its axes with it: they stay without reading.
      {"+1 -1", "- - - -"},
      {"+1 +2 -2", "1.0 1.1 - -"},
      {"+1 +2 -1", "- - 2.0 2.1"},
      // A stick that arrives takes the free joystick, or all four axes when it is alone.
      {"+1 +2 -2 +3", "1.0 1.1 3.0 3.1"},
      {"+1 +2 -1 +3", "3.0 3.1 2.0 2.1"},
      {"+1 -1 +2", "2.0 2.1 2.2 2.3"},
      {"+1 +2 -1 -2 +3", "3.0 3.1 3.2 3.3"},
      // A third stick waits, and steps in when a joystick is freed.
      {"+1 +2 +3 -2", "1.0 1.1 3.0 3.1"},
      {"+1 +2 +3 -1", "3.0 3.1 2.0 2.1"},
      {"+1 -7", "1.0 1.1 1.2 1.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FeedsAfter(c.events), c.feeds) << "events: " << c.events;
}

// ---- Virtual joysticks through SDL ----

// A raw SDL value that lands on the byte; `high` picks the top of the byte's range.
int RawFor(int byte, bool high) { return byte * 256 - 32768 + (high ? 255 : 0); }

class VirtualStick {
 public:
  VirtualStick(int axes, std::vector<int> values = {}) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, 0, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    handle_ = SDL_JoystickOpen(index);
    EXPECT_NE(handle_, nullptr) << SDL_GetError();
    for (size_t axis = 0; axis < values.size(); ++axis) Set(static_cast<int>(axis), values[axis]);
  }
  ~VirtualStick() { Detach(); }
  VirtualStick(const VirtualStick&) = delete;
  VirtualStick& operator=(const VirtualStick&) = delete;

  void Set(int axis, int raw) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(handle_, axis, static_cast<Sint16>(raw)), 0)
        << SDL_GetError();
  }

  void Detach() {
    if (handle_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
    SDL_JoystickClose(handle_);
    handle_ = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
      }
    }
  }

 private:
  SDL_Joystick* handle_ = nullptr;
};

// Runs `before(n)` ahead of the n-th measurement (from 0; the tester measures once a pass),
// then measures through SDL: how a test plugs sticks in and out while the tester runs.
class TimedSticks final : public StickSource {
 public:
  TimedSticks(SdlSticks& sdl, std::function<void(int)> before)
      : sdl_(sdl), before_(std::move(before)) {}
  void Measure(StickReadings& readings) override {
    before_(count_++);
    sdl_.Measure(readings);
  }

 private:
  SdlSticks& sdl_;
  std::function<void(int)> before_;
  int count_ = 0;
};

class SdlSticksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sticks_.Ready()) << SDL_GetError();
    if (SDL_NumJoysticks() > 0)
      GTEST_SKIP() << "a real joystick is attached; these tests count sticks";
  }

  StickReadings MeasureOnce() {
    StickReadings readings{};
    sticks_.Measure(readings);
    return readings;
  }

  // The tester for `passes` whole passes; the marker column of each axis.
  std::array<int, 4> MarkersAfter(int passes, StickSource& source) {
    ScriptedOptions options;
    options.programName = "JOYGAUGE";
    options.sticks = &source;
    options.maxSteps = 17 + 20 * static_cast<uint64_t>(passes);
    const ScriptedRun run = RunScripted(joygauge::RunJoygauge, {}, options);
    EXPECT_TRUE(run.ranOut);
    std::array<int, 4> columns{};
    const std::array<int, 4> rows{7, 8, 16, 17};
    for (size_t axis = 0; axis < 4; ++axis)
      for (int column = 1; column <= kColumns; ++column)
        if (run.outcome.screen.At(rows[axis], column).ch != ' ') columns[axis] = column;
    return columns;
  }
  std::array<int, 4> MarkersAfter(int passes) { return MarkersAfter(passes, sticks_); }

  SdlSticks sticks_{""};  // no hotplug directory: the same on every machine
};

TEST_F(SdlSticksTest, NoStickNoReadingAndEveryMarkerInColumnNine) {
  EXPECT_EQ(MeasureOnce(), StickReadings{});
  EXPECT_EQ(MarkersAfter(2), (std::array<int, 4>{9, 9, 9, 9}));
}

TEST_F(SdlSticksTest, RawValuesScaleOntoBytesAndTheMarkerColumns) {
  struct Case {
    int byte;
    int column;
  };
  const Case cases[] = {{0, 9},   {1, 9},    {2, 10},   {3, 10},   {4, 10},   {6, 10},   {10, 12},
                        {14, 12}, {124, 40}, {126, 40}, {130, 42}, {244, 70}, {254, 72}, {255, 73}};
  VirtualStick stick(4);
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    // Both ends of the byte's range of raw values, on different axes.
    stick.Set(0, RawFor(c.byte, false));
    stick.Set(1, RawFor(c.byte, true));
    stick.Set(2, RawFor(c.byte, true));
    stick.Set(3, RawFor(c.byte, false));
    EXPECT_EQ(MarkersAfter(1), (std::array<int, 4>{c.column, c.column, c.column, c.column}));
  }
}

TEST_F(SdlSticksTest, OneStickFeedsAllFourAxesAndAShortStickOnlyItsOwn) {
  {
    VirtualStick stick(6, {RawFor(10, false), RawFor(20, false), RawFor(30, false),
                           RawFor(40, false), RawFor(50, false), RawFor(60, false)});
    EXPECT_EQ(MeasureOnce(), (StickReadings{10, 20, 30, 40}));
  }
  MeasureOnce();  // the first stick's removal
  VirtualStick pedals(1, {RawFor(77, true)});
  EXPECT_EQ(MeasureOnce(), (StickReadings{77, std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(SdlSticksTest, ASecondStickTakesOverJoystickB) {
  VirtualStick first(4,
                     {RawFor(20, false), RawFor(40, false), RawFor(60, false), RawFor(80, false)});
  std::optional<VirtualStick> second;
  TimedSticks source(sticks_, [&](int n) {
    if (n == 1) second.emplace(2, std::vector<int>{RawFor(200, false), RawFor(240, false)});
  });
  // First pass: the lone stick on all four; second pass: the new one on B.
  EXPECT_EQ(MarkersAfter(2, source), (std::array<int, 4>{14, 19, 59, 69}));
}

TEST_F(SdlSticksTest, AStickPluggedInWhileRunningStartsMovingItsMarkers) {
  std::optional<VirtualStick> stick;
  TimedSticks source(sticks_, [&](int n) {
    if (n == 2)
      stick.emplace(4, std::vector<int>{RawFor(40, false), RawFor(80, false), RawFor(120, false),
                                        RawFor(160, false)});
    if (n == 3) stick->Set(0, RawFor(200, false));
  });
  EXPECT_EQ(MarkersAfter(4, source), (std::array<int, 4>{59, 29, 39, 49}));
}

TEST_F(SdlSticksTest, AnUnpluggedStickLeavesItsMarkersWhereTheyWere) {
  VirtualStick a(2, {RawFor(100, false), RawFor(120, false)});
  std::optional<VirtualStick> b(std::in_place, 2,
                                std::vector<int>{RawFor(200, false), RawFor(220, false)});
  TimedSticks source(sticks_, [&](int n) {
    if (n == 1) b.reset();                   // joystick B pulled out after the first pass
    if (n == 2) a.Set(0, RawFor(0, false));  // A keeps moving
  });
  EXPECT_EQ(MarkersAfter(3, source), (std::array<int, 4>{9, 39, 59, 64}));
  EXPECT_EQ(MeasureOnce(), (StickReadings{0, 120, std::nullopt, std::nullopt}));
  // The freed joystick B goes to the next stick plugged in.
  VirtualStick c(4, {RawFor(1, false), RawFor(2, false), RawFor(3, false), RawFor(4, false)});
  EXPECT_EQ(MeasureOnce(), (StickReadings{0, 120, 1, 2}));
}

TEST_F(SdlSticksTest, WatchesTheNodesAndTheDirectoryAndSamplesOnTheClockOnlyWhereItMust) {
  // No directory to watch: sticks are looked for ten times a second.
  EXPECT_TRUE(sticks_.Watch().devices.empty());
  EXPECT_EQ(sticks_.Watch().period, std::chrono::milliseconds(100));
  {
    // A virtual stick has no node: sampled every frame.
    VirtualStick stick(4);
    MeasureOnce();
    EXPECT_EQ(sticks_.Watch().period, kFramePeriod);
  }
  MeasureOnce();
  EXPECT_EQ(sticks_.Watch().period, std::chrono::milliseconds(100));

  // With the directory watched, nothing to sample until it changes; then, for a while, new
  // sticks are looked for.
  const testing::TemporaryDirectory directory("varn-input-");
  SdlSticks watched(directory.path().string());
  ASSERT_EQ(watched.Watch().devices.size(), 1u);
  EXPECT_EQ(watched.Watch().period, std::nullopt);
  std::ofstream(directory.path() / "event7") << "";
  pollfd p{watched.Watch().devices[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1) << "the directory's change wakes a wait";
  StickReadings readings{};
  watched.Measure(readings);
  EXPECT_EQ(watched.Watch().period, std::chrono::milliseconds(100));
  for (int n = 0; n < 60; ++n) watched.Measure(readings);
  EXPECT_EQ(watched.Watch().period, std::nullopt) << "the directory settled";
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "its news were read";
}

// Said once at the end of a run that never had a stick, and only then.
TEST_F(SdlSticksTest, ARunThatNeverSawAStickSaysSo) {
  EXPECT_EQ(joygauge::NoStickNotice(sticks_), "") << "not measured yet";
  MeasureOnce();
  MeasureOnce();
  EXPECT_EQ(joygauge::NoStickNotice(sticks_), "joygauge: no joystick was found during the run\n");
  {
    VirtualStick stick(4);
    MeasureOnce();
  }
  MeasureOnce();  // pulled out again: it was found all the same
  EXPECT_EQ(joygauge::NoStickNotice(sticks_), "");
}

TEST_F(SdlSticksTest, ListsTheSticksInTheOrderTheyAreUsedWithTheirRoles) {
  EXPECT_EQ(joygauge::FormatStickList(sticks_.List()), "no joystick found\n");
  VirtualStick first(4);
  MeasureOnce();
  std::vector<ListedStick> list = sticks_.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(joygauge::StickRole(list[0]), "A+B");
  EXPECT_EQ(list[0].axes, 4);
  EXPECT_EQ(list[0].path, "");
  EXPECT_EQ(list[0].guid.size(), 32u);
  std::optional<VirtualStick> second(std::in_place, 2);
  VirtualStick third(3);
  MeasureOnce();
  list = sticks_.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(joygauge::StickRole(list[0]), "A");
  EXPECT_EQ(joygauge::StickRole(list[1]), "B");
  EXPECT_EQ(joygauge::StickRole(list[2]), "unused");
  EXPECT_EQ(list[1].axes, 2);
  EXPECT_EQ(list[2].axes, 3);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].index, static_cast<int>(i));
  // The waiting stick takes over joystick B, and moves up SDL's list.
  second.reset();
  MeasureOnce();
  list = sticks_.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(joygauge::StickRole(list[1]), "B");
  EXPECT_EQ(list[1].axes, 3);
  EXPECT_EQ(list[1].index, 1);
}

TEST(StickList, OneLineAStickWithEverythingThatTellsItApart) {
  const ListedStick stick{.feedsA = true,
                          .index = 0,
                          .name = "Flight Stick",
                          .axes = 4,
                          .buttons = 12,
                          .hats = 1,
                          .guid = "03000000de1a00000100000001010000",
                          .path = "/dev/input/event5"};
  const ListedStick pedals{
      .feedsB = true, .index = 1, .axes = 1, .guid = "05000000de1a00000200000000010000"};
  // A name that would set the clipboard (OSC 52) is quoted.
  const ListedStick spare{.index = 2,
                          .name = "Pad\x1b]52;c;eA==\a",
                          .axes = 6,
                          .buttons = 1,
                          .hats = 2,
                          .guid = "05000000de1a00000200000000010000"};
  EXPECT_EQ(joygauge::FormatStickList({stick, pedals, spare}),
            "A       0  Flight Stick  4 axes, 12 buttons, 1 hat  "
            "03000000de1a00000100000001010000  /dev/input/event5\n"
            "B       1  (no name)  1 axis, 0 buttons, 0 hats  "
            "05000000de1a00000200000000010000  (no device node)\n"
            "unused  2  'Pad'$'\\033'']52;c;eA=='$'\\a'  6 axes, 1 button, 2 hats  "
            "05000000de1a00000200000000010000  (no device node)\n");
}

TEST(WatchedFd, ANodeIsReadableWithNewsAndGoneWhenItEnds) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The pipe by a path, as a device node is opened.
  std::optional<WatchedFd> node =
      WatchedFd::OpenNode("/proc/self/fd/" + std::to_string(pipeFds[0]));
  ::close(pipeFds[0]);
  ASSERT_TRUE(node.has_value());
  pollfd p{node->fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing yet";
  ASSERT_EQ(::write(pipeFds[1], "abc", 3), 3);
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  WatchedFd::Drained drained = node->Drain();
  EXPECT_TRUE(drained.any);
  EXPECT_FALSE(drained.gone);
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "all of it read";
  drained = node->Drain();
  EXPECT_FALSE(drained.any);
  EXPECT_FALSE(drained.gone);
  ::close(pipeFds[1]);  // unplugged
  EXPECT_TRUE(node->Drain().gone);
  EXPECT_FALSE(WatchedFd::OpenNode("/nonexistent/event0").has_value());
  EXPECT_FALSE(WatchedFd::WatchDirectory("/nonexistent").has_value());
}

TEST_F(SdlSticksTest, AMissingDeviceDirectoryIsWaitedForWithoutTheClock) {
  const testing::TemporaryDirectory parent("varn-dev-");
  const std::filesystem::path input = parent.path() / "input";
  SdlSticks watched(input.string());
  ASSERT_EQ(watched.Watch().devices.size(), 1u) << "the parent is watched";
  EXPECT_EQ(watched.Watch().period, std::nullopt);
  std::filesystem::create_directory(input);
  pollfd p{watched.Watch().devices[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1) << "the directory's making wakes a wait";
  StickReadings readings{};
  watched.Measure(readings);
  EXPECT_EQ(watched.Watch().period, std::chrono::milliseconds(100)) << "sticks looked for";
  for (int n = 0; n < 60; ++n) watched.Measure(readings);
  EXPECT_EQ(watched.Watch().period, std::nullopt);
  // Now the directory itself is watched.
  ASSERT_EQ(watched.Watch().devices.size(), 1u);
  std::ofstream(input / "event3") << "";
  p = {watched.Watch().devices[0], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 1000), 1) << "a node made in it wakes a wait";
  // SDL's discovery, started again for the new directory, still finds sticks.
  VirtualStick stick(4);
  readings = {};
  watched.Measure(readings);
  EXPECT_TRUE(readings[0].has_value());
}

TEST(StickDiscovery, SdlWatchesTheDevicesItselfWhereNoUdevDaemonRuns) {
  struct Case {
    const char* userSetting;
    bool udevRunning;
    StickDiscovery discovery;
  };
  constexpr Case cases[] = {
      {nullptr, true, StickDiscovery::Udev},     {nullptr, false, StickDiscovery::DeviceDirectory},
      {"0", false, StickDiscovery::UsersChoice}, {"1", true, StickDiscovery::UsersChoice},
      {"", false, StickDiscovery::UsersChoice},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseStickDiscovery(c.userSetting, c.udevRunning), c.discovery)
        << (c.userSetting ? c.userSetting : "unset") << ", udev " << c.udevRunning;

  const testing::TemporaryDirectory run("varn-run-");
  EXPECT_FALSE(UdevRunning((run.path() / "control").string()));
  std::ofstream(run.path() / "control") << "";
  EXPECT_TRUE(UdevRunning((run.path() / "control").string()));
}

TEST(SdlSticks, LeavesTheProcessSignalsAlone) {
  std::map<int, void (*)(int)> before;
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    before[sig] = action.sa_handler;
  }
  SdlSticks sticks;
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    EXPECT_EQ(action.sa_handler, before[sig]) << "signal " << sig;
  }
}

}  // namespace
}  // namespace console
