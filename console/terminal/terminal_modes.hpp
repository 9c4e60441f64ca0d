// The terminal's modes as an undo stack: every mode turned on is remembered with the bytes
// that turn it off, and leaving undoes them last first, then puts the settings back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "console/system.hpp"

namespace console {

class TerminalModes {
 public:
  TerminalModes(int inFd, int outFd, System& system = RealSystem())
      : in_(inFd), out_(outFd), system_(system) {}
  ~TerminalModes() { Leave(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Raw settings made from the terminal's current ones; false (errno set) if it refuses.
  bool EnterRaw();
  // Sends `on` now and `off` when leaving. False when the terminal takes no output.
  bool Enter(std::string_view on, std::string_view off);
  // The mode entered last, and a new way of leaving it: the terminal told later what it had.
  using ModeId = size_t;
  ModeId LastEntered() const { return modes_.size() - 1; }
  void SetUndo(ModeId mode, std::string_view off);
  // Everything undone, last first: the terminal is as it was before. A terminal slow to take
  // the undo bytes is waited for, but not once a terminating signal or a suspend waits: then
  // Leave goes on as LeaveAtOnce.
  void Leave();
  // Leave without waiting on a terminal that takes no output (XOFF, a paused pane, a console
  // held by Scroll Lock): the settings are put back at once, and the undo bytes reach the
  // terminal once it runs again, though this process has stopped or ended by then (what it did
  // not take of ours is dropped, and the undo bytes, led by CAN, wait for it in a process of
  // their own).
  void LeaveAtOnce();
  // After Leave: the terminal's settings taken afresh and every mode entered again (a
  // resumed job, whose shell may have changed the settings meanwhile).
  void Resume();
  // The raw settings put back without leaving anything (a job continued by someone else).
  void ReapplyRaw();

  // On a Linux virtual console: its keyboard sends scan codes for the run (raw mode), its
  // lights are the program's (SetKeyboardLights). Every way out puts the console's keyboard
  // mode back, gives the lights back to the console's own lock state and drops the scan codes
  // not read yet; Resume sets raw mode again. False, with nothing changed, where the input is
  // no virtual console whose keyboard types characters, or the mode cannot be set.
  bool EnterRawKeyboard();
  bool RawKeyboard() const { return keyboard_.has_value(); }
  // kNumLockBit and kCapsLockBit as the console had them when raw mode began.
  uint8_t ConsoleLocks() const { return keyboard_ ? keyboard_->consoleLocks : 0; }
  // The lights for the lock bits of the shift-state byte (kScrollLockBit, kNumLockBit,
  // kCapsLockBit).
  void SetKeyboardLights(uint8_t locks);
  // Brings virtual console `number` (1 is tty1) to the front.
  void SwitchConsole(int number);
  // Whether `fd` is a Linux virtual console.
  static bool IsVirtualConsole(int fd, System& system = RealSystem());

  // The character the terminal's settings suspend with (Ctrl+Z), if they have one.
  std::optional<uint8_t> SuspendCharacter() const;

  // From a crash-signal handler: only write() and tcsetattr() of bytes prepared beforehand.
  static void EmergencyRestore();

 private:
  struct Mode {
    std::string on;
    std::string off;
  };
  // What leaves every mode, last entered first.
  std::string UndoBytes() const;
  void LeaveSettings(bool now);
  bool SetRawKeyboard();
  void LeaveKeyboard();
  // The undo bytes to a terminal that has not taken them within a moment.
  void DeliverUndo(const std::string& undo);
  void Publish();

  int in_;
  int out_;
  System& system_;
  std::optional<termios> original_;
  std::vector<Mode> modes_;
  struct Keyboard {
    int mode;              // the console's keyboard mode before ours
    uint8_t consoleLocks;  // its lock state then
    uint8_t lights;        // the lock bits the lights show now
  };
  std::optional<Keyboard> keyboard_;
  bool active_ = false;
  bool shown_ = false;  // some of the modes' bytes went to the terminal since it was last left
};

}  // namespace console
