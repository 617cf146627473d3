#include "support/image_compare.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "format/png/png_file.h"

namespace testing_support {

std::optional<RgbPicture> read_png(const std::filesystem::path& path) {
  std::string error;
  auto image = png::read_file(path, false, error);
  if (!image) return std::nullopt;
  return RgbPicture{image->width, image->height, std::move(image->pixels)};
}

std::string compare_with_golden(const std::filesystem::path& actual, const std::filesystem::path& golden) {
  const char* update = std::getenv("TAMBRIX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
    return {};
  }
  const auto got = read_png(actual);
  const auto want = read_png(golden);
  if (!got) return "cannot read " + actual.string();
  if (!want) return "cannot read the golden image " + golden.string();
  if (got->width != want->width || got->height != want->height) {
    return "size " + std::to_string(got->width) + "x" + std::to_string(got->height) + ", golden " +
           std::to_string(want->width) + "x" + std::to_string(want->height);
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < got->rgb.size(); i += 3) {
    if (std::memcmp(&got->rgb[i], &want->rgb[i], 3) != 0) {
      if (differing++ == 0) first = i / 3;
    }
  }
  if (differing == 0) return {};
  const int w = got->width;
  return std::to_string(differing) + " pixels differ, the first at (" +
         std::to_string(first % static_cast<std::size_t>(w)) + ", " +
         std::to_string(first / static_cast<std::size_t>(w)) + "); the picture made is " + actual.string();
}

}  // namespace testing_support
