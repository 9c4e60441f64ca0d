#include "console/sdl/sdl_sticks.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

#include "console/sdl/device_watch.hpp"
#include "console/sdl/stick_roles.hpp"

namespace console {
namespace {

// Only the device events go through the queue; axis values are read from the device state,
// so a moving stick does not fill the queue.
void IgnoreStickState() {
  for (const Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION,
                            SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_JOYBATTERYUPDATED})
    SDL_EventState(type, SDL_IGNORE);
}

// How often sticks are looked for where nothing tells of a new one.
constexpr auto kHotplugPeriod = std::chrono::milliseconds(100);
// After a change in the device directory, how many times sticks are looked for: SDL learns
// of a new stick only once the device manager has set it up, which can take a while.
constexpr int kSettleSamples = 50;

struct OpenStick {
  SDL_Joystick* stick = nullptr;
  std::optional<WatchedFd> node;
};

std::optional<WatchedFd> OpenNodeOf(SDL_Joystick* stick) {
  const char* path = SDL_JoystickPath(stick);
  if (path == nullptr || *path == '\0') return std::nullopt;
  return WatchedFd::OpenNode(path);
}

}  // namespace

struct SdlSticks::Devices {
  bool ready = false;
  std::string error;
  StickRoles roles;
  std::map<SDL_JoystickID, OpenStick> open;
  std::optional<WatchedFd> hotplug;
  std::string hotplugDirectory;
  bool awaitingDirectory = false;  // `hotplug` watches for the directory to be made
  int settling = 0;                // samples left to take on the clock
  bool measured = false;
  bool found = false;  // a stick was open at a measurement

  // SDL watches the device directory only if it was there when SDL started; without, it
  // looks every 3 s. Started again once the directory is made, it watches it too.
  void RestartDiscovery() {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
      ready = false;
      error = SDL_GetError();
      return;
    }
    IgnoreStickState();
  }

  void WatchHotplug() {
    hotplug = WatchedFd::WatchDirectory(hotplugDirectory);
    awaitingDirectory = !hotplug;
    if (awaitingDirectory) hotplug = WatchedFd::WatchForDirectory(hotplugDirectory);
  }

  // Opens every device SDL lists that is not open yet. Device indexes shift as devices come
  // and go, so an added event's index is only a hint; a full scan is always right.
  void OpenNew() {
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      if (id < 0 || open.contains(id)) continue;
      SDL_Joystick* stick = SDL_JoystickOpen(index);
      if (stick == nullptr) continue;
      open[SDL_JoystickInstanceID(stick)] = OpenStick{stick, OpenNodeOf(stick)};
      roles.Add(SDL_JoystickInstanceID(stick));
    }
  }

  void Close(SDL_JoystickID id) {
    const auto it = open.find(id);
    if (it == open.end()) return;
    SDL_JoystickClose(it->second.stick);
    open.erase(it);
    roles.Remove(id);
  }

  void Handle(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) OpenNew();
    if (event.type == SDL_JOYDEVICEREMOVED) Close(event.jdevice.which);
  }

  // The joystick events only: whatever else is queued (a window's events) stays for its
  // reader.
  void TakeDeviceEvents() {
    SDL_Event events[8];
    for (int n; (n = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_JOYAXISMOTION,
                                    SDL_JOYBATTERYUPDATED)) > 0;)
      for (int i = 0; i < n; ++i) Handle(events[i]);
  }
};

SdlSticks::SdlSticks(std::string hotplugDirectory) : devices_(std::make_unique<Devices>()) {
  // SDL would otherwise turn SIGINT and SIGTERM into quit events nobody reads, and the
  // terminal could not be restored on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // HIDAPI saves nothing at start-up (1.6-1.8 ms either way with no device), can only add
  // handshakes with the pads it drives, and renumbers their axes away from the kernel's
  // X, Y, Z, Rx order that the game-port mapping counts on.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  // Measure updates the sticks itself. Left to SDL, every event wait in the same process (a
  // window's) would poll the sticks every millisecond instead of sleeping.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // Without a udev daemon SDL would wait for its announcements forever and never see a stick
  // plugged in later; watching the device directory itself, it sees one at once.
  if (ChooseStickDiscovery(std::getenv("SDL_JOYSTICK_DISABLE_UDEV"), UdevRunning()) ==
      StickDiscovery::DeviceDirectory)
    (void)::setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 0);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    devices_->error = SDL_GetError();
    return;
  }
  devices_->ready = true;
  IgnoreStickState();
  devices_->hotplugDirectory = std::move(hotplugDirectory);
  if (!devices_->hotplugDirectory.empty()) devices_->WatchHotplug();
  devices_->OpenNew();
}

SdlSticks::~SdlSticks() {
  if (!devices_->ready) return;
  for (const auto& [id, open] : devices_->open) SDL_JoystickClose(open.stick);
  devices_->open.clear();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlSticks::Ready() const { return devices_->ready; }

const std::string& SdlSticks::Error() const { return devices_->error; }

bool SdlSticks::FoundNone() const { return devices_->measured && !devices_->found; }

void SdlSticks::HandleEvent(const SDL_Event& event) {
  if (devices_->ready) devices_->Handle(event);
}

void SdlSticks::Measure(StickReadings& readings) {
  Devices& d = *devices_;
  d.measured = true;
  if (!d.ready) return;
  for (auto& [id, open] : d.open)
    if (open.node && open.node->Drain().gone) open.node.reset();
  if (d.hotplug) {
    const WatchedFd::Drained drained = d.hotplug->Drain();
    if (drained.any) d.settling = kSettleSamples;
    if (drained.gone) d.hotplug.reset();
    // Something was made beside where the directory belongs: perhaps the directory itself.
    if (drained.any && d.awaitingDirectory) {
      d.WatchHotplug();
      if (!d.awaitingDirectory && d.open.empty()) d.RestartDiscovery();
      if (!d.ready) return;
    }
  }
  if (d.settling > 0) --d.settling;
  // Reads every open stick's device and looks for sticks that came or went, without waiting
  // and without pumping anything else. Only joystick events are taken from SDL's queue: a
  // window's events stay for the window (which hands the joystick events it takes to
  // HandleEvent).
  SDL_JoystickUpdate();
  d.TakeDeviceEvents();
  if (!d.open.empty()) d.found = true;
  const StickRoles::Feeds feeds = d.roles.Current();
  for (size_t port = 0; port < feeds.size(); ++port) {
    if (!feeds[port]) continue;
    const auto it = d.open.find(feeds[port]->device);
    if (it == d.open.end() || !SDL_JoystickGetAttached(it->second.stick)) continue;
    if (feeds[port]->deviceAxis >= SDL_JoystickNumAxes(it->second.stick)) continue;
    readings[port] = ScaleStickAxis(SDL_JoystickGetAxis(it->second.stick, feeds[port]->deviceAxis));
  }
}

StickWatch SdlSticks::Watch() {
  const Devices& d = *devices_;
  StickWatch watch;
  watch.period = std::nullopt;
  if (!d.ready) return watch;  // no stick can ever come: only F1 wakes the display
  bool unwatched = false;
  for (const auto& [id, open] : d.open) {
    if (open.node) {
      watch.devices.push_back(open.node->fd());
    } else {
      unwatched = true;
    }
  }
  if (d.hotplug) watch.devices.push_back(d.hotplug->fd());
  if (unwatched) {
    watch.period = kFramePeriod;
  } else if (!d.hotplug || d.settling > 0) {
    watch.period = kHotplugPeriod;
  }
  return watch;
}

std::vector<ListedStick> SdlSticks::List() const {
  const Devices& d = *devices_;
  std::vector<ListedStick> list;
  if (!d.ready) return list;
  const StickRoles::Feeds feeds = d.roles.Current();
  const auto feedsFrom = [&](StickRoles::DeviceId id, size_t port) {
    return feeds[port] && feeds[port]->device == id;
  };
  for (const StickRoles::DeviceId id : d.roles.Present()) {
    const auto it = d.open.find(id);
    if (it == d.open.end()) continue;
    SDL_Joystick* stick = it->second.stick;
    ListedStick listed;
    listed.feedsA = feedsFrom(id, 0);
    listed.feedsB = feedsFrom(id, 2);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) listed.index = index;
    const char* name = SDL_JoystickName(stick);
    listed.name = name != nullptr ? name : "";
    listed.axes = SDL_JoystickNumAxes(stick);
    listed.buttons = SDL_JoystickNumButtons(stick);
    listed.hats = SDL_JoystickNumHats(stick);
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(stick), guid, sizeof guid);
    listed.guid = guid;
    const char* path = SDL_JoystickPath(stick);
    listed.path = path != nullptr ? path : "";
    list.push_back(std::move(listed));
  }
  return list;
}

}  // namespace console
