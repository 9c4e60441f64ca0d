// Sources: the IBM keyboard references for scan-code set 1. The keyboard wraps some keys in
// extra codes: the cursor and editing keys in a fake Shift (E0 2A, E0 AA, E0 36, E0 B6) that
// undoes Num Lock or Shift, Print Screen in E0 2A E0 37, Pause in E1 1D 45 E1 9D C5 without a
// break code; with Ctrl held Pause is E0 46 (Break), with Alt held Print Screen is 54 (SysRq).
#include "console/terminal/scancode_reader.hpp"

#include <array>

namespace console {
namespace {

constexpr uint8_t kE0 = 0xE0;
constexpr uint8_t kE1 = 0xE1;
constexpr uint8_t kBreakBit = 0x80;

// Positions by prefix (none, E0) and make code: index + 1 into the rows, 0 for none. The
// first row of a code wins (the US backslash over the ISO # key, which sends the same code).
struct SetOneIndex {
  std::array<std::array<uint8_t, 128>, 2> row{};
  SetOneIndex() {
    for (int i = ScancodeRowCount() - 1; i >= 0; --i) {
      const ScancodeRow& r = ScancodeRowAt(i);
      if (r.prefix == 0 || r.prefix == kE0)
        row[r.prefix == kE0 ? 1 : 0][r.make & 0x7F] = static_cast<uint8_t>(i + 1);
    }
  }
};

const ScancodeRow* RowOf(uint8_t prefix, uint8_t make) {
  static const SetOneIndex index;
  const uint8_t i = index.row[prefix == kE0 ? 1 : 0][make & 0x7F];
  return i == 0 ? nullptr : &ScancodeRowAt(i - 1);
}

const ScancodeRow* RowOfKey(PcKey key) {
  for (int i = 0; i < ScancodeRowCount(); ++i)
    if (ScancodeRowAt(i).key == key) return &ScancodeRowAt(i);
  return nullptr;
}

}  // namespace

ScancodeReader::ScancodeReader(uint8_t consoleLocks)
    : hostLocks_(consoleLocks & (kNumLockBit | kCapsLockBit)) {}

void ScancodeReader::Add(uint8_t byte, KeyQueue& keys) {
  if (pauseLeft_ > 0) {
    // E1 1D 45 makes Pause; E1 9D C5 follows at once as its break.
    if (--pauseLeft_ == 0 && byte == 0x45) {
      if (const ScancodeRow* pause = RowOfKey(PcKey::Pause))
        keyboard_.KeyDown(pause->position, false, hostLocks_, keys);
    }
    return;
  }
  if (byte == kE0 || byte == kE1) {
    prefix_ = byte;
    if (byte == kE1) pauseLeft_ = 2;
    return;
  }
  const uint8_t prefix = prefix_;
  prefix_ = 0;
  if (byte == 0x00 || byte == 0xFF) return;  // the keyboard's overrun and error codes
  Key(prefix, byte, keys);
  // The first key has brought the BIOS lock bits to the console's; from then on they are
  // the keyboard's own, also after the keyboard comes back from another console.
  if (synced_) hostLocks_ = keyboard_.Locks();
}

void ScancodeReader::Key(uint8_t prefix, uint8_t code, KeyQueue& keys) {
  const bool released = (code & kBreakBit) != 0;
  const uint8_t make = code & static_cast<uint8_t>(~kBreakBit);
  const ScancodeRow* row = nullptr;
  if (prefix == kE0 && (make == 0x2A || make == 0x36)) return;  // a fake Shift
  if (prefix == kE0 && make == 0x46) {
    row = RowOfKey(PcKey::Pause);  // Ctrl+Break: the Pause key with Ctrl
  } else if (prefix == 0 && make == 0x54) {
    row = RowOfKey(PcKey::PrintScreen);  // Alt+SysRq: the Print Screen key with Alt
  } else {
    row = RowOf(prefix, make);
  }
  if (row == nullptr) return;
  const size_t position = row->position % down_.size();
  if (released) {
    down_.reset(position);
    keyboard_.KeyUp(row->position);
    return;
  }
  const bool repeat = down_.test(position);
  down_.set(position);
  uint8_t hostLocks = hostLocks_;
  if (row->modifier == 0 && !synced_) {
    // The keyboard takes the host's state as it is after this key, which for a lock key
    // counts the key itself; the console's state is from before it.
    if (!repeat && row->key == PcKey::NumLock) hostLocks ^= kNumLockBit;
    if (!repeat && row->key == PcKey::CapsLock) hostLocks ^= kCapsLockBit;
    synced_ = true;
  }
  keyboard_.KeyDown(row->position, repeat, hostLocks, keys);
}

void ScancodeReader::ReleaseAll() {
  keyboard_.FocusLost();
  synced_ = false;
  down_.reset();
  prefix_ = 0;
  pauseLeft_ = 0;
}

}  // namespace console
