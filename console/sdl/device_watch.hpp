// Descriptors that tell a waiting display the sticks have news, without asking SDL: a stick's
// own device node, opened a second time beside SDL's (the kernel hands every reader each
// event), and the device directory, where sticks appear and vanish.
#pragma once

#include <optional>
#include <string>

namespace console {

class WatchedFd {
 public:
  // A stick's device node, read-only and non-blocking: readable when the stick has moved.
  // Nothing when it cannot be opened; the stick is then sampled on the clock.
  static std::optional<WatchedFd> OpenNode(const std::string& path);
  // Entries created, removed or changed in `directory` (inotify). Plugging a stick in makes
  // its node there first and gives it its permissions a little later; SDL may learn of it
  // later still.
  static std::optional<WatchedFd> WatchDirectory(const std::string& directory);
  // `directory` made in its parent (/dev/input, once the kernel's event devices are loaded).
  static std::optional<WatchedFd> WatchForDirectory(const std::string& directory);

  WatchedFd(WatchedFd&& other) noexcept;
  WatchedFd& operator=(WatchedFd&& other) noexcept;
  WatchedFd(const WatchedFd&) = delete;
  WatchedFd& operator=(const WatchedFd&) = delete;
  ~WatchedFd();

  int fd() const { return fd_; }

  struct Drained {
    bool any = false;   // something had arrived
    bool gone = false;  // the end, or a failure (a node unplugged): of no further use
  };
  // Reads and drops whatever has arrived (SDL reads its own copy of a node's events).
  Drained Drain();

 private:
  explicit WatchedFd(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// How SDL is to find sticks plugged in later. Through udev's announcements where a udev daemon
// runs; where none runs (minimal systems, containers, rescue systems) none would ever come, so
// SDL watches the device directory itself. A user's own SDL_JOYSTICK_DISABLE_UDEV stands.
enum class StickDiscovery { Udev, DeviceDirectory, UsersChoice };
StickDiscovery ChooseStickDiscovery(const char* userSetting, bool udevRunning);
// A udev daemon runs: its control socket is there.
bool UdevRunning(const std::string& controlSocket = "/run/udev/control");

}  // namespace console
