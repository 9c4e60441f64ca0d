// Watches a joygauge run on an 80x25 pseudo-terminal and prints one row of figures, for
// bench/joygauge_bench.sh:
//
//   joygauge_bench_watch NAME SECONDS MOVES-LOG|- PROGRAM [ARG]...
//   joygauge_bench_watch --poll-loop     (as PROGRAM: wakes 60 times a second and does
//                                         nothing else until F1, the machine's floor)
//
// The output is read as it comes and decoded by a terminal emulator (libvterm); after each
// read the four marker rows are looked at. Measured over SECONDS after a second of start-up:
//   cpu       time on a CPU of the program's threads, as a share of one core (the driver's
//             "stick-mover" thread, which only stands in for the user, left out)
//   wake/s    voluntary context switches of the same threads a second: each is a sleep, so
//             a wake-up
//   preempt/s involuntary ones: the threads were running and something else (the terminal
//             woken by a frame, say) took the CPU
//   bytes/s   written to the terminal
//   frames/s  reads of output (the tester writes each frame whole, in one write)
//   missing   share of the time some marker row does not show exactly one marker
//   latency   from a move the driver logged (MOVES-LOG) to the first read after which the
//             marker stands in the move's column: median, 95th percentile, maximum
// Then F1 ends the program.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pty/vterm_view.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<int, 4> kMarkerRows{7, 8, 16, 17};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ThreadCost {
  double cpuSeconds = 0;
  long long wakeUps = 0;
  long long preempted = 0;
};

// Summed over the process's threads but the bench's own mover.
ThreadCost Cost(pid_t pid) {
  ThreadCost cost;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (dir == nullptr) return cost;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::string name = ReadText(task + "/comm");
    if (name.starts_with("stick-mover")) continue;
    long long onCpuNs = 0;
    std::istringstream(ReadText(task + "/schedstat")) >> onCpuNs;
    cost.cpuSeconds += static_cast<double>(onCpuNs) / 1e9;
    std::istringstream status(ReadText(task + "/status"));
    for (std::string line; std::getline(status, line);) {
      const long long n = std::atoll(line.substr(line.find(':') + 1).c_str());
      if (line.starts_with("voluntary_ctxt_switches:")) cost.wakeUps += n;
      if (line.starts_with("nonvoluntary_ctxt_switches:")) cost.preempted += n;
    }
  }
  ::closedir(dir);
  return cost;
}

// The marker column of each axis, or 0 where its row does not show exactly one marker.
std::array<int, 4> Markers(const pty_test::VtermView& view) {
  std::array<int, 4> columns{};
  for (size_t axis = 0; axis < 4; ++axis) {
    int found = 0;
    int count = 0;
    for (int column = 1; column <= 76; ++column) {
      const char32_t ch = view.At(kMarkerRows[axis], column).ch;
      if (ch == U' ') continue;
      ++count;
      if (ch == (axis % 2 == 0 ? U'X' : U'Y')) found = column;
    }
    columns[axis] = count == 1 ? found : 0;
  }
  return columns;
}

struct Seen {
  Clock::time_point at;
  std::array<int, 4> markers;
};

struct Moved {
  Clock::time_point at;
  int axis;
  int value;
};

std::vector<Moved> ReadMoves(const std::string& path) {
  std::vector<Moved> moves;
  std::ifstream in(path);
  long long ns = 0;
  int axis = 0;
  int value = 0;
  while (in >> ns >> axis >> value)
    moves.push_back({Clock::time_point(std::chrono::nanoseconds(ns)), axis, value});
  return moves;
}

int MarkerColumn(int v) { return static_cast<int>(std::nearbyint(v / 4.0 + 9.0)); }

double Percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return NAN;
  const size_t at = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1;
  return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

// What 60 wake-ups a second cost on this machine with no work at all.
int PollLoop() {
  termios raw{};
  ::tcgetattr(STDIN_FILENO, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 17) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0 ||
        std::string_view(buffer, static_cast<size_t>(n)).find("\x1bOP") != std::string_view::npos)
      return 0;
  }
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--poll-loop") return PollLoop();
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s NAME SECONDS MOVES-LOG|- PROGRAM [ARG]...\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  const double seconds = std::atof(argv[2]);
  const std::string movesLog = argv[3];

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("COLORTERM");
    ::execv(argv[4], argv + 4);
    ::_exit(127);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  pty_test::VtermView view(80, 25);
  std::vector<Seen> seen;
  size_t bytes = 0;
  const Clock::time_point start = Clock::now();
  const Clock::time_point t0 = start + std::chrono::seconds(1);
  const Clock::time_point t1 =
      t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  ThreadCost cost0;
  bool costTaken = false;
  for (Clock::time_point now = start; now < t1; now = Clock::now()) {
    if (!costTaken && now >= t0) {
      cost0 = Cost(pid);
      costTaken = true;
      seen.push_back({now, Markers(view)});  // what shows as the window opens
    }
    const auto until = costTaken ? t1 : t0;
    pollfd p{master, POLLIN, 0};
    const int wait =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    if (::poll(&p, 1, std::max(wait, 0)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    const Clock::time_point at = Clock::now();
    view.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    const std::string answers = view.TakeAnswers();
    if (!answers.empty()) (void)!::write(master, answers.data(), answers.size());
    if (at < t0) continue;
    bytes += static_cast<size_t>(n);
    seen.push_back({at, Markers(view)});
  }
  const ThreadCost cost1 = Cost(pid);
  const Clock::time_point end = Clock::now();

  (void)!::write(master, "\x1bOP", 3);  // F1
  int status = -1;
  for (int i = 0; i < 500; ++i) {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    status = -1;
    ::usleep(10'000);
  }
  if (status == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ::close(master);

  const double wall = Seconds(end - t0);
  double missing = 0;
  int frames = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const Clock::time_point next = i + 1 < seen.size() ? seen[i + 1].at : end;
    const auto& m = seen[i].markers;
    if (std::find(m.begin(), m.end(), 0) != m.end()) missing += Seconds(next - seen[i].at);
    if (i > 0) ++frames;  // the first is the window's opening, not a read
  }

  std::string latency = "-";
  if (movesLog != "-") {
    std::vector<double> ms;
    int lost = 0;
    for (const Moved& move : ReadMoves(movesLog)) {
      if (move.at < t0 || move.at > t1 - std::chrono::milliseconds(100)) continue;
      const auto shown = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
        return s.at >= move.at &&
               s.markers[static_cast<size_t>(move.axis)] == MarkerColumn(move.value);
      });
      if (shown == seen.end()) {
        ++lost;
      } else {
        ms.push_back(Seconds(shown->at - move.at) * 1000.0);
      }
    }
    std::sort(ms.begin(), ms.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f ms (%zu moves%s)", Percentile(ms, 0.5),
                  Percentile(ms, 0.95), ms.empty() ? NAN : ms.back(), ms.size(),
                  lost > 0 ? (", " + std::to_string(lost) + " never shown").c_str() : "");
    latency = text;
  }

  // A program that never showed a marker has no share missing.
  const bool markersShown = std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
    return std::any_of(s.markers.begin(), s.markers.end(), [](int c) { return c != 0; });
  });
  char missingText[16] = "       -";
  if (markersShown) std::snprintf(missingText, sizeof missingText, "%8.2f", 100.0 * missing / wall);
  const bool ended = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%-30s %6.2f %7.1f %9.1f %8.0f %7.1f %s   %s%s\n", name.c_str(),
              100.0 * (cost1.cpuSeconds - cost0.cpuSeconds) / wall,
              static_cast<double>(cost1.wakeUps - cost0.wakeUps) / wall,
              static_cast<double>(cost1.preempted - cost0.preempted) / wall,
              static_cast<double>(bytes) / wall, frames / wall, missingText, latency.c_str(),
              ended ? "" : "   (F1 did not end it)");
  return ended ? 0 : 1;
}
