// The screens the README shows, as the programs draw them: each run on the scripted console
// to the moment of the picture.
#pragma once

#include <string>
#include <vector>

#include "console/screen.hpp"

namespace pictures {

struct Scene {
  std::string name;  // docs/pictures/<name>.png
  console::Screen screen;
};

std::vector<Scene> Scenes();

}  // namespace pictures
