// The few system calls on the terminal device that need care: whole writes, the window size
// and the raw-mode settings.
#pragma once

#include <optional>
#include <string_view>

#include <termios.h>

#include "console/system.hpp"

namespace console {

// Writes all of `bytes`, going on after EINTR, EAGAIN and short writes. False on any other
// failure, with errno kept (EIO: the terminal hung up).
bool WriteAll(System& system, int fd, std::string_view bytes);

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
