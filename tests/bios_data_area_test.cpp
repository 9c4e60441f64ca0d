#include "console/bios_data_area.hpp"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(BiosDataArea, StoresCharacterThenScanAtTheTailAndLeavesTakenEntriesInPlace) {
  BiosDataArea bios;
  EXPECT_TRUE(bios.Empty());
  EXPECT_EQ(bios.Read(kBufferTailOffset), 0x1E);
  ASSERT_TRUE(bios.Store({0x61, 0x1E}));
  EXPECT_EQ(bios.Read(0x1E), 0x61);
  EXPECT_EQ(bios.Read(0x1F), 0x1E);
  EXPECT_EQ(bios.Read(kBufferTailOffset), 0x20);
  EXPECT_EQ(bios.Take(), (BiosPair{0x61, 0x1E}));
  EXPECT_TRUE(bios.Empty());
  EXPECT_EQ(bios.Read(0x1E), 0x61);  // still there
  EXPECT_EQ(bios.Read(0x1F), 0x1E);
  EXPECT_FALSE(bios.Take());
}

TEST(BiosDataArea, HoldsFifteenEntriesDropsTheSixteenthAndWraps) {
  BiosDataArea bios;
  for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(bios.Store({i, i}));
  EXPECT_FALSE(bios.Store({99, 99}));  // full: dropped
  EXPECT_EQ(bios.Read(kBufferTailOffset), 0x3C);
  for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(bios.Take(), (BiosPair{i, i}));
  // Tail is at the last entry; the next store wraps to the start.
  EXPECT_TRUE(bios.Store({1, 2}));
  EXPECT_EQ(bios.Read(kBufferTailOffset), 0x1E);
  EXPECT_EQ(bios.Read(0x3C), 1);
  EXPECT_EQ(bios.Take(), (BiosPair{1, 2}));
  EXPECT_TRUE(bios.Empty());
}

TEST(BiosDataArea, ScribbledBufferWordsNeverReachOutside) {
  BiosDataArea bios;
  bios.Write(kBufferTailOffset, 0xFE);
  bios.Write(kBufferTailOffset + 1, 0xFF);
  EXPECT_FALSE(bios.Store({1, 1}));
  bios.Write(kBufferEndOffset + 1, 0x10);  // end far beyond the area
  EXPECT_FALSE(bios.Store({1, 1}));

  // A tail one past the ring's last entry, the ring not full: the key would land outside it.
  BiosDataArea atEnd;
  atEnd.Write(kBufferHeadOffset, 0x20);
  atEnd.Write(kBufferTailOffset, 0x3E);
  EXPECT_FALSE(atEnd.Store({1, 1}));
  EXPECT_EQ(atEnd.Read(0x3E), 0);
  EXPECT_EQ(atEnd.Read(0x3F), 0);
}

}  // namespace
}  // namespace console
