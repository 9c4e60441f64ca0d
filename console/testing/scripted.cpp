/*
 * Runs a whole program in-process on a prepared list of key events and collects what the run
 * leaves behind. Script's methods append items stamped with the step in force at that moment.
 * RunScripted gives them to a ScriptedBackend, which the run calls to step, wait and present, and
 * which moves due items into the key queue. When the program needs a key and none is left, the
 * backend throws ScriptRanOut, and RunScripted turns that into a result.
 */
#include "console/testing/scripted.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "console/cp437.hpp"
#include "console/input_decoder.hpp"

namespace console::testing {

Script& Script::Key(PcKey key, uint8_t mods) {
  items_.push_back({KeyEvent{key, mods, {}}, step_});
  return *this;
}

Script& Script::Type(std::string_view text) {
  for (const char c : text) {
    const auto event = KeyEventForCharacter(c);
    // The characters before this one are already in the script when this throws.
    if (!event) throw std::invalid_argument("no key types this character");
    items_.push_back({*event, step_});
  }
  return *this;
}

Script& Script::Pair(uint8_t ch, uint8_t scan) {
  items_.push_back({KeyEvent{PcKey::None, 0, BiosPair{ch, scan}}, step_});
  return *this;
}

Script& Script::Terminal(std::string_view bytes, KeyDialect dialect) {
  // The decoder lasts for this call only, so a sequence split over two calls is not joined.
  // Replies to terminal queries are dropped.
  InputDecoder decoder(
      [this](KeyEvent e) {
        items_.push_back({e, step_});
      },
      [](TerminalReply) {}, dialect);
  decoder.Add(bytes);
  if (decoder.Pending()) decoder.Timeout();
  return *this;
}

Script& Script::AtStep(uint64_t step) {
  step_ = step;
  return *this;
}

Script& Script::Append(const Script& more) {
  items_.insert(items_.end(), more.items_.begin(), more.items_.end());
  // Later additions get the larger step: appending a script that ended at step 20 to one at 50
  // leaves 50.
  step_ = std::max(step_, more.step_);
  return *this;
}

namespace {

class ScriptedBackend final : public Backend {
 public:
  ScriptedBackend(const Script& script, const ScriptedOptions& options)
      : script_(script), maxSteps_(options.maxSteps), onFrame_(options.onFrame) {}

  void Step(const Screen& screen, KeyQueue& keys) override {
    // The count may equal the limit; the run is stopped at the first step beyond it, before more
    // keys are delivered.
    if (StepCount() > maxSteps_) RanOut(screen, "the run went on for the most steps allowed");
    DeliverDue(keys);
  }

  void Wait(const Screen& screen, KeyQueue& keys) override {
    // When items remain but none is due yet, this returns without a key instead of ending the run.
    if (DeliverDue(keys) == 0 && next_ == script_.items().size())
      RanOut(screen, "the program waits for a key after the script's last one");
  }

  void PresentFrame(const Screen& screen) override {
    ++frames_;
    if (onFrame_) onFrame_(screen);
  }

  // Time passes only here: a wait with a deadline lasts until it. A wait without one ends
  // with the script's next key, which arrives while the program waits, or runs out.
  bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                     std::optional<PacingClock::time_point> deadline) override {
    (void)devices;  // no device ever has news here
    // Keys already due end the wait before the clock moves.
    if (DeliverDue(keys) > 0) return false;
    if (deadline) {
      // A deadline already past leaves the clock where it is, so time never runs backwards.
      now_ = std::max(now_, *deadline);
      return false;
    }
    if (next_ == script_.items().size())
      RanOut(screen, "the program waits for its sticks after the script's last key");
    // Delivered even before its step has come, since without a deadline nothing else here would
    // end the wait.
    keys.push_back(script_.items()[next_++].event);
    return false;
  }

  PacingClock::time_point Now() override { return now_; }
  void ShowLocks(uint8_t locks) override { lights_.push_back(locks); }

  size_t Left() const { return script_.items().size() - next_; }
  const Screen& lastScreen() const { return lastScreen_; }
  uint64_t frames() const { return frames_; }
  const std::vector<uint8_t>& lights() const { return lights_; }

 private:
  // Delivers strictly in script order and stops at the first item not yet due. With items at steps
  // 0, 50 and 20, a count of 30 releases just the first; the item for 20 comes after the one for
  // 50.
  size_t DeliverDue(KeyQueue& keys) {
    size_t delivered = 0;
    const auto& items = script_.items();
    while (next_ < items.size() && items[next_].step <= StepCount()) {
      keys.push_back(items[next_++].event);
      ++delivered;
    }
    return delivered;
  }

  [[noreturn]] void RanOut(const Screen& screen, const char* why) {
    // Copied before the throw unwinds the run, so that RunScripted can still read it from the
    // backend.
    lastScreen_ = screen;
    throw ScriptRanOut(std::string(why) + " (step " + std::to_string(StepCount()) + ")");
  }

  // Held by reference: the script must outlive the backend.
  const Script& script_;
  uint64_t maxSteps_;
  std::function<void(const Screen&)> onFrame_;
  size_t next_ = 0;
  Screen lastScreen_;
  PacingClock::time_point now_{};
  uint64_t frames_ = 0;
  std::vector<uint8_t> lights_;
};

// Takes the top level only, keyed by bare file name. An error while listing ends the loop and
// keeps what was read so far.
std::map<std::string, std::string> ReadFiles(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    // The link itself is examined, so symbolic links are skipped even when they lead to regular
    // files. A failed query counts as not regular.
    if (!std::filesystem::is_regular_file(it->symlink_status(ignored))) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[it->path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

}  // namespace

ScriptedRun RunScripted(const std::function<void()>& program, const Script& script,
                        const ScriptedOptions& options) {
  ScriptedRun run;
  if (options.directory.empty()) {
    run.ownDirectory_ = TemporaryDirectory("varn-run-");
    run.directory = run.ownDirectory_.path().string();
  } else {
    run.directory = options.directory;
  }
  const int dirFd = open(run.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) throw std::runtime_error("cannot open the run's directory");
  // Closed on every way out, a program's own exception included.
  const std::unique_ptr<const int, void (*)(const int*)> closeDir(
      &dirFd, [](const int* fd) { close(*fd); });

  ScriptedBackend backend(script, options);
  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = options.sticks;
  setup.programName = options.programName;
  setup.directoryFd = dirFd;
  setup.directoryName = run.directory;
  setup.system = options.system;
  try {
    run.outcome = RunProgram(setup, program);
  } catch (const ScriptRanOut& e) {
    run.ranOut = true;
    run.ranOutWhere = e.what();
    // RunProgram returned no outcome here, so the status and the screen are filled in by hand.
    run.outcome.status = -1;
    run.outcome.screen = backend.lastScreen();
  }
  run.keysLeft = backend.Left();
  run.frames = backend.frames();
  run.lights = backend.lights();
  // Read after a run that ran out as well, so files written up to then are reported.
  run.files = ReadFiles(run.directory);
  return run;
}

// Rows and columns count from 1. Trailing blanks are kept, and a line can have more bytes than
// columns because a glyph may take several.
std::string ScreenText(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      out += Cp437GlyphUtf8(screen.At(row, column).ch);
    out += '\n';
  }
  return out;
}

}  // namespace console::testing
