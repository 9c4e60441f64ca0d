#include "console/replace_file.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace console {
namespace {

constexpr int kMaxSymlinkHops = 40;  // as the kernel's own limit
constexpr mode_t kNewFileMode = 0644;
constexpr size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

FileError ErrorFor(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return FileError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return FileError::PermissionDenied;
    case EISDIR:
    case ELOOP: return FileError::PathFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileError::DiskFull;
    default: return FileError::DeviceIoError;
  }
}

// Splits "a/b/c" into "a/b" and "c"; a bare name lives in ".".
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

// The call again for as long as a signal interrupts it: the handlers only record signals.
template <typename Call>
int Retried(Call call) {
  int rc;
  do {
    rc = call();
  } while (rc < 0 && errno == EINTR);
  return rc;
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i) suffix += kChars[pick(engine)];
  return suffix;
}

// The temporary files under way, where an abrupt end can still find them: fixed slots, so
// that removing them needs neither the heap nor a lock.
struct Pending {
  std::atomic<bool> used{false};
  int dirFd = -1;
  pid_t owner = 0;  // a forked child's exit must not take its parent's file
  char name[NAME_MAX + 1] = {};
};
constexpr int kPendingSlots = 4;
Pending pending[kPendingSlots];
std::mutex pendingLock;  // between registrations only; the removal takes no lock

int Register(int dirFd, const std::string& name) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit([] { RemovePendingTemporaryFiles(); }); });
  const std::lock_guard lock(pendingLock);
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    Pending& p = pending[slot];
    if (p.used.load()) continue;
    p.dirFd = dirFd;
    p.owner = ::getpid();
    std::strncpy(p.name, name.c_str(), NAME_MAX);
    p.used.store(true);
    return slot;
  }
  return -1;  // more at once than any program here makes: only the destructor cleans up
}

void Unregister(int slot) {
  if (slot < 0) return;
  const std::lock_guard lock(pendingLock);
  pending[slot].used.store(false);
}

}  // namespace

void RemovePendingTemporaryFiles() noexcept {
  const int savedErrno = errno;
  for (Pending& p : pending)
    if (p.used.exchange(false) && p.owner == ::getpid()) (void)::unlinkat(p.dirFd, p.name, 0);
  errno = savedErrno;
}

const char* FileErrorMessage(FileError error) {
  switch (error) {
    case FileError::None: return "";
    case FileError::PathNotFound: return "Path not found";
    case FileError::PermissionDenied: return "Permission denied";
    case FileError::PathFileAccess: return "Path/File access error";
    case FileError::DiskFull: return "Disk full";
    case FileError::DeviceIoError: return "Device I/O error";
  }
  return "Device I/O error";
}

std::string PathInDirectory(int dirFd, std::string_view directoryName, std::string_view name) {
  std::string dir;
  char buffer[PATH_MAX];
  if (dirFd == AT_FDCWD) {
    if (::getcwd(buffer, sizeof buffer) != nullptr) dir = buffer;
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer && buffer[0] == '/') dir.assign(buffer, n);
  }
  if (dir.empty()) dir = directoryName.empty() ? "." : directoryName;
  if (dir.back() != '/') dir += '/';
  return dir + std::string(name);
}

ReplacingFile::ReplacingFile(System& system) : system_(system) {}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::IsOpen() const { return fd_ >= 0; }

FileError ReplacingFile::Create(int dirFd, std::string_view name) {
  Abandon();
  systemError_ = 0;
  if (name.empty()) return Fail(ENOENT);

  // Follow a symlink chain so the link stays and the file it names gets the bytes.
  std::string path(name);
  bool exists = false;
  bool regular = false;  // only a plain file is written in place
  mode_t mode = kNewFileMode;
  uid_t owner = 0;
  gid_t group = 0;
  for (int hop = 0;; ++hop) {
    if (hop > kMaxSymlinkHops) return Fail(ELOOP);
    struct stat st {};
    if (system_.FstatAt(dirFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return Fail(errno);
      break;  // a new file (a missing directory shows up when it is opened)
    }
    if (!S_ISLNK(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
      // Replacing never writes the old file, so ask whether we could.
      if (system_.AccessAt(dirFd, path.c_str(), W_OK, AT_EACCESS) != 0 &&
          (errno == EACCES || errno == EPERM)) {
        Fail(errno);
        return FileError::PathFileAccess;
      }
      exists = true;
      regular = S_ISREG(st.st_mode);
      mode = st.st_mode & 07777;
      owner = st.st_uid;
      group = st.st_gid;
      break;
    }
    char link[PATH_MAX];
    const ssize_t n = system_.ReadlinkAt(dirFd, path.c_str(), link, sizeof link);
    if (n < 0) return Fail(errno);
    if (n == 0 || static_cast<size_t>(n) >= sizeof link) return Fail(ENAMETOOLONG);
    std::string next(link, static_cast<size_t>(n));
    if (next.front() != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
  }

  std::string dir;
  std::string base;
  SplitPath(path, dir, base);
  if (base.empty()) return Fail(EISDIR);

  // The directory is held open so the rename and its sync act on the same one.
  int dirHandle = Retried(
      [&] { return system_.OpenAt(dirFd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (dirHandle < 0 && errno == EACCES) {
    // Writable but not readable: still usable as a base, only not syncable.
    dirHandle = Retried(
        [&] { return system_.OpenAt(dirFd, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0); });
  }
  if (dirHandle < 0) return Fail(errno);
  dirFd_ = dirHandle;
  target_ = base;

  // ".NAME.XXXXXX", kept within the longest name a directory entry may have.
  const size_t room = NAME_MAX - 2 - kSuffixLength;
  const std::string stem = "." + base.substr(0, room) + ".";
  // An existing file's mode is set once the temporary file is ours; until then only we read it.
  const mode_t createMode = exists ? 0600 : kNewFileMode;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = stem + RandomSuffix();
    const int fd = Retried([&] {
      return system_.OpenAt(dirFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            createMode);
    });
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = std::move(candidate);
      pendingSlot_ = Register(dirFd_, temporary_);
      break;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      if (regular) return OpenInPlace(errno);
      return Fail(errno);
    }
    if (errno != EEXIST) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  mode_ = mode;
  // The owner too, where we may give it (root replacing another user's file); otherwise the
  // file becomes ours, as any rewrite by us would. Before the mode: a change of owner can
  // clear set-id bits.
  if (exists && (owner != ::geteuid() || group != ::getegid()))
    (void)system_.Fchown(fd_, owner, group);
  if (exists && Retried([&] { return system_.Fchmod(fd_, mode_); }) != 0) return Fail(errno);
  return FileError::None;
}

FileError ReplacingFile::OpenInPlace(int refusal) {
  // O_NOFOLLOW: the name was resolved above, and a link put there since is not followed.
  const int fd = Retried([&] {
    return system_.OpenAt(dirFd_, target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  });
  if (fd < 0) return Fail(errno == EACCES || errno == EPERM ? refusal : errno);
  fd_ = fd;
  inPlace_ = true;
  return FileError::None;
}

FileError ReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) return Fail(EBADF);
  if (inPlace_) {
    pending_ += bytes;
    return FileError::None;
  }
  return WriteAll(bytes);
}

FileError ReplacingFile::WriteAll(std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = system_.Write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves nothing would never finish: treat it as a full disk.
    if (n <= 0) return Fail(n == 0 ? ENOSPC : errno);
    data += n;
    left -= static_cast<size_t>(n);
  }
  return FileError::None;
}

FileError ReplacingFile::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  if (inPlace_) return CommitInPlace();
  if (Retried([&] { return system_.Fsync(fd_); }) != 0) return Fail(errno);
  // The descriptor is gone after close whatever it returns; EINTR there is not a failure.
  const int fd = std::exchange(fd_, -1);
  if (system_.Close(fd) != 0 && errno != EINTR) return Fail(errno);
  if (Retried([&] {
        return system_.RenameAt(dirFd_, temporary_.c_str(), dirFd_, target_.c_str());
      }) != 0)
    return Fail(errno);
  temporary_.clear();
  Unregister(std::exchange(pendingSlot_, -1));
  // Makes the rename itself durable; some file systems cannot, and the data is already safe.
  (void)Retried([&] { return system_.Fsync(dirFd_); });
  Abandon();
  return FileError::None;
}

// The old bytes are overwritten first and the rest cut off after, so that the file is never
// empty; the content goes in one write.
FileError ReplacingFile::CommitInPlace() {
  const std::string bytes = std::exchange(pending_, {});
  if (const FileError error = WriteAll(bytes); error != FileError::None) return error;
  if (Retried([&] { return system_.Ftruncate(fd_, static_cast<off_t>(bytes.size())); }) != 0)
    return Fail(errno);
  if (Retried([&] { return system_.Fsync(fd_); }) != 0) return Fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (system_.Close(fd) != 0 && errno != EINTR) return Fail(errno);
  Abandon();
  return FileError::None;
}

FileError ReplacingFile::Fail(int err) {
  Abandon();
  systemError_ = err;
  return ErrorFor(err);
}

void ReplacingFile::Abandon() {
  const int savedErrno = errno;
  if (fd_ >= 0) system_.Close(std::exchange(fd_, -1));
  if (!temporary_.empty() && dirFd_ >= 0) system_.UnlinkAt(dirFd_, temporary_.c_str(), 0);
  Unregister(std::exchange(pendingSlot_, -1));
  temporary_.clear();
  if (dirFd_ >= 0) system_.Close(std::exchange(dirFd_, -1));
  target_.clear();
  mode_ = 0;
  inPlace_ = false;
  pending_.clear();
  errno = savedErrno;
}

}  // namespace console
