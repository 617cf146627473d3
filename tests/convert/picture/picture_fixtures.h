#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "convert/picture/contrast.h"
#include "convert/picture/picture_loader.h"
#include "format/gif87a/gif87a.h"

namespace convert_testing {

using Colour = std::function<convert::picture::Rgb(int x, int y)>;

convert::picture::RgbImage drawn(int width, int height, const Colour& colour);
// A picture of one colour.
convert::picture::RgbImage flat(int width, int height, convert::picture::Rgb colour);

// Kinds of picture a test can ask for; each is written in its format by
// libvips (or, for the GIFs, by our GIF writer).
enum class Format { jpeg, png, png16, grey_png, alpha_png, webp, bmp, tiff, gif89a, interlaced_gif };

void write_picture(const std::filesystem::path& file, const convert::picture::RgbImage& image, Format format);

// A JPEG whose EXIF orientation says: turn by 90 degrees clockwise to show.
void write_turned_jpeg(const std::filesystem::path& file, const convert::picture::RgbImage& image);

// A PNG of one sRGB colour stored in Display P3 with that profile embedded.
void write_display_p3_png(const std::filesystem::path& file, convert::picture::Rgb srgb);

// A CMYK JPEG of one sRGB colour separated through `profile`, which it
// does not name.
void write_untagged_cmyk_jpeg(const std::filesystem::path& file, convert::picture::Rgb srgb,
                              const std::string& profile);

// A JPEG of width x height made without holding its pixels (for huge ones).
void write_large_jpeg(const std::filesystem::path& file, int width, int height);

// The colour of a file's pixel as libvips reads it, in sRGB.
convert::picture::Rgb pixel_of_file(const std::filesystem::path& file, int x, int y);

// The numbers a file stores for a pixel, before any profile is applied.
convert::picture::Rgb stored_pixel(const std::filesystem::path& file, int x, int y);

// A photo-like picture: smooth colour fields, a little texture, many colours.
convert::picture::RgbImage photo_like(int width, int height);

// The picture of a GIF file, decoded by giflib, with what its header says.
struct DecodedGif {
  std::string version;  // "GIF87a"
  int screen_width = 0, screen_height = 0;
  int images = 0;
  bool interlaced = false, global_map = false, local_map = false;
  int map_size = 0;
  gif87a::Picture picture;  // the first image, its global map as palette
};
DecodedGif decode_gif(const std::filesystem::path& file);

}  // namespace convert_testing
