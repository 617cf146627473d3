#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace png {

// A picture as 8-bit RGB triples, rows top to bottom: width * height * 3
// bytes.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgb;
};

// Writes the picture as an 8-bit RGB PNG; false (with the reason) on failure.
bool write_file(const std::filesystem::path& file, const RgbPicture& picture, std::string& error);

}  // namespace png
