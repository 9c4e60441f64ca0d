// A stick whose device node is a pipe, for the tests of the wait between samples: every byte
// written into the pipe is the new value of all four axes, and the pipe's read end is what a
// waiting display watches.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "console/run.hpp"

namespace console::testing {

class Pipe {
 public:
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    read_ = fds[0];
    write_ = fds[1];
  }
  ~Pipe() {
    ::close(read_);
    ::close(write_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return read_; }
  void Send(std::string_view bytes) const {
    EXPECT_EQ(::write(write_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

class PipeStick final : public StickSource {
 public:
  explicit PipeStick(const Pipe& node) : node_(node) {}
  void Measure(StickReadings& readings) override {
    char buffer[64];
    for (ssize_t n; (n = ::read(node_.readEnd(), buffer, sizeof buffer)) > 0;)
      value_ = static_cast<uint8_t>(buffer[n - 1]);
    readings = {value_, value_, value_, value_};
    ++measured;
  }
  StickWatch Watch() override { return {{node_.readEnd()}, std::nullopt}; }

  std::atomic<int> measured = 0;  // a test's other thread waits for it
  uint8_t value() const { return value_; }

 private:
  const Pipe& node_;
  uint8_t value_ = 0;
};

}  // namespace console::testing
