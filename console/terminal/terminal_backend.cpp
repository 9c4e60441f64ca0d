#include "console/terminal/terminal_backend.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "console/terminal/signals.hpp"
#include "console/terminal/vt.hpp"

namespace console {
namespace {

using std::chrono::milliseconds;

// The tester steps millions of times a second; frames and input checks are paced by time.
constexpr auto kFrameInterval = milliseconds(16);
constexpr auto kInputCheckInterval = milliseconds(1);
constexpr int kEmptyReadsAtHangUp = 100;
// A clock read costs more than the rest of a step, and steps mostly come far faster than
// anything here is paced, so Step looks at the clock every few steps only: up to 1024 while
// they are quick (a few microseconds' worth), every step once they take a while (a stick
// source that waits).
constexpr int kMostStepsPerClockRead = 1024;
constexpr auto kQuickSteps = std::chrono::microseconds(100);

// Kitty keyboard flags, synchronized output, xterm's two key modes, the terminal's name and
// cursor style, which terminal it is, then primary device attributes, which every terminal
// answers and so ends the round.
std::string QueryBytes(const TerminalEnvironment& environment) {
  std::string query(vt::kQueryKittyFlags);
  query += vt::kQuerySynchronizedOutput;
  query += vt::kQueryNumLockKeypad;
  query += vt::kQueryAltSendsEscape;
  if (AsksStrings(environment)) {
    query += vt::kQueryVersion;
    query += vt::kQueryCursorStyle;
  }
  query += vt::kQuerySecondaryAttributes;
  query += vt::kQueryDeviceAttributes;
  return query;
}

// The 16 palette entries, then the device attributes that end the round.
std::string PaletteQueryBytes() {
  std::string query;
  for (int index = 0; index < 16; ++index) query += "\x1b]4;" + std::to_string(index) + ";?\a";
  query += vt::kQueryDeviceAttributes;
  return query;
}

// DECSCUSR's style in a DECRQSS answer: "2 q".
std::optional<int> CursorStyleOf(const std::string& setting) {
  if (setting.size() != 3 || setting[1] != ' ' || setting[2] != 'q') return std::nullopt;
  if (setting[0] < '0' || setting[0] > '6') return std::nullopt;
  return setting[0] - '0';
}

// XTWINOPS: resize the text area to rows x columns.
std::string ResizeBytes(TerminalSize size) {
  return std::string(vt::kCsi) + "8;" + std::to_string(size.rows) + ';' +
         std::to_string(size.columns) + 't';
}

// Decoded keys go to the program's queue while it is at hand.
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

TerminalBackend::TerminalBackend(int inFd, int outFd, TerminalModes& modes,
                                 TerminalEnvironment environment, System& system)
    : in_(inFd),
      out_(outFd),
      modes_(modes),
      environment_(std::move(environment)),
      system_(system),
      presenter_(ChooseCapabilities(environment_, answers_)),
      decoder_([this](KeyEvent key) { Deliver(key); },
               [this](TerminalReply reply) { OnReply(reply); },
               IsLinuxConsole(environment_) ? KeyDialect::LinuxConsole : KeyDialect::Xterm),
      reader_(modes.ConsoleLocks()),
      lights_(modes.ConsoleLocks() | (kShiftStateAtStart & kScrollLockBit)) {
  UpdateSize();
  // The program's first steps draw its first screen; showing the blank one before it would
  // only flash.
  lastFrame_ = Clock::now();
}

bool TerminalBackend::IsSuspendKey(const KeyEvent& key) const {
  if (key.key == PcKey::None || (key.mods & kCtrl) == 0 || (key.mods & kAlt) != 0) return false;
  const auto suspend = modes_.SuspendCharacter();
  const auto typed = BiosPairFor(KeyEvent{key.key, kCtrl, {}}, 0);
  return suspend && typed && typed->ch == *suspend;
}

void TerminalBackend::Deliver(const KeyEvent& key) {
  if (IsSuspendKey(key)) {
    // The suspend key came as a sequence (modifyOtherKeys, the kitty protocol) or as scan
    // codes, so the tty did not stop us: stop as it would have, whole group.
    (void)::kill(0, SIGTSTP);
    return;
  }
  const int function = FunctionKeyNumber(key.key);
  if (modes_.RawKeyboard() && function != 0 && (key.mods & (kCtrl | kAlt)) == (kCtrl | kAlt)) {
    // The console's own switching, which raw mode takes away, on the PC's keys for it. The
    // keys held now are let go on the other console.
    modes_.SwitchConsole(function);
    reader_.ReleaseAll();
    return;
  }
  // While the screen cannot be shown a key would act unseen: it is dropped, but for the way
  // out the message names. F1 in any shift state goes on to the program that ends on it;
  // elsewhere Ctrl+C ends the run as an interrupt would, writing nothing.
  if (presenter_.TooSmall()) {
    if (endsOnF1_ ? function != 1 : key.key != PcKey::C || (key.mods & (kCtrl | kAlt)) != kCtrl)
      return;
    if (!endsOnF1_) throw ProgramEnd{128 + SIGINT, SIGINT};
  }
  if (sink_ != nullptr) sink_->push_back(key);
}

void TerminalBackend::SetWayOut(bool endsOnF1, const std::string& command) {
  endsOnF1_ = endsOnF1;
  presenter_.SetWayOut(endsOnF1 ? "F1 ends " + command + "."
                                : "Ctrl+C ends " + command + " and writes nothing.");
}

void TerminalBackend::ShowLocks(uint8_t locks) {
  lights_ = locks;
  modes_.SetKeyboardLights(lights_);
}

void TerminalBackend::Start() {
  if (modes_.RawKeyboard()) {
    // The console would put its answers among the scan codes; it has nothing to tell.
    answers_.complete = true;
    ActOnAnswers();
    return;
  }
  asked_ = WriteAll(system_, out_, QueryBytes(environment_));
  decoder_.ExpectStrings(asked_ && AsksStrings(environment_));
}

void TerminalBackend::OnReply(const TerminalReply& reply) {
  using Kind = TerminalReply::Kind;
  if (reply.kind == Kind::ModifyKeys && reply.mode == 4 && modifyOtherKeys_) {
    modes_.SetUndo(*modifyOtherKeys_, ModifyOtherKeysUndo(reply.value));
    modifyOtherKeys_.reset();
    return;
  }
  if (paletteAsked_ && !paletteComplete_) {
    if (reply.kind == Kind::PaletteColour && reply.mode >= 0 && reply.mode < 16)
      palette_[static_cast<size_t>(reply.mode)] = reply.text;
    if (reply.kind == Kind::DeviceAttributes) {
      paletteComplete_ = true;
      decoder_.ExpectStrings(false);
      if (const auto change = PaletteChange(palette_)) (void)modes_.Enter(change->on, change->off);
    }
    return;
  }
  // Only the start-up rounds are ours; whatever comes after them is nobody's question.
  if (!asked_ || answers_.complete) return;
  switch (reply.kind) {
    case Kind::KeyboardFlags: answers_.kittyFlags = reply.value; break;
    case Kind::ModeReport:
      if (reply.mode == 2026) answers_.synchronizedOutput = reply.value;
      if (reply.mode == 1035) answers_.numLockKeypad = reply.value;
      if (reply.mode == 1036) answers_.altSendsEscape = reply.value;
      break;
    case Kind::SecondaryAttributes:
      answers_.terminalKind = reply.mode;
      answers_.terminalVersion = reply.value;
      break;
    case Kind::TerminalVersion: answers_.name = reply.text; break;
    case Kind::StatusString:
      if (reply.value == 1 && !answers_.cursorStyle)
        answers_.cursorStyle = CursorStyleOf(reply.text);
      break;
    case Kind::DeviceAttributes:
      answers_.complete = true;
      ActOnAnswers();
      break;
    case Kind::ModifyKeys:
    case Kind::PaletteColour: break;
  }
}

// The round is complete: the keyboard modes it calls for, and the colours and frames.
void TerminalBackend::ActOnAnswers() {
  // Kitty keyboard flags live per screen: pushed on the alternate one, popped before leaving
  // it (the undo stack does that in reverse order).
  if (answers_.kittyFlags) (void)modes_.Enter(vt::kKittyPush, vt::kKittyPop);
  // Asked before modifyOtherKeys is set, so that the answer tells what it was.
  if (AsksModifyOtherKeys(answers_)) (void)WriteAll(system_, out_, vt::kQueryModifyOtherKeys);
  for (const ModeChange& change : KeyModes(environment_, answers_)) {
    (void)modes_.Enter(change.on, change.off);
    if (change.on == vt::kModifyOtherKeysOn && AsksModifyOtherKeys(answers_))
      modifyOtherKeys_ = modes_.LastEntered();
  }
  if (const auto shape = CursorShape(environment_, answers_))
    (void)modes_.Enter(shape->on, shape->off);
  presenter_.SetCapabilities(ChooseCapabilities(environment_, answers_));
  // Only 16 colours: the palette is made the VGA's where the terminal tells what it was.
  paletteAsked_ = AsksPalette(environment_, answers_) && AsksStrings(environment_) &&
                  WriteAll(system_, out_, PaletteQueryBytes());
  decoder_.ExpectStrings(paletteAsked_);
  AskForFullSize();
}

void TerminalBackend::UpdateSize() {
  const auto size = QueryTerminalSize(out_);
  if (!size) return;
  presenter_.SetSize(size->columns, size->rows);
  // The old size goes back on leaving only while the terminal still has the one we asked
  // for: a size the user chose afterwards stays.
  if (sizeRequest_) {
    const bool asked =
        size->columns == sizeRequest_->asked.columns && size->rows == sizeRequest_->asked.rows;
    modes_.SetUndo(sizeRequest_->restore, asked ? ResizeBytes(sizeRequest_->before) : "");
  }
}

// Most terminals open at 80x24. xterm, among others, takes a request to resize where window
// operations are allowed; the others ignore it, and the size message says what to do. Not
// asked of terminals with the kitty protocol (kitty logs it as unsupported) nor of the Linux
// console, whose size is the video mode's.
void TerminalBackend::AskForFullSize() {
  if (!answers_.complete || answers_.kittyFlags || IsLinuxConsole(environment_)) return;
  const auto size = QueryTerminalSize(out_);
  if (!size || (size->columns >= kColumns && size->rows >= kRows)) return;
  const TerminalSize asked{std::max(size->columns, kColumns), std::max(size->rows, kRows)};
  if (!WriteAll(system_, out_, ResizeBytes(asked))) return;
  if (!sizeRequest_) {
    (void)modes_.Enter("", "");
    sizeRequest_ = SizeRequest{*size, asked, modes_.LastEntered()};
  }
  sizeRequest_->before = *size;
  sizeRequest_->asked = asked;
}

void TerminalBackend::HangUp() { throw ProgramEnd{128 + SIGHUP, SIGHUP}; }

void TerminalBackend::ActOnSignals() {
  signal_state::any = 0;
  if (const int sig = TerminatingSignal()) throw ProgramEnd{128 + sig, sig};
  if (TakeSuspendRequest()) {
    // Even a terminal that has stopped taking output gets its settings back and lets us stop.
    modes_.LeaveAtOnce();
    StopForJobControl(in_);
    // A terminating signal caught just as we were continued: end at once, without taking
    // the terminal back from the shell.
    if (const int sig = TerminatingSignal()) throw ProgramEnd{128 + sig, sig};
    modes_.Resume();
    reader_.ReleaseAll();  // what was held was let go while we were stopped
    (void)TakeContinued();
    // Stopped before the questions went out (the terminal took no output at start).
    if (!asked_ && !answers_.complete) Start();
    AskForFullSize();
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

void TerminalBackend::Present(const Screen& screen, Clock::time_point now) {
  if (screen.Version() == presentedVersion_ && !presenter_.Dirty()) return;
  const std::string frame = presenter_.Frame(screen);
  presentedVersion_ = screen.Version();
  lastFrame_ = now;
  if (frame.empty() || WriteAll(system_, out_, frame)) return;
  const int error = errno;
  // A frame cut short may have begun synchronized output: leaving ends it.
  if (frame.starts_with(vt::kSyncBegin)) (void)modes_.Enter("", vt::kSyncEnd);
  if (error != EINTR) HangUp();
  // Cut short for a signal: what the terminal shows is unknown until a whole frame.
  presenter_.Invalidate();
  ActOnSignals();
}

bool TerminalBackend::ReadInput(int timeoutMs, Clock::time_point now,
                                std::span<const int> devices) {
  if (decoder_.Pending()) {
    const auto due = lastByte_ + milliseconds(kEscapeTimeoutMs);
    const int left = MillisecondsLeft(due, now);
    timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
  }
  inputFlowing_ = false;
  pollFds_.assign({{in_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}});
  for (const int fd : devices) pollFds_.push_back({fd, POLLIN, 0});
  const int ready = system_.Poll(pollFds_.data(), pollFds_.size(), timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return false;
    HangUp();
  }
  // A device that hung up or failed is news too: its source learns so when it reads it.
  bool news = false;
  for (size_t i = 2; i < pollFds_.size(); ++i) news = news || pollFds_[i].revents != 0;
  const pollfd fds[2] = {pollFds_[0], pollFds_[1]};
  if ((fds[1].revents & POLLIN) != 0) DrainSignalWake();
  if ((fds[0].revents & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = system_.Read(in_, buffer, sizeof buffer);
    // Readable yet nothing to read: the terminal has hung up, or a signal character (Ctrl+Z)
    // flushed the input between the wait and the read. Only a hang-up goes on doing it.
    if (n == 0 && ((fds[0].revents & POLLHUP) != 0 || ++emptyReads_ > kEmptyReadsAtHangUp))
      HangUp();
    if (n < 0 && errno != EINTR && errno != EAGAIN) HangUp();
    if (n > 0) {
      emptyReads_ = 0;
      inputFlowing_ = true;
      if (modes_.RawKeyboard()) {
        // A lock key's light changes as it is pressed, as the keyboard interrupt does it.
        const uint8_t locks = reader_.Locks();
        for (ssize_t i = 0; i < n; ++i) reader_.Add(static_cast<uint8_t>(buffer[i]), scanned_);
        lights_ ^= static_cast<uint8_t>(locks ^ reader_.Locks());
        while (!scanned_.empty()) {
          const KeyEvent key = scanned_.front();
          scanned_.pop_front();
          if (key.key == PcKey::ScrollLock) lights_ ^= kScrollLockBit;
          Deliver(key);
        }
        modes_.SetKeyboardLights(lights_);
        return news;
      }
      decoder_.Add(std::string_view(buffer, static_cast<size_t>(n)));
      lastByte_ = Clock::now();
      return news;
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    HangUp();
  }
  if (decoder_.Pending() && Clock::now() - lastByte_ >= milliseconds(kEscapeTimeoutMs))
    decoder_.Timeout();
  return news;
}

void TerminalBackend::Step(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
  if (!inputFlowing_ && ++unclockedSteps_ < stepsPerClockRead_) return;
  unclockedSteps_ = 0;
  const auto now = Clock::now();
  stepsPerClockRead_ = now - lastClockRead_ < kQuickSteps
                           ? std::min(2 * stepsPerClockRead_, kMostStepsPerClockRead)
                           : 1;
  lastClockRead_ = now;
  // While input flows (a paste), it is read at every step, as fast as the terminal sends it.
  if (inputFlowing_ || now - lastInputCheck_ >= kInputCheckInterval) {
    lastInputCheck_ = now;
    const SinkScope scope(sink_, keys);
    ReadInput(0, now);
  }
  if (!wholeFrame_ && now - lastFrame_ >= kFrameInterval) Present(screen, now);
}

int TerminalBackend::QuietSteps() {
  if (inputFlowing_) return 0;
  const int quiet = std::max(stepsPerClockRead_ - 1 - unclockedSteps_, 0);
  unclockedSteps_ += quiet;  // taken by the console without a call
  return quiet;
}

void TerminalBackend::PresentFrame(const Screen& screen) {
  // A pass that moved nothing: its blanks and rewrites cancel out, and nothing is sent.
  if (wholeFrame_ && SameSight(*wholeFrame_, screen) && !presenter_.Dirty()) return;
  wholeFrame_ = screen;
  Present(screen, Clock::now());
}

void TerminalBackend::RedrawWholeFrame() {
  if (wholeFrame_ && presenter_.Dirty()) Present(*wholeFrame_, Clock::now());
}

bool TerminalBackend::WaitForSticks(const Screen& screen, KeyQueue& keys,
                                    std::span<const int> devices,
                                    std::optional<PacingClock::time_point> deadline) {
  (void)screen;  // mid-pass: never shown
  if (SignalArrived()) ActOnSignals();
  RedrawWholeFrame();
  const auto now = Clock::now();
  bool news = false;
  {
    const SinkScope scope(sink_, keys);
    news = ReadInput(deadline ? MillisecondsLeft(*deadline, now) : -1, now, devices);
  }
  lastInputCheck_ = Clock::now();
  if (SignalArrived()) ActOnSignals();
  RedrawWholeFrame();
  return news;
}

void TerminalBackend::Wait(const Screen& screen, KeyQueue& keys) {
  if (SignalArrived()) ActOnSignals();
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
