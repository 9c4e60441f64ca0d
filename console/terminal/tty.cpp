#include "console/terminal/tty.hpp"

#include <cerrno>

#include <sys/ioctl.h>
#include <unistd.h>

namespace console {

bool WriteAll(System& system, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = system.Write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone left the descriptor non-blocking: wait until the terminal takes more.
      pollfd p{fd, POLLOUT, 0};
      if (system.Poll(&p, 1, 100) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n == 0) errno = EIO;  // a write that takes nothing will never finish
    return false;
  }
  return true;
}

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

termios RawTermios(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  return t;
}

}  // namespace console
