#include "console/testing/scripted.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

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
    if (!event) throw std::invalid_argument("no key types this character");
    items_.push_back({*event, step_});
  }
  return *this;
}

Script& Script::Pair(uint8_t ch, uint8_t scan) {
  items_.push_back({KeyEvent{PcKey::None, 0, BiosPair{ch, scan}}, step_});
  return *this;
}

Script& Script::Terminal(std::string_view bytes) {
  InputDecoder decoder([this](KeyEvent e) { items_.push_back({e, step_}); }, [](TerminalReply) {});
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
  step_ = std::max(step_, more.step_);
  return *this;
}

namespace {

class ScriptedBackend final : public Backend {
 public:
  ScriptedBackend(const Script& script, uint64_t maxSteps) : script_(script), maxSteps_(maxSteps) {}

  void Step(const Screen& screen, KeyQueue& keys) override {
    if (StepCount() > maxSteps_) RanOut(screen, "the run went on for the most steps allowed");
    DeliverDue(keys);
  }

  void Wait(const Screen& screen, KeyQueue& keys) override {
    if (DeliverDue(keys) == 0 && next_ == script_.items().size())
      RanOut(screen, "the program waits for a key after the script's last one");
  }

  size_t Left() const { return script_.items().size() - next_; }
  const Screen& lastScreen() const { return lastScreen_; }

 private:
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
    lastScreen_ = screen;
    throw ScriptRanOut(std::string(why) + " (step " + std::to_string(StepCount()) + ")");
  }

  const Script& script_;
  uint64_t maxSteps_;
  size_t next_ = 0;
  Screen lastScreen_;
};

std::map<std::string, std::string> ReadFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = readdir(dir)) {
    const std::string path = directory + "/" + entry->d_name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry->d_name] = bytes.str();
  }
  closedir(dir);
  return files;
}

void RemoveTree(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      RemoveTree(path);
    } else {
      unlink(path.c_str());
    }
  }
  closedir(dir);
  rmdir(directory.c_str());
}

}  // namespace

ScriptedRun::ScriptedRun(ScriptedRun&& other) noexcept { *this = std::move(other); }

ScriptedRun& ScriptedRun::operator=(ScriptedRun&& other) noexcept {
  if (this != &other) {
    if (ownsDirectory_) RemoveTree(directory);
    outcome = std::move(other.outcome);
    ranOut = other.ranOut;
    ranOutWhere = std::move(other.ranOutWhere);
    keysLeft = other.keysLeft;
    directory = std::move(other.directory);
    files = std::move(other.files);
    ownsDirectory_ = std::exchange(other.ownsDirectory_, false);
  }
  return *this;
}

ScriptedRun::~ScriptedRun() {
  if (ownsDirectory_) RemoveTree(directory);
}

ScriptedRun RunScripted(void (*program)(), const Script& script, const ScriptedOptions& options) {
  ScriptedRun run;
  if (options.directory.empty()) {
    std::string pattern = "/tmp/varn-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    run.directory = pattern;
    run.ownsDirectory_ = true;
  } else {
    run.directory = options.directory;
  }
  const int dirFd = open(run.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) throw std::runtime_error("cannot open the run's directory");

  ScriptedBackend backend(script, options.maxSteps);
  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = options.sticks;
  setup.programName = options.programName;
  setup.directoryFd = dirFd;
  setup.system = options.system;
  try {
    run.outcome = RunProgram(setup, program);
  } catch (const ScriptRanOut& e) {
    run.ranOut = true;
    run.ranOutWhere = e.what();
    run.outcome.status = -1;
    run.outcome.screen = backend.lastScreen();
  }
  close(dirFd);
  run.keysLeft = backend.Left();
  run.files = ReadFiles(run.directory);
  return run;
}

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
