// A console driven by a script of keystrokes, for running a whole program in-process and
// reading back every cell, the cursor, the exit status and the files written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_decoder.hpp"
#include "console/keyboard.hpp"
#include "console/run.hpp"
#include "console/testing/temporary_directory.hpp"

namespace console::testing {

class Script {
 public:
  Script& Key(PcKey key, uint8_t mods = 0);
  // ASCII typed as a US keyboard types it ("y", "Y" is Shift+Y, "\r" Enter, "3.5\r").
  Script& Type(std::string_view text);
  // A raw (character, scan code) pair, stored in the keyboard buffer as it is.
  Script& Pair(uint8_t ch, uint8_t scan);
  // Bytes as a terminal sends them, through the terminal input decoder (a lone Esc at the
  // end of the bytes times out as Esc), read as `dialect` means them.
  Script& Terminal(std::string_view bytes, KeyDialect dialect = KeyDialect::Xterm);
  // The items after this arrive only once the run has made `step` console operations (they
  // are typed while the program is busy, rather than all ahead).
  Script& AtStep(uint64_t step);
  // The items of `more` after these, with the steps they were given.
  Script& Append(const Script& more);

  struct Item {
    KeyEvent event;
    uint64_t step = 0;
  };
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
  uint64_t step_ = 0;
};

// Thrown inside the run when the program waits for a key the script does not have.
struct ScriptRanOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptedOptions {
  std::string programName = "VARNCFG";
  StickSource* sticks = nullptr;
  System* system = nullptr;  // the output file's system calls; none: the real ones
  // Stops a run that never waits for a key (the tester) and never ends: ScriptRanOut.
  uint64_t maxSteps = 20'000'000;
  // Existing directory for the run's files; empty: a fresh temporary directory, removed
  // when the result is destroyed.
  std::string directory;
  // Sees every whole frame a live stick display presents.
  std::function<void(const Screen&)> onFrame;
};

struct ScriptedRun {
  RunOutcome outcome;
  bool ranOut = false;  // the program asked for more keys than the script had
  std::string ranOutWhere;
  size_t keysLeft = 0;          // script items never delivered
  uint64_t frames = 0;          // whole frames presented
  std::vector<uint8_t> lights;  // the lock bits the lights were told to show, in order
  std::string directory;
  std::map<std::string, std::string> files;  // every regular file in the directory after the run

 private:
  friend ScriptedRun RunScripted(const std::function<void()>&, const Script&,
                                 const ScriptedOptions&);
  TemporaryDirectory ownDirectory_;  // when the options named none
};

ScriptedRun RunScripted(const std::function<void()>& program, const Script& script,
                        const ScriptedOptions& options = {});

// The screen as 25 lines of UTF-8 glyphs, for failure messages.
std::string ScreenText(const Screen& screen);

}  // namespace console::testing
