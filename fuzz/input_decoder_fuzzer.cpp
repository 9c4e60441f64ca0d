// Terminal input decoder under arbitrary bytes, read in arbitrary pieces.
// Checks: every key is a real PC key with only Shift/Ctrl/Alt, split reads decode as the
// whole input does, and a timeout always leaves nothing pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/input_decoder.hpp"

namespace {

using console::InputDecoder;
using console::KeyEvent;
using console::PcKey;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Splits and timeouts come from the input itself, so a crash replays exactly.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 11);
  }
};

uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h | 1;
}

void CheckKey(const KeyEvent& e) {
  // A raw pair (another keyboard layout's character, a keypad key in its Num Lock off form)
  // carries a real scan code and no modifiers.
  if (e.key == PcKey::None) Check(e.raw.scan != 0 && e.mods == 0);
  Check(static_cast<int>(e.key) <= static_cast<int>(PcKey::Key102) || e.key == PcKey::Pause);
  Check((e.mods & ~(console::kShift | console::kCtrl | console::kAlt)) == 0);
}

std::vector<KeyEvent> Decode(std::string_view bytes, Random* random, bool timeouts,
                             console::KeyDialect dialect) {
  std::vector<KeyEvent> keys;
  InputDecoder decoder(
      [&](KeyEvent e) {
        CheckKey(e);
        keys.push_back(e);
      },
      [](console::TerminalReply) {}, dialect);
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t piece = random == nullptr ? bytes.size() : 1 + random->Next() % 8;
    decoder.Add(bytes.substr(i, piece));
    i += piece;
    if (timeouts && random->Next() % 4 == 0) {
      decoder.Timeout();
      Check(!decoder.Pending());
    }
  }
  if (decoder.Pending()) decoder.Timeout();
  Check(!decoder.Pending());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Random random{Hash(data, size)};
  for (const auto dialect : {console::KeyDialect::Xterm, console::KeyDialect::LinuxConsole}) {
    const auto whole = Decode(bytes, nullptr, false, dialect);
    Check(Decode(bytes, &random, false, dialect) == whole);
    Decode(bytes, &random, true, dialect);
  }
  return 0;
}
