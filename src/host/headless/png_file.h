#pragma once

#include <filesystem>
#include <string>

#include "host/screen/screen_image.h"

namespace host {

// Writes the image as an 8-bit RGB PNG; false (with the reason) on failure.
bool write_png(const std::filesystem::path& file, const RgbImage& image, std::string& error);

}  // namespace host
