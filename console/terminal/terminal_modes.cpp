#include "console/terminal/terminal_modes.hpp"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "console/terminal/tty.hpp"

namespace console {
namespace {

// What EmergencyRestore needs, kept ready so that a handler only calls two async-signal-safe
// functions. Disarmed while it is being changed.
struct Emergency {
  char bytes[512];
  size_t size = 0;
  termios settings{};
  bool hasSettings = false;
  int in = -1;
  int out = -1;
};
Emergency emergency;
volatile sig_atomic_t emergencyArmed = 0;

// How long the way out waits for a terminal that takes no output.
constexpr int kUndoWithinMs = 50;

}  // namespace

bool TerminalModes::EnterRaw() {
  termios current{};
  if (::tcgetattr(in_, &current) != 0) return false;
  const termios raw = RawTermios(current);
  if (!SetSettings(in_, raw)) return false;
  original_ = current;
  active_ = true;
  Publish();
  return true;
}

bool TerminalModes::Enter(std::string_view on, std::string_view off) {
  modes_.push_back({std::string(on), std::string(off)});
  active_ = true;
  Publish();
  return WriteAll(system_, out_, on);
}

void TerminalModes::SetUndo(ModeId mode, std::string_view off) {
  if (mode >= modes_.size()) return;
  modes_[mode].off = off;
  Publish();
}

void TerminalModes::Leave() {
  if (!active_) return;
  emergencyArmed = 0;
  active_ = false;
  // A terminal that hung up takes nothing; there is nothing to do then. A write that gave
  // way to a signal is made again from the start, without waiting: the first ESC ends a
  // sequence cut short.
  const std::string undo = UndoBytes();
  const bool interrupted = !WriteAll(system_, out_, undo) && errno == EINTR;
  if (interrupted) undoOwed_ = !WriteWithin(system_, out_, undo, kUndoWithinMs);
  LeaveSettings(interrupted);
}

void TerminalModes::LeaveAtOnce() {
  if (!active_) return;
  emergencyArmed = 0;
  active_ = false;
  undoOwed_ = !WriteWithin(system_, out_, UndoBytes(), kUndoWithinMs);
  LeaveSettings(true);
}

void TerminalModes::LeaveSettings(bool now) {
  if (original_) (void)SetSettings(in_, *original_, now);
}

void TerminalModes::Resume() {
  if (active_) return;
  termios current{};
  if (original_ && ::tcgetattr(in_, &current) == 0) {
    original_ = current;
    (void)SetSettings(in_, RawTermios(current));
  }
  // A terminal that took no output when we left is still in our modes: leave them first, so
  // that it is in a known state.
  std::string on = undoOwed_ ? UndoBytes() : std::string();
  undoOwed_ = false;
  for (const Mode& mode : modes_) on += mode.on;
  active_ = true;
  Publish();
  (void)WriteAll(system_, out_, on);
}

void TerminalModes::ReapplyRaw() {
  if (!active_ || !original_) return;
  (void)SetSettings(in_, RawTermios(*original_));
}

std::optional<uint8_t> TerminalModes::SuspendCharacter() const {
  if (!original_ || (original_->c_lflag & ISIG) == 0) return std::nullopt;
  const cc_t suspend = original_->c_cc[VSUSP];
  if (suspend == _POSIX_VDISABLE) return std::nullopt;
  return static_cast<uint8_t>(suspend);
}

std::string TerminalModes::UndoBytes() const {
  std::string undo;
  for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) undo += it->off;
  return undo;
}

void TerminalModes::Publish() {
  emergencyArmed = 0;
  const std::string undo = UndoBytes();
  const size_t size = std::min(undo.size(), sizeof emergency.bytes);
  std::memcpy(emergency.bytes, undo.data(), size);
  emergency.size = size;
  emergency.hasSettings = original_.has_value();
  if (original_) emergency.settings = *original_;
  emergency.in = in_;
  emergency.out = out_;
  emergencyArmed = active_ ? 1 : 0;
}

void TerminalModes::EmergencyRestore() {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  if (emergency.size > 0) (void)!::write(emergency.out, emergency.bytes, emergency.size);
  if (emergency.hasSettings) (void)::tcsetattr(emergency.in, TCSANOW, &emergency.settings);
}

}  // namespace console
