#include "console/terminal/tty.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/terminal/signals.hpp"

namespace console {

namespace {

// Until `fd` takes more, a signal arrives (through its wake-up pipe) or `ms` pass (-1: no
// limit). False on a failed wait.
bool WaitWritable(System& system, int fd, int ms) {
  pollfd fds[2] = {{fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
  const int ready = system.Poll(fds, 2, ms);
  if (ready < 0) return errno == EINTR;
  // The flags the handlers set stay for the backend; only the wake-up is used up here.
  if ((fds[1].revents & POLLIN) != 0) DrainSignalWake();
  return true;
}

bool Full(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

}  // namespace

int OpenOwnOutput(System& system, int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return system.OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
}

bool WriteAll(System& system, int fd, std::string_view bytes, size_t* written) {
  size_t ignored = 0;
  size_t& count = written != nullptr ? *written : ignored;
  count = 0;
  while (!bytes.empty()) {
    // A terminal that takes nothing (XOFF, a paused pane) must not hold off a signal.
    if (InterruptRequested()) {
      errno = EINTR;
      return false;
    }
    const ssize_t n = system.Write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      count += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && Full(errno)) {
      if (!WaitWritable(system, fd, -1)) return false;
      continue;
    }
    if (n == 0) errno = EIO;  // a write that takes nothing will never finish
    return false;
  }
  return true;
}

bool WriteWithin(System& system, int fd, std::string_view bytes, int ms, size_t* written) {
  using std::chrono::steady_clock;
  size_t ignored = 0;
  size_t& count = written != nullptr ? *written : ignored;
  count = 0;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(ms);
  while (!bytes.empty()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return false;
    // Asked first, so that even a descriptor that blocks is written only when it takes bytes.
    pollfd p{fd, POLLOUT, 0};
    const int ready = system.Poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    const ssize_t n = system.Write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      count += static_cast<size_t>(n);
    } else if (n == 0 || (errno != EINTR && !Full(errno))) {
      return false;
    }
  }
  return true;
}

void DeliverInBackground(int fd, const std::string& bytes) {
  // Everything the new process needs is made here: between fork and exit it calls only
  // async-signal-safe functions.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return;
  const pid_t middle = ::fork();
  if (middle == 0) {
    // The middle process ends at once, so the writer belongs to init, not to us.
    if (::fork() != 0) ::_exit(0);
    // A session of its own: no job control stops it, no hang-up of the shell's ends it.
    (void)::setsid();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE})
      (void)::sigaction(sig, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    // A blocking descriptor of its own: the write waits in the kernel, ahead of later ones.
    int out = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (out < 0) out = fd;
    (void)!::write(started[1], "", 1);
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(out, data, left);
      if (n > 0) {
        data += n;
        left -= static_cast<size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{out, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
      } else if (!(n < 0 && errno == EINTR)) {
        break;  // hung up
      }
    }
    ::_exit(0);
  }
  ::close(started[1]);
  if (middle > 0) {
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // Until the writer is about to write, and a moment for it to be inside the write.
    pollfd p{started[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char byte;
      (void)!::read(started[0], &byte, 1);
      ::usleep(2000);
    }
  }
  ::close(started[0]);
}

bool SetSettings(int fd, const termios& settings, bool now) {
  if (!now && ::tcsetattr(fd, TCSADRAIN, &settings) == 0) return true;
  if (!now && errno != EINTR) return false;
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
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
