// The console backend on a real terminal: frames out through the presenter, bytes in
// through the input decoder, signals acted on at the next step.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/input_decoder.hpp"
#include "console/run.hpp"
#include "console/system.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/presenter.hpp"
#include "console/terminal/scancode_reader.hpp"
#include "console/terminal/terminal_modes.hpp"
#include "console/terminal/tty.hpp"

namespace console {

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(int inFd, int outFd, TerminalModes& modes, TerminalEnvironment environment = {},
                  System& system = RealSystem());

  // Asks what the terminal speaks (kitty keyboard flags, synchronized output, xterm's key
  // modes, which terminal it is) without waiting for the answers: they are acted on as they
  // come, and until then keys are read in the legacy encodings. Once they are in, a terminal
  // smaller than 80x25 is asked to become that large.
  void Start();

  void Step(const Screen& screen, KeyQueue& keys) override;
  // The steps up to the next clock read, but none while input flows.
  int QuietSteps() override;
  void Wait(const Screen& screen, KeyQueue& keys) override;
  void PresentFrame(const Screen& screen) override;
  bool WaitForSticks(const Screen& screen, KeyQueue& keys, std::span<const int> devices,
                     std::optional<PacingClock::time_point> deadline) override;
  PacingClock::time_point Now() override { return Clock::now(); }
  void ShowLocks(uint8_t locks) override;

  // The key that ends the program while the terminal is too small, as the size message says:
  // F1 (joygauge's own way out), or else Ctrl+C, as an interrupt. `command` names it there.
  void SetWayOut(bool endsOnF1, const std::string& command);

  const TerminalAnswers& Answers() const { return answers_; }
  // Characters outside ASCII came from the keyboard (and had no PC key). Inside tmux or screen
  // those of U+0080..U+00FF are left out: an 8-bit Alt with an ASCII key arrives as them.
  bool DroppedNonAscii() const {
    return environment_.multiplexed ? decoder_.DroppedBeyondLatin1() : decoder_.DroppedNonAscii();
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Ctrl with the key whose control character the settings suspend with: Ctrl+Z.
  bool IsSuspendKey(const KeyEvent& key) const;
  // A keystroke read, to the program's queue, or acted on here (a suspend, a console switch).
  void Deliver(const KeyEvent& key);
  void OnReply(const TerminalReply& reply);
  void ActOnAnswers();
  void ActOnSignals();
  void UpdateSize();
  void AskForFullSize();
  void Present(const Screen& screen, Clock::time_point now);
  // Reads what the terminal has sent, waiting at most `timeoutMs` (-1: until something comes)
  // or until one of `devices` is readable, which the result tells.
  bool ReadInput(int timeoutMs, Clock::time_point now, std::span<const int> devices = {});
  // A terminal that needs a redraw (resized, resumed) gets the last whole frame.
  void RedrawWholeFrame();
  [[noreturn]] void HangUp();

  int in_;
  int out_;
  TerminalModes& modes_;
  TerminalEnvironment environment_;
  TerminalAnswers answers_;
  System& system_;
  Presenter presenter_;
  InputDecoder decoder_;
  ScancodeReader reader_;     // the virtual console's keyboard in raw mode
  KeyQueue scanned_;          // keystrokes the reader has just made
  uint8_t lights_;            // the lock bits the keyboard's lights show
  KeyQueue* sink_ = nullptr;  // where decoded keys go: the program's queue while it is at hand
  bool endsOnF1_ = false;
  bool asked_ = false;            // the start-up questions went out
  bool paletteAsked_ = false;     // the palette questions went out
  bool paletteComplete_ = false;  // and their round has ended
  PaletteAnswers palette_;
  std::optional<TerminalModes::ModeId> modifyOtherKeys_;  // its undo waits for XTQMODKEYS
  // The size the terminal had before we asked for 80x25, the size asked for, and the mode
  // whose undo gives the old size back while the terminal still has the one asked for.
  struct SizeRequest {
    TerminalSize before;
    TerminalSize asked;
    TerminalModes::ModeId restore = 0;
  };
  std::optional<SizeRequest> sizeRequest_;
  int emptyReads_ = 0;  // reads in a row that found nothing although the terminal was readable
  uint64_t presentedVersion_ = UINT64_MAX;
  std::optional<Screen> wholeFrame_;  // the last whole frame of a live display
  std::vector<pollfd> pollFds_;
  Clock::time_point lastFrame_{};
  Clock::time_point lastInputCheck_{};
  bool inputFlowing_ = false;  // the last input check brought bytes
  int unclockedSteps_ = 0;
  int stepsPerClockRead_ = 1;
  Clock::time_point lastClockRead_{};
  Clock::time_point lastByte_{};
};

}  // namespace console
