#include "convert/picture/show_picture.h"

#include "convert/picture/announcement_colours.h"
#include "convert/picture/dac_colours.h"
#include "convert/picture/quantiser.h"

namespace convert::picture {
namespace {

constexpr int table_size = 256;

gif87a::Picture as_gif(IndexedImage image) {
  gif87a::Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.colour_bits = 8;
  picture.palette = std::move(image.palette);
  picture.palette.resize(table_size * 3, 0);
  picture.pixels = std::move(image.pixels);
  return picture;
}

}  // namespace

const std::array<Rgb, title_reserved_colours>& standard_colours() {
  // Black, blue, green, cyan, red, magenta, brown, light grey, then the
  // same eight bright. 0xAA and 0x55 divide into the card's 42 and 21.
  static const std::array<Rgb, title_reserved_colours> colours{{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xAA},
      {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00},
      {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00},
      {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55},
      {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55},
      {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  return colours;
}

gif87a::Picture make_show_picture(const std::filesystem::path& file, Fit fit) {
  RgbImage fitted = load_fitted(file, show_width, show_height, fit);
  // Before the black margins are added, so that no dithering reaches them.
  dither_to_dac_levels(fitted);
  IndexedImage image = quantise(centred_on_black(fitted, show_width, show_height), table_size);
  arrange_for_announcement(image);
  keep_table_read_as_eight_bit(image, {announcement_text_entry, announcement_box_entry});
  return as_gif(std::move(image));
}

gif87a::Picture make_backdrop_picture() {
  RgbImage sky;
  sky.width = show_width;
  sky.height = show_height;
  sky.rgb.reserve(static_cast<std::size_t>(show_width) * show_height * 3);
  for (int y = 0; y < show_height; ++y) {
    const double t = static_cast<double>(y) / (show_height - 1);
    const Rgb c{static_cast<std::uint8_t>(10 + 30 * t), static_cast<std::uint8_t>(20 + 50 * t),
                static_cast<std::uint8_t>(60 + 110 * t)};
    for (int x = 0; x < show_width; ++x) sky.rgb.insert(sky.rgb.end(), {c.r, c.g, c.b});
  }
  IndexedImage image = quantise(sky, table_size);
  arrange_for_announcement(image);
  keep_table_read_as_eight_bit(image, {announcement_text_entry, announcement_box_entry});
  return as_gif(std::move(image));
}

gif87a::Picture make_title_picture(const std::filesystem::path& file) {
  IndexedImage image =
      quantise(load_fitted(file, title_width, title_height, Fit::whole), table_size - title_reserved_colours);
  std::vector<std::uint8_t> palette;
  for (const Rgb& c : standard_colours()) palette.insert(palette.end(), {c.r, c.g, c.b});
  palette.insert(palette.end(), image.palette.begin(), image.palette.end());
  image.palette = std::move(palette);
  for (std::uint8_t& p : image.pixels) p = static_cast<std::uint8_t>(p + title_reserved_colours);
  return as_gif(std::move(image));
}

}  // namespace convert::picture
