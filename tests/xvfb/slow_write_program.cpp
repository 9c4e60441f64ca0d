// A program in its window that writes VARN_FAL.CFG into the current directory with a slow
// disk: the first write says so with a byte on descriptor 3, then takes three seconds, so that
// a test can take the display away while the temporary file is open.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/console.hpp"
#include "console/system.hpp"
#include "console/window/window_run.hpp"

namespace {

class SlowDisk final : public console::PosixSystem {
 public:
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (!told_) {
      told_ = true;
      (void)!::write(3, "w", 1);
      std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    return PosixSystem::Write(fd, data, size);
  }

 private:
  bool told_ = false;
};

}  // namespace

int main() {
  SlowDisk disk;
  console::WindowProgram program;
  program.name = "SLOWWRITE";
  program.command = "slow_write";
  program.system = &disk;
  program.program = [] {
    console::CreateFile("VARN_FAL.CFG");
    console::FileWriteText("first");
    console::FileWriteText("second");
    console::CloseFile();
  };
  return console::RunOnWindow(program);
}
