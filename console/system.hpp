// The system calls the console makes on files and on the terminal, behind one seam: the file
// replace, whole writes to the terminal, the terminal backend's waits and reads and the
// virtual console's keyboard modes all go through a System, so a test can make any of them
// fail, be interrupted or come up short, and see what was set and put back.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace console {

// Each call returns what the POSIX call of the same name returns and sets errno as it does.
class System {
 public:
  virtual ~System() = default;
  virtual int OpenAt(int dirFd, const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* data, size_t size) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Ftruncate(int fd, off_t length) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int Close(int fd) = 0;
  virtual int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) = 0;
  virtual int UnlinkAt(int dirFd, const char* path, int flags) = 0;
  virtual int FstatAt(int dirFd, const char* path, struct stat* st, int flags) = 0;
  virtual ssize_t ReadlinkAt(int dirFd, const char* path, char* buf, size_t size) = 0;
  virtual int AccessAt(int dirFd, const char* path, int mode, int flags) = 0;
  // `arg` is the request's value, or a pointer for the requests that fill one in.
  virtual int Ioctl(int fd, unsigned long request, unsigned long arg) = 0;
};

// The real calls. Open to derivation so that a fake overrides only the calls it meddles with
// and passes the rest on.
class PosixSystem : public System {
 public:
  int OpenAt(int dirFd, const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* data, size_t size) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;
  int Fsync(int fd) override;
  int Ftruncate(int fd, off_t length) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int Close(int fd) override;
  int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) override;
  int UnlinkAt(int dirFd, const char* path, int flags) override;
  int FstatAt(int dirFd, const char* path, struct stat* st, int flags) override;
  ssize_t ReadlinkAt(int dirFd, const char* path, char* buf, size_t size) override;
  int AccessAt(int dirFd, const char* path, int mode, int flags) override;
  int Ioctl(int fd, unsigned long request, unsigned long arg) override;
};

System& RealSystem();

}  // namespace console
