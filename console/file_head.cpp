/*
 * Opens a path, checks through the open descriptor that it names a regular file and reads up to
 * the limit, giving back bytes or an error text, never both.
 */
#include "console/file_head.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace console {

FileHead ReadFileHead(int dirFd, const std::string& path, size_t limit, System& system) {
  FileHead head;
  // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting.
  const int fd =
      system.OpenAt(dirFd, path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    head.error = std::strerror(errno);
    return head;
  }
  struct stat st {};
  // The empty path makes this query the open descriptor, so the file judged is the one read.
  if (system.FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0) {
    head.error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    head.error = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    head.error = "not a regular file";
  } else {
    head.bytes.resize(limit);
    size_t got = 0;
    while (got < limit) {
      const ssize_t n = system.Read(fd, head.bytes.data() + got, limit - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        head.error = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    // A failure part way discards what was read; otherwise 40 bytes under a limit of 512 leave 40.
    head.bytes.resize(head.error.empty() ? got : 0);
  }
  system.Close(fd);
  return head;
}

}  // namespace console
