// The console backend on a real terminal: frames out through the presenter, bytes in
// through the input decoder, signals acted on at the next step.
#pragma once

#include <chrono>
#include <cstdint>

#include "console/input_decoder.hpp"
#include "console/run.hpp"
#include "console/system.hpp"
#include "console/terminal/presenter.hpp"
#include "console/terminal/terminal_modes.hpp"

namespace console {

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(int inFd, int outFd, TerminalModes& modes, System& system = RealSystem());

  // Asks what the terminal speaks (kitty keyboard flags, synchronized output), waiting at
  // most about 200 ms for answers. Keys typed meanwhile are kept for the program.
  struct Answers {
    bool kittyKeyboard = false;
    bool synchronizedOutput = false;
  };
  Answers QueryTerminal();
  void SetCapabilities(TerminalCapabilities capabilities);

  void Step(const Screen& screen, KeyQueue& keys) override;
  void Wait(const Screen& screen, KeyQueue& keys) override;

 private:
  using Clock = std::chrono::steady_clock;

  void ActOnSignals();
  void UpdateSize();
  void Present(const Screen& screen, Clock::time_point now);
  // Reads what the terminal has sent, waiting at most `timeoutMs` (-1: until something comes).
  void ReadInput(int timeoutMs, Clock::time_point now);
  void TakeEarlyKeys(KeyQueue& keys);
  [[noreturn]] void HangUp();

  int in_;
  int out_;
  TerminalModes& modes_;
  System& system_;
  Presenter presenter_;
  InputDecoder decoder_;
  KeyQueue early_;            // keys that came before the program's queue was at hand
  KeyQueue* sink_ = &early_;  // where decoded keys go
  bool inQuery_ = false;
  bool deviceAttributesSeen_ = false;
  Answers answers_;
  uint64_t presentedVersion_ = UINT64_MAX;
  Clock::time_point lastFrame_{};
  Clock::time_point lastInputCheck_{};
  Clock::time_point lastByte_{};
};

}  // namespace console
