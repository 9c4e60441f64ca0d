// Writing a file so that it replaces an existing one whole or not at all: the bytes go to a
// new temporary file in the same directory, which is synced and renamed over the target only
// when complete. On any failure the temporary file is removed and the target is untouched.
// Where the directory takes no new file but the existing file may be written, the file is
// written in place instead: the whole content in one write at the commit, then synced.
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

// Removes the temporary file of every replacement this process has under way, for an end
// that leaves no destructor to run (the display's library ending the process from inside,
// say). Safe from any thread and from a signal handler. It also runs at exit.
void RemovePendingTemporaryFiles() noexcept;

// "Path not found", "Permission denied", "Path/File access error", "Disk full",
// "Device I/O error"; "" for None.
const char* FileErrorMessage(FileError error);

// `name` in the directory dirFd (AT_FDCWD: the current one) as an absolute path, for telling
// the user where a file is; `directoryName` as given where the directory's path is unknown.
std::string PathInDirectory(int dirFd, std::string_view directoryName, std::string_view name);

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
  // In place: writes the bytes over the old ones, cuts the file to their length and syncs.
  FileError Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();
  bool IsOpen() const;
  // The directory refused the temporary file: the existing file is written in place.
  bool InPlace() const { return inPlace_; }
  // The errno behind the last error returned, for a message that gives the system's reason.
  int SystemError() const { return systemError_; }

 private:
  // Abandons the replacement and names the failure of errno value `err`.
  FileError Fail(int err);
  // The directory refused the temporary file with `refusal`: the existing file instead.
  FileError OpenInPlace(int refusal);
  FileError WriteAll(std::string_view bytes);
  FileError CommitInPlace();

  // Free to change: the implementation's state.
  System& system_;
  int dirFd_ = -1;
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  mode_t mode_ = 0;
  int systemError_ = 0;
  bool inPlace_ = false;
  std::string pending_;   // in place: the bytes, written at the commit
  int pendingSlot_ = -1;  // where an abrupt end finds the temporary file
};

}  // namespace console
