// Renders the README's pictures through the window's own VGA drawing, offscreen:
//   make_pictures DIR    writes DIR/<scene>.png for every scene
#include <cstdio>
#include <string>

#include "console/window/vga_canvas.hpp"
#include "tools/pictures/png_file.hpp"
#include "tools/pictures/scenes.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_pictures DIR\n", stderr);
    return 2;
  }
  for (const pictures::Scene& scene : pictures::Scenes()) {
    const std::string path = std::string(argv[1]) + "/" + scene.name + ".png";
    std::string error;
    const pictures::RgbPicture picture = pictures::FromPixels(
        console::RenderPicture(scene.screen), console::kPictureWidth, console::kPictureHeight);
    if (!pictures::WritePng(path, picture, error)) {
      std::fprintf(stderr, "make_pictures: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
