// The keyboard operations: keystrokes from the backend's queue into the BIOS keyboard buffer
// as the keyboard interrupt stores them, PollKey's reading of that buffer, the line editor,
// armed function keys, and the program's own reads and writes of the BIOS data area.
#include "console/console.hpp"

#include <string>
#include <utility>

#include "console/console_state.hpp"
#include "console/number_parser.hpp"

namespace console {
namespace {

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

}  // namespace

void TakeArrivals(ConsoleState& s, size_t from) {
  // Compacted in place, so the cost is the number of keys that arrived, whatever waits.
  size_t kept = from;
  for (size_t i = from; i < s.keys.size(); ++i) {
    ++s.keysExamined;
    const KeyEvent key = s.keys[i];
    const int n = FunctionKeyNumber(key.key);
    if (n >= 1 && n <= 10 && s.armed[static_cast<size_t>(n)] != nullptr) {
      s.pendingAction = s.armed[static_cast<size_t>(n)];
      NeedFullStep(s);
    } else if (kept < kMaxWaitingKeys) {
      s.keys[kept++] = key;
    }
  }
  s.keys.resize(kept);
}

Text NextKey() {
  for (;;) {
    Text key = PollKey();
    if (!key.empty()) return key;
  }
}

Text PollKey() {
  ConsoleState& s = Step();
  if (s.bios.Empty()) {
    if (s.keys.empty()) {
      s.setup.backend->Wait(s.screen, s.keys);
      TakeArrivals(s, 0);  // an armed key is acted on at the next step
    }
    if (!s.keys.empty()) {
      const KeyEvent event = s.keys.front();
      s.keys.pop_front();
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

void OnFunctionKey(int n, std::function<void()> action) {
  Step();
  Require(n >= 1 && n <= 10);
  ConsoleState& s = State();
  s.armed[static_cast<size_t>(n)] = std::move(action);
}

void SelectBiosDataArea() {
  Step();
  State().biosSelected = true;
}

uint8_t ReadBiosByte(int offset) {
  ConsoleState& s = Step();
  Require(s.biosSelected && offset >= 0 && offset <= 255);
  return s.bios.Read(offset);
}

void WriteBiosByte(int offset, uint8_t value) {
  ConsoleState& s = Step();
  Require(s.biosSelected && offset >= 0 && offset <= 255);
  const uint8_t locks = kScrollLockBit | kNumLockBit | kCapsLockBit;
  const uint8_t before = s.bios.Read(offset);
  s.bios.Write(offset, value);
  // The BIOS brings the keyboard's lights to a lock bit the program changed.
  if (offset == kShiftStateOffset && ((before ^ value) & locks) != 0)
    s.setup.backend->ShowLocks(value & locks);
}

}  // namespace console
