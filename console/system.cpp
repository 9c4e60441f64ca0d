/*
 * Passes each call straight to the POSIX function, with result and errno untouched. Nothing is
 * retried here, so interrupted calls and short reads or writes are the caller's to handle. The
 * object holds no state, which lets RealSystem share one instance.
 */
#include "console/system.hpp"

#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace console {

int PosixSystem::OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}
ssize_t PosixSystem::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
ssize_t PosixSystem::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
// A negative timeout waits without limit, 0 returns at once.
int PosixSystem::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  return ::poll(fds, count, timeoutMs);
}
int PosixSystem::Fsync(int fd) { return ::fsync(fd); }
int PosixSystem::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int PosixSystem::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixSystem::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int PosixSystem::Close(int fd) { return ::close(fd); }
int PosixSystem::RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) {
  return ::renameat(oldDirFd, oldPath, newDirFd, newPath);
}
int PosixSystem::UnlinkAt(int dirFd, const char* path, int flags) {
  return ::unlinkat(dirFd, path, flags);
}
int PosixSystem::FstatAt(int dirFd, const char* path, struct stat* st, int flags) {
  return ::fstatat(dirFd, path, st, flags);
}
// The text in buf gets no terminating null; only the returned length tells its end.
ssize_t PosixSystem::ReadlinkAt(int dirFd, const char* path, char* buf, size_t size) {
  return ::readlinkat(dirFd, path, buf, size);
}
int PosixSystem::AccessAt(int dirFd, const char* path, int mode, int flags) {
  return ::faccessat(dirFd, path, mode, flags);
}

// ioctl is variadic, so arg goes through as one word, number or pointer alike.
int PosixSystem::Ioctl(int fd, unsigned long request, unsigned long arg) {
  return ::ioctl(fd, request, arg);
}

System& RealSystem() {
  // Built on the first call, once even if threads race.
  static PosixSystem system;
  return system;
}

}  // namespace console
