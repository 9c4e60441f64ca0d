// The few system calls on the terminal device that need care: whole writes, the window size
// and the raw-mode settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

#include "console/system.hpp"

namespace console {

// A descriptor of our own on the terminal that `fd` writes to, non-blocking, so that no write
// waits inside the kernel, where a signal cannot end it; -1 when the terminal cannot be opened
// afresh (then writes go to `fd` itself).
int OpenOwnOutput(System& system, int fd);

// Writes all of `bytes`, going on after EINTR and short writes; on a non-blocking descriptor
// that is full it waits in poll for the terminal or a signal. False on any other failure,
// with errno kept (EIO: the terminal hung up), and with EINTR once a terminating signal or a
// suspend waits to be acted on (InterruptRequested), however little was written.
// `written`, where given, counts what went out, also of a write that failed.
bool WriteAll(System& system, int fd, std::string_view bytes, size_t* written = nullptr);
// As much of `bytes` as the terminal takes within `ms` milliseconds, whatever signal waits:
// the way out when the terminal may have stopped taking output. False when not all went.
bool WriteWithin(System& system, int fd, std::string_view bytes, int ms, size_t* written = nullptr);

// Hands `bytes` to a process of their own that writes them to the terminal `fd` is on once it
// takes output again (or gives up when it hangs up), and returns at once. Its write began
// before this returns, so the kernel passes them on ahead of any later writer's (the shell's
// prompt). The process is no child of ours: nothing is left to reap.
void DeliverInBackground(int fd, const std::string& bytes);

// tcsetattr after the output drains, or at once when a signal cuts the wait short or `now`.
bool SetSettings(int fd, const termios& settings, bool now = false);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};
std::optional<TerminalSize> QueryTerminalSize(int fd);

// The settings the programs run under, made from the terminal's own: no line editing, no echo,
// no flow control, no output processing, reads that never block (poll decides). Signals stay
// on, but Ctrl+C and Ctrl+\ are plain keys, as on the PC; Ctrl+Z still suspends.
termios RawTermios(termios settings);

}  // namespace console
