#include "console/terminal/terminal_backend.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "console/terminal/signals.hpp"
#include "console/terminal/tty.hpp"
#include "console/terminal/vt.hpp"

namespace console {
namespace {

using std::chrono::milliseconds;

// The tester steps millions of times a second; frames and input checks are paced by time.
constexpr auto kFrameInterval = milliseconds(16);
constexpr auto kInputCheckInterval = milliseconds(1);
constexpr auto kQueryTimeout = milliseconds(200);

// Kitty keyboard flags, the current ones, synchronized output, then primary device
// attributes, which every terminal answers and so ends the round.
std::string QueryBytes() {
  std::string query(vt::kQueryKittyFlags);
  query += vt::kQuerySynchronizedOutput;
  query += vt::kQueryDeviceAttributes;
  return query;
}

// Decoded keys go to the program's queue while it is at hand, else into our own.
class SinkScope {
 public:
  SinkScope(KeyQueue*& sink, KeyQueue& keys) : sink_(sink), previous_(sink) { sink = &keys; }
  ~SinkScope() { sink_ = previous_; }
  SinkScope(const SinkScope&) = delete;
  SinkScope& operator=(const SinkScope&) = delete;

 private:
  KeyQueue*& sink_;
  KeyQueue* previous_;
};

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline,
                     std::chrono::steady_clock::time_point now) {
  if (now >= deadline) return 0;
  const auto left = std::chrono::ceil<milliseconds>(deadline - now).count();
  return static_cast<int>(std::min<long long>(left, 1000));
}

}  // namespace

TerminalBackend::TerminalBackend(int inFd, int outFd, TerminalModes& modes, System& system)
    : in_(inFd),
      out_(outFd),
      modes_(modes),
      system_(system),
      decoder_([this](KeyEvent key) { sink_->push_back(key); },
               [this](TerminalReply reply) {
                 if (!inQuery_) return;
                 if (reply.kind == TerminalReply::Kind::KeyboardFlags)
                   answers_.kittyKeyboard = true;
                 if (reply.kind == TerminalReply::Kind::ModeReport && reply.mode == 2026)
                   answers_.synchronizedOutput = reply.value == 1 || reply.value == 2;
                 if (reply.kind == TerminalReply::Kind::DeviceAttributes)
                   deviceAttributesSeen_ = true;
               }) {
  UpdateSize();
  // The program's first steps draw its first screen; showing the blank one before it would
  // only flash.
  lastFrame_ = Clock::now();
}

TerminalBackend::Answers TerminalBackend::QueryTerminal() {
  if (!WriteAll(system_, out_, QueryBytes())) return answers_;
  inQuery_ = true;
  const auto deadline = Clock::now() + kQueryTimeout;
  for (auto now = Clock::now(); !deviceAttributesSeen_ && now < deadline; now = Clock::now()) {
    pollfd p{in_, POLLIN, 0};
    const int ready = system_.Poll(&p, 1, MillisecondsLeft(deadline, now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) break;
    char buffer[512];
    const ssize_t n = system_.Read(in_, buffer, sizeof buffer);
    if (n <= 0) break;
    decoder_.Add(std::string_view(buffer, static_cast<size_t>(n)));
    lastByte_ = Clock::now();
  }
  inQuery_ = false;
  return answers_;
}

void TerminalBackend::SetCapabilities(TerminalCapabilities capabilities) {
  presenter_ = Presenter(capabilities);
  UpdateSize();
  presentedVersion_ = UINT64_MAX;
}

void TerminalBackend::UpdateSize() {
  if (auto size = QueryTerminalSize(out_)) presenter_.SetSize(size->columns, size->rows);
}

void TerminalBackend::HangUp() { throw ProgramEnd{128 + SIGHUP, SIGHUP}; }

void TerminalBackend::ActOnSignals() {
  signal_state::any = 0;
  if (const int sig = TerminatingSignal()) throw ProgramEnd{128 + sig, sig};
  if (TakeSuspendRequest()) {
    modes_.Leave();
    StopForJobControl();
    modes_.Resume();
    (void)TakeContinued();
    UpdateSize();
    presenter_.Invalidate();
  }
  if (TakeContinued()) {
    // Continued without our own stop (SIGSTOP from outside): the settings may have changed.
    modes_.ReapplyRaw();
    UpdateSize();
    presenter_.Invalidate();
  }
  if (TakeResized()) {
    UpdateSize();
    presenter_.Invalidate();
  }
}

void TerminalBackend::TakeEarlyKeys(KeyQueue& keys) {
  keys.insert(keys.end(), early_.begin(), early_.end());
  early_.clear();
}

void TerminalBackend::Present(const Screen& screen, Clock::time_point now) {
  if (screen.Version() == presentedVersion_ && !presenter_.Dirty()) return;
  const std::string frame = presenter_.Frame(screen);
  presentedVersion_ = screen.Version();
  lastFrame_ = now;
  if (!frame.empty() && !WriteAll(system_, out_, frame)) HangUp();
}

void TerminalBackend::ReadInput(int timeoutMs, Clock::time_point now) {
  if (decoder_.Pending()) {
    const auto due = lastByte_ + milliseconds(kEscapeTimeoutMs);
    const int left = MillisecondsLeft(due, now);
    timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
  }
  pollfd fds[2] = {{in_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const int ready = system_.Poll(fds, 2, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return;
    HangUp();
  }
  if ((fds[1].revents & POLLIN) != 0) DrainSignalWake();
  if ((fds[0].revents & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = system_.Read(in_, buffer, sizeof buffer);
    // Readable yet nothing to read is the end of input: the terminal has hung up.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) HangUp();
    if (n > 0) {
      decoder_.Add(std::string_view(buffer, static_cast<size_t>(n)));
      lastByte_ = Clock::now();
      return;
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    HangUp();
  }
  if (decoder_.Pending() && Clock::now() - lastByte_ >= milliseconds(kEscapeTimeoutMs))
    decoder_.Timeout();
}

void TerminalBackend::Step(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
  if (!early_.empty()) TakeEarlyKeys(keys);
  const auto now = Clock::now();
  if (now - lastInputCheck_ >= kInputCheckInterval) {
    lastInputCheck_ = now;
    const SinkScope scope(sink_, keys);
    ReadInput(0, now);
  }
  if (now - lastFrame_ >= kFrameInterval) Present(screen, now);
}

void TerminalBackend::Wait(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
  if (!early_.empty()) {
    TakeEarlyKeys(keys);
    return;
  }
  const auto now = Clock::now();
  Present(screen, now);
  {
    const SinkScope scope(sink_, keys);
    ReadInput(-1, now);
  }
  lastInputCheck_ = Clock::now();
  if (SignalArrived()) ActOnSignals();
}

}  // namespace console
