// The 256 bytes of the BIOS data area (segment 0x40) that the programs touch: the
// shift-state byte and the keyboard buffer, kept exactly as the PC keeps them (the layout is
// in bios_layout.hpp). Taking an entry moves only the head; its bytes stay where they were.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/bios_layout.hpp"
#include "console/keyboard.hpp"

namespace console {

class BiosDataArea {
 public:
  BiosDataArea();  // empty buffer at 0x1E..0x3D, Num Lock on, other locks off

  uint8_t Read(int offset) const;  // offset 0..255
  void Write(int offset, uint8_t value);

  // The keyboard interrupt's store: false when the buffer is full and the key is dropped.
  bool Store(BiosPair pair);
  // The keyboard read: the entry at the head, moving the head on.
  std::optional<BiosPair> Take();
  bool Empty() const;
  void Flush();  // head = tail

 private:
  uint16_t Word(int offset) const;
  void SetWord(int offset, uint16_t value);

  std::array<uint8_t, 256> bytes_{};
};

}  // namespace console
