// The README's pictures are what the window draws for their scenes today: a change to the
// screens, the font or the drawing that leaves them stale fails here.
#include <gtest/gtest.h>

#include <string>

#include "console/window/vga_canvas.hpp"
#include "tools/pictures/png_file.hpp"
#include "tools/pictures/scenes.hpp"

namespace pictures {
namespace {

TEST(Pictures, TheCommittedPicturesAreWhatTheWindowDraws) {
  for (const Scene& scene : Scenes()) {
    const std::string path = std::string(VARN_PICTURES) + "/" + scene.name + ".png";
    std::string error;
    const std::optional<RgbPicture> committed = ReadPng(path, error);
    ASSERT_TRUE(committed) << path << ": " << error;
    const RgbPicture drawn = FromPixels(console::RenderPicture(scene.screen),
                                        console::kPictureWidth, console::kPictureHeight);
    ASSERT_EQ(committed->width, drawn.width) << path;
    ASSERT_EQ(committed->height, drawn.height) << path;
    size_t differing = 0;
    for (size_t i = 0; i < drawn.rgb.size(); i += 3)
      differing += committed->rgb[i] != drawn.rgb[i] || committed->rgb[i + 1] != drawn.rgb[i + 1] ||
                   committed->rgb[i + 2] != drawn.rgb[i + 2];
    EXPECT_EQ(differing, 0u) << path << " is stale: rebuild it with the 'pictures' target "
                             << "(cmake --build --preset ci --target pictures)";
  }
}

}  // namespace
}  // namespace pictures
