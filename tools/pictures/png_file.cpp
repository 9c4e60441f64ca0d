/*
 * Packs pixel values into RGB bytes and moves those bytes to and from PNG files with libpng's
 * simplified API, whose `png_image` carries size, format and error text between calls.
 */
#include "tools/pictures/png_file.hpp"

#include <png.h>

namespace pictures {

RgbPicture FromPixels(const std::vector<uint32_t>& pixels, int width, int height) {
  RgbPicture picture{width, height, {}};
  picture.rgb.reserve(pixels.size() * 3);
  for (const uint32_t p : pixels) {
    // Each cast keeps the low byte: 0xFF102030 gives 0x10, 0x20, 0x30.
    picture.rgb.push_back(static_cast<uint8_t>(p >> 16));
    picture.rgb.push_back(static_cast<uint8_t>(p >> 8));
    picture.rgb.push_back(static_cast<uint8_t>(p));
  }
  return picture;
}

bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Stride 0 means rows without padding, so `rgb` must hold width * height * 3 bytes.
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) == 0) {
    error = image.message;
    return false;
  }
  return true;
}

std::optional<RgbPicture> ReadPng(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = image.message;
    return std::nullopt;
  }
  // Must precede PNG_IMAGE_SIZE, which depends on it; libpng converts other layouts to RGB.
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  // The zeroed bytes make transparent pixels blend onto black, as no background is passed.
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace pictures
