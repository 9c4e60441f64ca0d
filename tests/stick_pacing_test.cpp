// When the live display samples its sticks: the decision alone, then the tester on the
// terminal backend with a pipe standing in for a stick's device node.
#include "console/stick_pacing.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/run.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminal_modes.hpp"
#include "tester/joygauge.hpp"
#include "tests/support/pipe_stick.hpp"

namespace console {
namespace {

using testing::Pipe;
using testing::PipeStick;

using std::chrono::milliseconds;

TEST(StickPacing, DecidesFromTheTimeTheNewsAndTheLastSample) {
  const PacingClock::time_point t0{std::chrono::seconds(100)};
  const auto ms = [&](double n) {
    return t0 + std::chrono::duration_cast<PacingClock::duration>(
                    std::chrono::duration<double, std::milli>(n));
  };
  const auto frame = t0 + kFramePeriod;
  const std::optional<std::chrono::nanoseconds> byNews;
  const std::optional<std::chrono::nanoseconds> everyFrame = kFramePeriod;
  const std::optional<std::chrono::nanoseconds> hotplug = milliseconds(100);
  struct Row {
    const char* what;
    PacingInput in;
    Pacing out;
  };
  const Row rows[] = {
      {"the first sample is taken at once", {t0, std::nullopt, false, byNews}, {true, {}, false}},
      {"... whatever the source", {t0, std::nullopt, false, everyFrame}, {true, {}, false}},
      // Within a frame of the last sample: wait for its end, whatever has come, not watching
      // the nodes (news stays readable until the sample reads it).
      {"within the frame", {ms(1), t0, false, byNews}, {false, frame, false}},
      {"news within the frame", {ms(3), t0, true, byNews}, {false, frame, false}},
      {"clocked, within the frame", {ms(5), t0, false, everyFrame}, {false, frame, false}},
      {"looking for sticks, news within the frame",
       {ms(5), t0, true, hotplug},
       {false, frame, false}},
      {"looking for sticks: wait for the period, watching",
       {ms(5), t0, false, hotplug},
       {false, ms(100), true}},
      // A stick on a watched node.
      {"still: wait for news with no time limit", {frame, t0, false, byNews}, {false, {}, true}},
      {"still for a minute: still no time limit",
       {ms(60000), t0, false, byNews},
       {false, {}, true}},
      {"news at the frame's end", {frame, t0, true, byNews}, {true, {}, false}},
      {"news long after", {ms(60000), t0, true, byNews}, {true, {}, false}},
      // A stick without a node: sampled every frame.
      {"clocked, at the frame's end", {frame, t0, false, everyFrame}, {true, {}, false}},
      {"clocked, long after", {ms(500), t0, false, everyFrame}, {true, {}, false}},
      // Looking for new sticks now and then, with the nodes watched meanwhile.
      {"looking for sticks: still waiting for the period",
       {ms(20), t0, false, hotplug},
       {false, ms(100), true}},
      {"looking for sticks: the period is up", {ms(100), t0, false, hotplug}, {true, {}, false}},
      {"looking for sticks, news", {ms(20), t0, true, hotplug}, {true, {}, false}},
      {"a period shorter than a frame is a frame",
       {frame, t0, false, milliseconds(1)},
       {true, {}, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Pacing got = DecidePacing(row.in);
    EXPECT_EQ(got.sampleNow, row.out.sampleNow);
    EXPECT_EQ(got.wakeBy, row.out.wakeBy);
    EXPECT_EQ(got.watchDevices, row.out.watchDevices);
  }
}

// ---- The readiness path, with a pipe for the device node ----

struct PollSeen {
  int timeoutMs;
  bool watchesNode;
};

// Real calls, with every wait recorded; the terminal's output is kept, and `onBlockingWait`
// runs before each wait that may block (the n-th, from 0), as the world acting meanwhile.
class RecordingSystem final : public PosixSystem {
 public:
  RecordingSystem(int node, int out) : node_(node), out_(out) {}
  std::vector<PollSeen> waits;            // those that may block
  std::vector<size_t> writtenBeforeWait;  // bytes written before each of them
  std::string written;
  std::function<void(int)> onBlockingWait;

  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
    if (timeoutMs != 0) {
      const bool watchesNode =
          std::any_of(fds, fds + count, [&](const pollfd& p) { return p.fd == node_; });
      waits.push_back({timeoutMs, watchesNode});
      writtenBeforeWait.push_back(written.size());
      if (onBlockingWait) onBlockingWait(static_cast<int>(waits.size()) - 1);
    }
    return PosixSystem::Poll(fds, count, timeoutMs);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (fd != out_) return PosixSystem::Write(fd, data, size);
    written.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }

 private:
  int node_;
  int out_;
};

TEST(StickPacing, AStillStickBlocksTheTesterUntilItsNodeOrTheTerminalHasSomething) {
  Pipe terminal;  // what the user types
  Pipe node;
  PipeStick stick(node);
  constexpr int kOut = 1000;  // never a real descriptor: the recording system keeps its bytes
  RecordingSystem system(node.readEnd(), kOut);
  int nodeWaits = 0;
  system.onBlockingWait = [&](int) {
    if (!system.waits.back().watchesNode) return;
    // The stick moves to 200 while the tester waits for it; the next time, F1 ends it.
    if (nodeWaits++ == 0) {
      node.Send("\xC8");
    } else {
      terminal.Send("\x1bOP");
    }
  };
  TerminalModes modes(terminal.readEnd(), kOut, system);
  TerminalBackend backend(terminal.readEnd(), kOut, modes, {}, system);
  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = &stick;
  setup.programName = "JOYGAUGE";
  const RunOutcome outcome = RunProgram(setup, joygauge::RunJoygauge);

  EXPECT_EQ(outcome.status, 0);
  // The first sample, the one after the move, and the one F1 cut short.
  EXPECT_EQ(stick.measured.load(), 3);
  // Still, the tester waits for the node or a key with no time limit: just twice, before the
  // move and before F1. Other waits only see out the frame after a sample, without the node.
  std::vector<size_t> waitsForNode;
  for (size_t i = 0; i < system.waits.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i));
    if (system.waits[i].watchesNode) {
      EXPECT_EQ(system.waits[i].timeoutMs, -1);
      waitsForNode.push_back(i);
    } else {
      EXPECT_GT(system.waits[i].timeoutMs, 0);
      EXPECT_LE(system.waits[i].timeoutMs, 17);
    }
  }
  ASSERT_EQ(waitsForNode.size(), 2u);
  // The first frame came before the first wait and nothing more until the move; the move's
  // frame came before the tester waited for the node again.
  const std::vector<size_t>& written = system.writtenBeforeWait;
  EXPECT_GT(written.front(), 0u);
  EXPECT_EQ(written[waitsForNode[0]], written.front());
  EXPECT_GT(written[waitsForNode[1]], written[waitsForNode[0]]);
}

}  // namespace
}  // namespace console
