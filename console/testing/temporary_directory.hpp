// A fresh directory for a test's files, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace console::testing {

class TemporaryDirectory {
 public:
  TemporaryDirectory() = default;  // none: removes nothing
  // A new directory "<prefix>XXXXXX" in the system's temporary directory; throws
  // std::system_error when none can be made.
  explicit TemporaryDirectory(std::string_view prefix);
  ~TemporaryDirectory();
  // Moving hands the removal on.
  TemporaryDirectory(TemporaryDirectory&& other) noexcept;
  TemporaryDirectory& operator=(TemporaryDirectory&& other) noexcept;

  const std::filesystem::path& path() const { return path_; }

 private:
  void Remove() noexcept;

  std::filesystem::path path_;
};

}  // namespace console::testing
