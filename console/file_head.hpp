// The first bytes of a file a program is told to read. Only a regular file is read (a FIFO
// or a device could block or never end), and never more than `limit` bytes, whatever its size.
#pragma once

#include <cstddef>
#include <string>

#include "console/system.hpp"

namespace console {

struct FileHead {
  std::string bytes;  // at most `limit`
  std::string error;  // the system's reason it could not be read; empty when it was
};

// `path` relative to dirFd (or AT_FDCWD), as openat takes it.
FileHead ReadFileHead(int dirFd, const std::string& path, size_t limit,
                      System& system = RealSystem());

}  // namespace console
