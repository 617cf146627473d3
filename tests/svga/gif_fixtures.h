#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/gif87a/gif87a.h"

namespace svga_test {

// A picture whose pixel (x, y) is (x * 7 + y * 13) modulo the colour count,
// and whose colour k is (k, 255 - k, k / 2): 8-bit components.
gif87a::Picture patterned_picture(int width, int height, int colour_bits);

// Where the image descriptor's ',' is in a file written by gif87a::encode.
std::size_t image_descriptor_at(const std::vector<std::uint8_t>& gif);

// The file with a local colour map of the same size added to its image.
std::vector<std::uint8_t> with_local_map(std::vector<std::uint8_t> gif);

// The pixels of a GIF file as an independent decoder (giflib's DGifSlurp)
// reads them, with its width and height; empty when it cannot.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
Decoded decode_independently(const std::filesystem::path& file);

// Whether ImageMagick's convert runs here.
bool have_convert();
// Writes a GIF87a picture with ImageMagick; false when it cannot.
bool convert_to_gif87(const std::string& arguments, const std::filesystem::path& out);

}  // namespace svga_test
