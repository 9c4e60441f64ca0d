// The window's icons: the desktop entries' pictures in the VGA's colours, hard-edged.
#include "console/window/window_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/screen.hpp"

namespace console {
namespace {

uint32_t At(const std::vector<uint32_t>& icon, int x, int y) {
  return icon[static_cast<size_t>(y * kIconSize + x)];
}

TEST(ProgramIcon, EachProgramsPictureInTheVgasColours) {
  struct Case {
    const char* command;
    // Pixels that tell the picture: where the SVG puts that colour.
    std::vector<std::tuple<int, int, uint32_t>> marks;
  };
  const Case cases[] = {
      {"varncfg",
       {{24, 24, 0x0000AA},    // the background
        {19, 10, 0xFFFF55},    // the hat's cross
        {12, 12, 0xFFFFFF},    // the hat
        {19, 30, 0xAAAAAA},    // the stick
        {8, 40, 0x555555},     // its base
        {37, 29, 0x00AAAA},    // the key cap
        {31, 33, 0xFFFFFF}}},  // its edge
      {"joygauge",
       {{24, 24, 0x0000AA},
        {20, 17, 0xFFFFFF},    // the upper ruler
        {24, 38, 0xFFFFFF},    // a long tick of the lower one
        {30, 10, 0x55FF55},    // the upper marker
        {14, 28, 0xFFFF55}}},  // the lower one
  };
  const std::set<uint32_t> vga(kVgaPalette.begin(), kVgaPalette.end());
  for (const Case& c : cases) {
    const std::vector<uint32_t> icon = ProgramIcon(c.command);
    ASSERT_EQ(icon.size(), static_cast<size_t>(kIconSize * kIconSize)) << c.command;
    for (const auto& [x, y, rgb] : c.marks)
      EXPECT_EQ(At(icon, x, y), 0xFF000000u | rgb) << c.command << " at " << x << "," << y;
    // Rounded corners, nothing half transparent, no colour but the VGA's.
    EXPECT_EQ(At(icon, 0, 0), 0u) << c.command;
    EXPECT_EQ(At(icon, 47, 47), 0u) << c.command;
    EXPECT_EQ(At(icon, 1, 1), 0u) << c.command;
    for (const uint32_t pixel : icon) {
      if (pixel == 0) continue;
      ASSERT_EQ(pixel >> 24, 0xFFu) << c.command;
      ASSERT_TRUE(vga.contains(pixel & 0xFFFFFF)) << c.command << std::hex << pixel;
    }
  }
  EXPECT_NE(ProgramIcon("varncfg"), ProgramIcon("joygauge"));
}

}  // namespace
}  // namespace console
