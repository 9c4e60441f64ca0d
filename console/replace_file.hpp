// Writing a file so that it replaces an existing one whole or not at all: the bytes go to a
// new temporary file in the same directory, which is synced and renamed over the target only
// when complete. On any failure the temporary file is removed and the target is untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "console/system.hpp"

namespace console {

enum class FileError : uint8_t {
  None,
  PathNotFound,
  PermissionDenied,
  PathFileAccess,  // the name is a directory, a loop of links, or a file we may not write
  DiskFull,
  DeviceIoError,
};

// "Path not found", "Permission denied", "Path/File access error", "Disk full",
// "Device I/O error"; "" for None.
const char* FileErrorMessage(FileError error);

class ReplacingFile {
 public:
  explicit ReplacingFile(System& system = RealSystem());
  ~ReplacingFile();  // abandons an uncommitted file
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Starts the replacement of `name` (relative to dirFd, or AT_FDCWD). An existing file we
  // may not write is refused, as rewriting it in place would be.
  FileError Create(int dirFd, std::string_view name);
  FileError Write(std::string_view bytes);
  // Flushes, syncs, renames over the target; the temporary file is gone afterwards either way.
  FileError Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();
  bool IsOpen() const;
  // The errno behind the last error returned, for a message that gives the system's reason.
  int SystemError() const { return systemError_; }

 private:
  // Abandons the replacement and names the failure of errno value `err`.
  FileError Fail(int err);

  // Free to change: the implementation's state.
  System& system_;
  int dirFd_ = -1;
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  mode_t mode_ = 0;
  int systemError_ = 0;
};

}  // namespace console
