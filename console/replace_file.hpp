// Writing a file so that it replaces an existing one whole or not at all: the bytes go to a
// new temporary file in the same directory, which is synced and renamed over the target only
// when complete. On any failure the temporary file is removed and the target is untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace console {

// The system calls the replace makes, behind one seam so tests can make any of them fail.
// Each returns what the POSIX call returns and sets errno as it does.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int OpenAt(int dirFd, const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
  virtual int Close(int fd) = 0;
  virtual int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) = 0;
  virtual int UnlinkAt(int dirFd, const char* path, int flags) = 0;
  virtual int FstatAt(int dirFd, const char* path, struct stat* st, int flags) = 0;
  virtual ssize_t ReadlinkAt(int dirFd, const char* path, char* buf, size_t size) = 0;
};

FileSystem& RealFileSystem();

enum class FileError : uint8_t {
  None,
  PathNotFound,
  PermissionDenied,
  PathFileAccess,  // the name is a directory, or a loop of links
  DiskFull,
  DeviceIoError,
};

// "Path not found", "Permission denied", "Path/File access error", "Disk full",
// "Device I/O error"; "" for None.
const char* FileErrorMessage(FileError error);

class ReplacingFile {
 public:
  explicit ReplacingFile(FileSystem& fs = RealFileSystem());
  ~ReplacingFile();  // abandons an uncommitted file
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Starts the replacement of `name` (relative to dirFd, or AT_FDCWD).
  FileError Create(int dirFd, std::string_view name);
  FileError Write(std::string_view bytes);
  // Flushes, syncs, renames over the target; the temporary file is gone afterwards either way.
  FileError Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();
  bool IsOpen() const;

 private:
  // Free to change: the implementation's state.
  FileSystem& fs_;
  int dirFd_ = -1;
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  mode_t mode_ = 0;
};

}  // namespace console
