#include "console/sdl/sdl_sticks.hpp"

#include <SDL.h>

#include <map>

#include "console/sdl/stick_roles.hpp"

namespace console {

struct SdlSticks::Devices {
  bool ready = false;
  int waitMilliseconds = 1;
  StickRoles roles;
  std::map<SDL_JoystickID, SDL_Joystick*> open;

  // Opens every device SDL lists that is not open yet. Device indexes shift as devices come
  // and go, so an added event's index is only a hint; a full scan is always right.
  void OpenNew() {
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      if (id < 0 || open.contains(id)) continue;
      SDL_Joystick* stick = SDL_JoystickOpen(index);
      if (stick == nullptr) continue;
      open[SDL_JoystickInstanceID(stick)] = stick;
      roles.Add(SDL_JoystickInstanceID(stick));
    }
  }

  void Close(SDL_JoystickID id) {
    const auto it = open.find(id);
    if (it == open.end()) return;
    SDL_JoystickClose(it->second);
    open.erase(it);
    roles.Remove(id);
  }

  void Handle(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) OpenNew();
    if (event.type == SDL_JOYDEVICEREMOVED) Close(event.jdevice.which);
  }
};

SdlSticks::SdlSticks(int waitMilliseconds) : devices_(std::make_unique<Devices>()) {
  devices_->waitMilliseconds = waitMilliseconds;
  // SDL would otherwise turn SIGINT and SIGTERM into quit events nobody reads, and the
  // terminal could not be restored on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // HIDAPI saves nothing at start-up (1.6-1.8 ms either way with no device), can only add
  // handshakes with the pads it drives, and renumbers their axes away from the kernel's
  // X, Y, Z, Rx order that the game-port mapping counts on.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  devices_->ready = true;
  // Only the device events go through the queue; axis values are read from the device
  // state, so a moving stick does not fill the queue or cut the wait short.
  for (const Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION,
                            SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_JOYBATTERYUPDATED})
    SDL_EventState(type, SDL_IGNORE);
  devices_->OpenNew();
}

SdlSticks::~SdlSticks() {
  if (!devices_->ready) return;
  for (const auto& [id, stick] : devices_->open) SDL_JoystickClose(stick);
  devices_->open.clear();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlSticks::Ready() const { return devices_->ready; }

void SdlSticks::HandleEvent(const SDL_Event& event) {
  if (devices_->ready) devices_->Handle(event);
}

void SdlSticks::Measure(StickReadings& readings) {
  Devices& d = *devices_;
  if (!d.ready) return;
  // Waiting pumps the devices before it returns, so the state read below is fresh. It takes
  // no event off the queue: whatever is not a joystick's belongs to someone else.
  if (d.waitMilliseconds > 0) {
    SDL_WaitEventTimeout(nullptr, d.waitMilliseconds);
  } else {
    SDL_PumpEvents();
  }
  SDL_Event events[16];
  for (int n; (n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYAXISMOTION,
                                  SDL_JOYBATTERYUPDATED)) > 0;)
    for (int i = 0; i < n; ++i) d.Handle(events[i]);
  const StickRoles::Feeds feeds = d.roles.Current();
  for (size_t port = 0; port < feeds.size(); ++port) {
    if (!feeds[port]) continue;
    const auto it = d.open.find(feeds[port]->device);
    if (it == d.open.end() || !SDL_JoystickGetAttached(it->second)) continue;
    if (feeds[port]->deviceAxis >= SDL_JoystickNumAxes(it->second)) continue;
    readings[port] = ScaleStickAxis(SDL_JoystickGetAxis(it->second, feeds[port]->deviceAxis));
  }
}

}  // namespace console
