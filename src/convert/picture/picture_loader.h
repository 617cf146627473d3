#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace convert::picture {

// A picture the maker cannot use; what() says why, for the user.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most pixels a picture may have: more than any camera's or panorama's
// (a 108-megapixel panorama is made).
constexpr double max_picture_pixels = 150e6;

// 8-bit sRGB pixels, three bytes a pixel, row by row.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

enum class Fit {
  whole,  // the whole picture inside the box, keeping its shape
  fill,   // the box covered, keeping its shape; what overhangs is cut off
};

// True when the file is a picture in a format the maker reads (judged by
// its bytes, not its name).
bool is_picture_file(const std::filesystem::path& file);

// Reads a picture in any common format (its first frame), turned as its
// EXIF orientation says, converted from its colour profile to sRGB, set
// on black where it is transparent, and resized in linear light with a
// Lanczos filter to fit the box: `whole` gives at most box_width x
// box_height, `fill` exactly that. Throws PictureError, also for a picture
// of more than max_picture_pixels (read from its header before any pixel).
RgbImage load_fitted(const std::filesystem::path& file, int box_width, int box_height, Fit fit);

// The image in the middle of a black one of width x height (cut evenly
// where it is larger).
RgbImage centred_on_black(const RgbImage& image, int width, int height);

}  // namespace convert::picture
