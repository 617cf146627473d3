#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row by row
};

std::optional<RgbPicture> read_png(const std::filesystem::path& path);

// Compares a picture with its golden image, one a person has looked at.
// Gives an empty text when they agree pixel for pixel, else what differs.
// With TAMBRIX_UPDATE_GOLDEN=1 in the environment the golden image is
// rewritten from `actual` instead (on purpose only, never by default).
std::string compare_with_golden(const std::filesystem::path& actual, const std::filesystem::path& golden);

}  // namespace testing_support
