#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace png {

// A picture of 8-bit components, rows top to bottom: red, green and blue a
// pixel, and its opacity after them where it has one.
struct Picture {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> pixels;  // width * height * 3 bytes, or * 4 with alpha
  bool alpha = false;
};

// Writes the picture as an 8-bit RGB (or RGBA) PNG; false (with the reason)
// on failure.
bool write_file(const std::filesystem::path& file, const Picture& picture, std::string& error);

}  // namespace png
