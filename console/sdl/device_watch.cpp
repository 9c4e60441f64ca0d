/*
 * Wraps file descriptors that a poll can wait on, either a device node or an inotify watch, and
 * picks how SDL looks for new sticks. A factory returns an owning object or nothing, the owner
 * waits on its descriptor, and Drain then empties it so that the next wait sleeps until fresh
 * news.
 */
#include "console/sdl/device_watch.hpp"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

std::optional<WatchedFd> WatchedFd::OpenNode(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return WatchedFd(fd);
}

std::optional<WatchedFd> WatchedFd::WatchDirectory(const std::string& directory) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return std::nullopt;
  constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
  // IN_ONLYDIR makes this fail for a path that is not a directory, as it does for a missing one.
  if (::inotify_add_watch(fd, directory.c_str(), kChanges | IN_ONLYDIR) < 0) {
    ::close(fd);
    return std::nullopt;
  }
  return WatchedFd(fd);
}

std::optional<WatchedFd> WatchedFd::WatchForDirectory(const std::string& directory) {
  const size_t slash = directory.find_last_of('/');
  // "/dev/input" gives "/dev", "/input" gives "/", and "input" gives ".".
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : directory.substr(0, slash);
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Any new entry in the parent wakes this watch, so the caller must still try the directory
  // itself.
  if (::inotify_add_watch(fd, parent.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
    ::close(fd);
    return std::nullopt;
  }
  return WatchedFd(fd);
}

// The source keeps -1, which its destructor skips, so the descriptor is closed once.
WatchedFd::WatchedFd(WatchedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WatchedFd& WatchedFd::operator=(WatchedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

WatchedFd::~WatchedFd() {
  if (fd_ >= 0) ::close(fd_);
}

WatchedFd::Drained WatchedFd::Drain() {
  Drained drained;
  // Whole inotify records and whole input events fit; a read never splits either.
  alignas(8) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      drained.any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // An empty queue (EAGAIN) is the normal way out; a read of 0 or another errno means gone,
      // possibly with `any` set too.
      drained.gone = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      return drained;
    }
  }
}

StickDiscovery ChooseStickDiscovery(const char* userSetting, bool udevRunning) {
  // Being set is enough, whatever the value.
  if (userSetting != nullptr) return StickDiscovery::UsersChoice;
  return udevRunning ? StickDiscovery::Udev : StickDiscovery::DeviceDirectory;
}

bool UdevRunning(const std::string& controlSocket) {
  struct stat st {};
  return ::stat(controlSocket.c_str(), &st) == 0;
}

}  // namespace console
