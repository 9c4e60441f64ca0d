// 8-bit RGB pictures to and from PNG files, through libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
};

// The picture as 0xAARRGGBB pixels are drawn (alpha dropped).
RgbPicture FromPixels(const std::vector<uint32_t>& pixels, int width, int height);

// False, with `error` set, when the file cannot be written or read.
bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error);
std::optional<RgbPicture> ReadPng(const std::string& path, std::string& error);

}  // namespace pictures
