#include "support/png_reader.h"

#include <string>
#include <utility>

#include "format/png/png_file.h"

namespace host_tests {

std::optional<host::RgbImage> read_rgb_png(const std::filesystem::path& file) {
  std::string error;
  auto image = png::read_file(file, false, error);
  if (!image) return std::nullopt;
  return host::RgbImage{image->width, image->height, std::move(image->pixels)};
}

}  // namespace host_tests
