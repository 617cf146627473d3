#pragma once

#include <filesystem>
#include <optional>

#include "host/screen/screen_image.h"

namespace host_tests {

// An 8-bit RGB PNG as an image; nothing when the file is not one.
std::optional<host::RgbImage> read_rgb_png(const std::filesystem::path& file);

}  // namespace host_tests
