#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A picture read from a file: the same layout, its bytes its own.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool alpha = false;
};

// Reads a PNG file of any kind (grey, a colour table, 16 bits, with or
// without opacity) as 8-bit RGB, or RGBA with `alpha`; nothing, with the
// file and the cause in `error`, for what is no PNG or is larger than
// kLargestImageBytes.
inline constexpr std::size_t kLargestImageBytes = std::size_t{1} << 30;
std::optional<Image> read_file(const std::filesystem::path& file, bool alpha, std::string& error);

}  // namespace png
