// The console services over the screen model, the BIOS data area and a platform backend.
// Every operation starts with a step: the backend may deliver keys, armed function keys are
// taken out of the input and their actions run there, before the operation itself.
#include "console/console.hpp"

#include <array>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "console/bios_data_area.hpp"
#include "console/number_parser.hpp"
#include "console/replace_file.hpp"
#include "console/run.hpp"

namespace console {
namespace {

constexpr const char* kIllegalFunctionCall = "Illegal function call";

struct ConsoleState {
  explicit ConsoleState(const RunSetup& s)
      : setup(s), file(s.files ? *s.files : RealFileSystem()) {}

  const RunSetup& setup;
  Screen screen;
  BiosDataArea bios;
  bool biosSelected = false;
  KeyQueue keys;
  // Keys at the front of the queue that arrived before the latest arming: on the PC they were
  // already in the keyboard buffer, so no function-key action takes them.
  size_t arrivedBeforeArming = 0;
  std::array<void (*)(), 11> armed{};  // by function key number 1..10
  void (*pendingAction)() = nullptr;
  bool inAction = false;
  bool inFatal = false;
  std::array<uint8_t, 4> stick{};
  ReplacingFile file;
  uint64_t steps = 0;
  std::string fatalMessage;
};

ConsoleState* current = nullptr;

ConsoleState& State() {
  if (current == nullptr) {
    std::fputs("console used outside a program run\n", stderr);
    std::abort();
  }
  return *current;
}

// Armed function keys never reach the keyboard buffer; the last one pressed is acted on.
void InterceptFunctionKeys(ConsoleState& s) {
  for (auto it = s.keys.begin() + static_cast<std::ptrdiff_t>(s.arrivedBeforeArming);
       it != s.keys.end();) {
    const int n = FunctionKeyNumber(it->key);
    if (n >= 1 && n <= 10 && s.armed[static_cast<size_t>(n)] != nullptr) {
      s.pendingAction = s.armed[static_cast<size_t>(n)];
      it = s.keys.erase(it);
    } else {
      ++it;
    }
  }
}

void Step() {
  ConsoleState& s = State();
  ++s.steps;
  s.setup.backend->Step(s.screen, s.keys);
  InterceptFunctionKeys(s);
  if (s.pendingAction != nullptr && !s.inAction) {
    auto* action = std::exchange(s.pendingAction, nullptr);
    s.inAction = true;
    action();  // usually ends the program
    s.inAction = false;
  }
}

// The keyboard interrupt: one keystroke into the shift-state byte or the buffer.
void Deliver(ConsoleState& s, const KeyEvent& event) {
  uint8_t lockBit = 0;
  if (event.key == PcKey::ScrollLock) lockBit = kScrollLockBit;
  if (event.key == PcKey::NumLock) lockBit = kNumLockBit;
  if (event.key == PcKey::CapsLock) lockBit = kCapsLockBit;
  if (lockBit != 0) {
    s.bios.Write(kShiftStateOffset, s.bios.Read(kShiftStateOffset) ^ lockBit);
    return;
  }
  if (auto pair = BiosPairFor(event, s.bios.Read(kShiftStateOffset))) s.bios.Store(*pair);
}

void Require(bool ok) {
  if (!ok) FatalError(kIllegalFunctionCall);
}

void CheckFile(FileError error) {
  if (error != FileError::None) FatalError(FileErrorMessage(error));
}

// Waits for one keystroke that PollKey reports.
Text NextKey() {
  for (;;) {
    Text key = PollKey();
    if (!key.empty()) return key;
  }
}

[[noreturn]] void CommonEnding(int status) {
  ConsoleState& s = State();
  s.screen.LineEnd();
  s.screen.Write("Hit any key to return to system");
  Step();  // let whatever has already arrived in, so it is discarded with the rest
  s.keys.clear();
  s.arrivedBeforeArming = 0;
  s.bios.Flush();
  NextKey();
  s.screen.LineEnd();
  throw ProgramEnd{status, 0};
}

std::string Location(uint64_t steps) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", static_cast<unsigned>((steps >> 16) & 0xFFFF),
                static_cast<unsigned>(steps & 0xFFFF));
  return buffer;
}

}  // namespace

void SetColours(int foreground, int background) {
  Step();
  Require(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 15);
  State().screen.SetColours(foreground, background);
}

void MoveCursor(int row, int column) {
  Step();
  Require(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  State().screen.MoveCursor(row, column);
}

void WriteText(std::string_view text) {
  Step();
  State().screen.Write(text);
}

void WriteLine(std::string_view text) {
  Step();
  State().screen.Write(text);
  State().screen.LineEnd();
}

void WriteNumberLine(int n) {
  Step();
  const long long value = n;
  const std::string text =
      (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
  State().screen.Write(text);
  State().screen.LineEnd();
}

void ClearScreen() {
  Step();
  State().screen.Clear();
}

Text RepeatChar(int n, char c) {
  Require(n >= 0 && n <= 32767);
  return Text(static_cast<size_t>(n), c);
}

Text ToUpper(std::string_view text) {
  Text out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

Text PollKey() {
  Step();
  ConsoleState& s = State();
  if (s.bios.Empty()) {
    if (s.keys.empty()) {
      s.setup.backend->Wait(s.screen, s.keys);
      InterceptFunctionKeys(s);  // acted on at the next step
    }
    if (!s.keys.empty()) {
      const KeyEvent event = s.keys.front();
      s.keys.pop_front();
      if (s.arrivedBeforeArming > 0) --s.arrivedBeforeArming;
      Deliver(s, event);
    }
  }
  const auto entry = s.bios.Take();
  if (!entry) return {};
  // The extended read: a grey key's 0xE0 character is reported as 0.
  if (entry->ch == 0 || (entry->ch == 0xE0 && entry->scan != 0))
    return Text{'\0', static_cast<char>(entry->scan)};
  return Text(1, static_cast<char>(entry->ch));
}

int16_t ReadIntegerLine() {
  Step();
  ConsoleState& s = State();
  constexpr size_t kMaxLine = 255;
  for (;;) {
    s.screen.Write("? ");
    std::string line;
    s.screen.ShowCursor(true);
    for (;;) {
      const Text key = NextKey();
      if (key == "\r") break;
      if (key == "\x03") {
        s.screen.ShowCursor(false);
        s.screen.Write("*Break*");
        s.fatalMessage = "*Break*";
        CommonEnding(1);
      }
      if (key == "\b" || key == "\x1b") {
        // Backspace takes back one character, Esc the whole line.
        for (size_t n = key == "\b" ? 1 : line.size(); n > 0 && !line.empty(); --n) {
          line.pop_back();
          int row = s.screen.CursorRow();
          int column = s.screen.CursorColumn() - 1;
          if (column < 1) {
            column = kColumns;
            --row;
          }
          s.screen.MoveCursor(row, column);
          s.screen.Write(" ");
          s.screen.MoveCursor(row, column);
        }
        continue;
      }
      const auto ch = static_cast<uint8_t>(key[0]);
      if (key.size() == 1 && ch >= 0x20 && line.size() < kMaxLine) {
        line += key;
        s.screen.Write(key);
      }
    }
    s.screen.ShowCursor(false);
    s.screen.LineEnd();
    const ParsedInteger parsed = ParseIntegerLine(line);
    if (parsed.kind == ParsedInteger::Kind::Number) return parsed.value;
    s.screen.LineEnd();
    if (parsed.kind == ParsedInteger::Kind::Overflow) {
      s.screen.Write("Overflow");
      s.screen.LineEnd();
    }
    s.screen.Write("Redo from start");
    s.screen.LineEnd();
  }
}

void OnFunctionKey(int n, void (*action)()) {
  Step();
  Require(n >= 1 && n <= 10);
  ConsoleState& s = State();
  s.armed[static_cast<size_t>(n)] = action;
  s.arrivedBeforeArming = s.keys.size();
}

void SelectBiosDataArea() {
  Step();
  State().biosSelected = true;
}

uint8_t ReadBiosByte(int offset) {
  Step();
  Require(State().biosSelected && offset >= 0 && offset <= 255);
  return State().bios.Read(offset);
}

void WriteBiosByte(int offset, uint8_t value) {
  Step();
  Require(State().biosSelected && offset >= 0 && offset <= 255);
  State().bios.Write(offset, value);
}

int ReadStick(int axis) {
  Step();
  Require(axis >= 0 && axis <= 3);
  ConsoleState& s = State();
  if (s.setup.sticks != nullptr) {
    StickReadings readings{};
    s.setup.sticks->Measure(readings);
    for (size_t i = 0; i < readings.size(); ++i)
      if (readings[i]) s.stick[i] = *readings[i];
  }
  return s.stick[static_cast<size_t>(axis)];
}

void CreateFile(std::string_view name) {
  Step();
  ConsoleState& s = State();
  if (s.file.IsOpen()) FatalError("File already open");
  CheckFile(s.file.Create(s.setup.directoryFd, name));
}

void FileWriteText(std::string_view bytes) {
  Step();
  ConsoleState& s = State();
  if (!s.file.IsOpen()) FatalError("Bad file number");
  CheckFile(s.file.Write(bytes));
}

void FileWriteLine(std::string_view bytes) {
  Step();
  ConsoleState& s = State();
  if (!s.file.IsOpen()) FatalError("Bad file number");
  std::string line(bytes);
  line += "\r\n";
  CheckFile(s.file.Write(line));
}

void CloseFile() {
  Step();
  ConsoleState& s = State();
  if (s.file.IsOpen()) CheckFile(s.file.Commit());
}

void FatalError(std::string_view message) {
  ConsoleState& s = State();
  if (s.inFatal) throw ProgramEnd{1, 0};
  s.inFatal = true;
  s.file.Abandon();  // whatever was being written is not going to replace anything
  std::string name = s.setup.programName;
  name.resize(std::max<size_t>(name.size(), 8), ' ');
  const std::string line =
      std::string(message) + " in module " + name + " at address " + Location(s.steps);
  s.fatalMessage = line;
  s.screen.LineEnd();
  s.screen.Write(line);
  s.screen.LineEnd();
  CommonEnding(1);
}

void EndProgram(int status) { throw ProgramEnd{status, 0}; }

uint64_t StepCount() { return current != nullptr ? current->steps : 0; }

RunOutcome RunProgram(const RunSetup& setup, void (*program)()) {
  ConsoleState state(setup);
  ConsoleState* const previous = std::exchange(current, &state);
  struct Restore {
    ConsoleState* previous;
    ~Restore() { current = previous; }
  } restore{previous};

  RunOutcome outcome;
  try {
    program();
  } catch (const ProgramEnd& end) {
    outcome.status = end.status;
    outcome.signal = end.signal;
  }
  state.file.Abandon();
  if (outcome.signal == 0) setup.backend->Finish(state.screen);
  outcome.fatalMessage = state.fatalMessage;
  outcome.screen = state.screen;
  outcome.steps = state.steps;
  return outcome;
}

}  // namespace console
