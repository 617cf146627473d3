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

// The profile a CMYK picture without one is read through: SWOP (the
// press most untagged CMYK files were separated for), as Ghostscript's
// profile in Debian's libgs-common, or else libvips' own CMYK profile.
std::string standard_cmyk_profile();

// A picture is enlarged at most this many times: a tiny one enlarged
// further is mush, and shows at four times its size, centred.
inline constexpr double max_enlargement = 4.0;

// Reads a picture in any common format (its first frame), turned as its
// EXIF orientation says, converted from its colour profile to sRGB, set
// on black where it is transparent, and resized in linear light with a
// Lanczos 3 filter (pixel centres aligned both ways) to round(w * s) x
// round(h * s), where s fits the picture whole (`whole`) or covers the box
// (`fill`, what overhangs cut off evenly: exactly box_width x box_height),
// s being at most max_enlargement. Throws PictureError, also for a picture
// of more than max_picture_pixels (read from its header before any pixel).
RgbImage load_fitted(const std::filesystem::path& file, int box_width, int box_height, Fit fit);

// The image in the middle of a black one of width x height (cut evenly
// where it is larger).
RgbImage centred_on_black(const RgbImage& image, int width, int height);

}  // namespace convert::picture
