#include "console/terminal/terminal_modes.hpp"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/bios_layout.hpp"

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
  int keyboardMode = -1;     // the console's keyboard mode to put back, -1 for none
  System* system = nullptr;  // for the keyboard's calls: the real one makes them directly
};
Emergency emergency;
volatile sig_atomic_t emergencyArmed = 0;

// How long the way out waits for a terminal that takes no output.
constexpr int kUndoWithinMs = 50;

// Any value above the three light bits gives the lights back to the console's lock state.
constexpr unsigned long kConsoleLights = 0xFF;

unsigned long LightsOf(uint8_t locks) {
  unsigned long lights = 0;
  if (locks & kScrollLockBit) lights |= LED_SCR;
  if (locks & kNumLockBit) lights |= LED_NUM;
  if (locks & kCapsLockBit) lights |= LED_CAP;
  return lights;
}

uint8_t LocksOf(unsigned flags) {
  uint8_t locks = 0;
  if (flags & LED_SCR) locks |= kScrollLockBit;
  if (flags & LED_NUM) locks |= kNumLockBit;
  if (flags & LED_CAP) locks |= kCapsLockBit;
  return locks;
}

unsigned long Pointer(void* p) { return reinterpret_cast<unsigned long>(p); }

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
  size_t written = 0;
  const bool ok = WriteAll(system_, out_, on, &written);
  shown_ = shown_ || written > 0;
  return ok;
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
  LeaveKeyboard();
  // A terminal that hung up takes nothing; there is nothing to do then. A write that gave
  // way to a signal is made again from the start, without waiting: the first ESC ends a
  // sequence cut short. A terminal that never got a byte of ours has nothing to undo.
  bool interrupted = false;
  if (shown_) {
    const std::string undo = UndoBytes();
    interrupted = !WriteAll(system_, out_, undo) && errno == EINTR;
    if (interrupted) DeliverUndo(undo);
    shown_ = false;
  }
  LeaveSettings(interrupted);
}

void TerminalModes::LeaveAtOnce() {
  if (!active_) return;
  emergencyArmed = 0;
  active_ = false;
  LeaveKeyboard();
  if (shown_) DeliverUndo(UndoBytes());
  shown_ = false;
  LeaveSettings(true);
}

void TerminalModes::DeliverUndo(const std::string& undo) {
  if (WriteWithin(system_, out_, undo, kUndoWithinMs)) return;
  // What the terminal has not taken of ours (a frame cut short) is dropped; CAN ends whatever
  // sequence it was in the middle of; the undo bytes follow, all of them, as it is unknown
  // how many of the first go it kept.
  (void)::tcflush(out_, TCOFLUSH);
  std::string bytes = "\x18" + undo;
  size_t written = 0;
  if (WriteWithin(system_, out_, bytes, 1, &written)) return;
  bytes.erase(0, written);
  // A stopped terminal (XOFF, Scroll Lock) buffers nothing: a process of its own waits in
  // the write until the terminal runs again, this one stopping or ending meanwhile.
  if (::isatty(out_)) DeliverInBackground(out_, bytes);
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
  if (keyboard_) (void)SetRawKeyboard();
  std::string on;
  for (const Mode& mode : modes_) on += mode.on;
  active_ = true;
  Publish();
  size_t written = 0;
  (void)WriteAll(system_, out_, on, &written);
  shown_ = written > 0;
}

void TerminalModes::ReapplyRaw() {
  if (!active_) return;
  if (original_) (void)SetSettings(in_, RawTermios(*original_));
  // Whoever stopped us may have set the keyboard's mode meanwhile (kbd_mode).
  if (keyboard_) (void)system_.Ioctl(in_, KDSKBMODE, K_RAW);
}

// ---- The virtual console's keyboard ----

bool TerminalModes::IsVirtualConsole(int fd, System& system) {
  int mode = 0;
  return system.Ioctl(fd, KDGKBMODE, Pointer(&mode)) == 0;
}

bool TerminalModes::EnterRawKeyboard() {
#if defined(__i386__) || defined(__x86_64__)
  int mode = 0;
  if (keyboard_ || system_.Ioctl(in_, KDGKBMODE, Pointer(&mode)) != 0) return false;
  // Raw or off: another program reads this keyboard's scan codes or events.
  if (mode != K_XLATE && mode != K_UNICODE) return false;
  char flags = 0;
  const uint8_t locks = system_.Ioctl(in_, KDGKBLED, Pointer(&flags)) == 0
                            ? LocksOf(static_cast<unsigned char>(flags))
                            : kShiftStateAtStart;
  keyboard_ = Keyboard{mode, static_cast<uint8_t>(locks & (kNumLockBit | kCapsLockBit)),
                       static_cast<uint8_t>((locks & (kNumLockBit | kCapsLockBit)) |
                                            (kShiftStateAtStart & kScrollLockBit))};
  if (!SetRawKeyboard()) {
    keyboard_.reset();
    return false;
  }
  Publish();
  return true;
#else
  // Elsewhere raw mode sends the kernel's key numbers, not the PC's scan codes.
  return false;
#endif
}

bool TerminalModes::SetRawKeyboard() {
  if (system_.Ioctl(in_, KDSKBMODE, K_RAW) != 0) return false;
  // What was typed before is characters, not scan codes.
  (void)system_.Ioctl(in_, TCFLSH, TCIFLUSH);
  (void)system_.Ioctl(in_, KDSETLED, LightsOf(keyboard_->lights));
  return true;
}

void TerminalModes::LeaveKeyboard() {
  if (!keyboard_) return;
  (void)system_.Ioctl(in_, KDSKBMODE, static_cast<unsigned long>(keyboard_->mode));
  (void)system_.Ioctl(in_, KDSETLED, kConsoleLights);
  // Scan codes not read yet would reach the shell as characters.
  (void)system_.Ioctl(in_, TCFLSH, TCIFLUSH);
}

void TerminalModes::SetKeyboardLights(uint8_t locks) {
  if (!keyboard_ || keyboard_->lights == locks) return;
  keyboard_->lights = locks;
  if (active_) (void)system_.Ioctl(in_, KDSETLED, LightsOf(locks));
}

void TerminalModes::SwitchConsole(int number) {
  if (keyboard_) (void)system_.Ioctl(in_, VT_ACTIVATE, static_cast<unsigned long>(number));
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
  emergency.keyboardMode = keyboard_ ? keyboard_->mode : -1;
  emergency.system = &system_;
  emergencyArmed = active_ ? 1 : 0;
}

void TerminalModes::EmergencyRestore() {
  if (!emergencyArmed) return;
  emergencyArmed = 0;
  if (emergency.keyboardMode >= 0) {
    System& system = *emergency.system;
    (void)system.Ioctl(emergency.in, KDSKBMODE, static_cast<unsigned long>(emergency.keyboardMode));
    (void)system.Ioctl(emergency.in, KDSETLED, kConsoleLights);
    (void)system.Ioctl(emergency.in, TCFLSH, TCIFLUSH);
  }
  if (emergency.size > 0) (void)!::write(emergency.out, emergency.bytes, emergency.size);
  if (emergency.hasSettings) (void)::tcsetattr(emergency.in, TCSANOW, &emergency.settings);
}

}  // namespace console
