/*
 * Draws test pictures in memory, writes them to disk in the encoding a test asks for, and reads
 * files back for checking. A picture starts as row-by-row RGB bytes from a colour function; the
 * GIF kinds then go through a fixed colour cube and the project's encoder, the rest through
 * libvips. Each path into libvips starts the picture library first. Results come back either as
 * single pixels through libvips or, for GIFs, as a whole decoded by giflib.
 */
#include "convert/picture/picture_fixtures.h"

#include <gif_lib.h>

#include <cmath>
#include <stdexcept>
#include <vips/vips8>

#include "convert/picture/picture_library.h"

namespace convert_testing {

using convert::picture::RgbImage;
using vips::VImage;

// Asks for each colour once, left to right and top to bottom, so a function that draws from a
// seeded generator gives the same picture each run. Pixel (x, y) ends up at byte (y * width + x) *
// 3.
RgbImage drawn(int width, int height, const Colour& colour) {
  RgbImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const convert::picture::Rgb c = colour(x, y);
      image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
    }
  return image;
}

RgbImage flat(int width, int height, convert::picture::Rgb colour) {
  return drawn(width, height, [colour](int, int) { return colour; });
}

RgbImage photo_like(int width, int height) {
  return drawn(width, height, [&](int x, int y) {
    const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
    const double texture = std::sin(x * 0.7) * std::sin(y * 0.9) * 12.0;
    // With these constants red stays within 28 to 232, green 78 to 222 and blue 38 to 212, so the
    // limits bite only if the constants grow. Without them a larger value would wrap round in the
    // byte.
    const auto clamp = [](double c) {
      return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, c))));
    };
    return convert::picture::Rgb{clamp(40 + 180 * u + texture), clamp(90 + 120 * std::sin(3.0 * v) + texture),
                                 clamp(200 - 150 * u * v - texture)};
  });
}

namespace {

VImage as_vips(const RgbImage& image) {
  convert::picture::start_picture_library();
  // The buffer must hold width * height * 3 interleaved bytes. The callers keep `image` alive
  // until the file is saved.
  return VImage::new_from_memory(const_cast<std::uint8_t*>(image.rgb.data()), image.rgb.size(), image.width,
                                 image.height, 3, VIPS_FORMAT_UCHAR)
      .copy_memory();
}

gif87a::Picture as_gif(const RgbImage& image) {
  // Our writer takes indexed pixels: 6x6x6 colour cube.
  gif87a::Picture p;
  p.width = image.width;
  p.height = image.height;
  p.palette.resize(768, 0);
  // Entry i stands for 36 * red + 6 * green + blue, each level 0 to 5 in steps of 51: entry 47 is
  // levels 1, 1, 5, so 51, 51, 255. Entries 216 to 255 stay black and no pixel uses them.
  for (int i = 0; i < 216; ++i) {
    p.palette[static_cast<std::size_t>(i) * 3] = static_cast<std::uint8_t>(i / 36 * 51);
    p.palette[static_cast<std::size_t>(i) * 3 + 1] = static_cast<std::uint8_t>(i / 6 % 6 * 51);
    p.palette[static_cast<std::size_t>(i) * 3 + 2] = static_cast<std::uint8_t>(i % 6 * 51);
  }
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    // Rounds to the nearest cube level: 200 gives 225 / 51 = 4, shown as 204. A channel moves by
    // at most 25, which tests on GIF sources must allow for.
    const auto level = [&](std::size_t k) { return (image.rgb[i + k] + 25) / 51; };
    p.pixels.push_back(static_cast<std::uint8_t>(level(0) * 36 + level(1) * 6 + level(2)));
  }
  return p;
}

// A 64 x 48 picture of one sRGB colour, as libvips holds it.
VImage flat_srgb(convert::picture::Rgb srgb) {
  convert::picture::start_picture_library();
  // Adding three numbers to the one-band black image widens it to three bands, but as floats,
  // hence the cast back to bytes. The copy changes only the label, so that the profile transforms
  // take the numbers as sRGB.
  return (VImage::black(64, 48) +
          std::vector<double>{static_cast<double>(srgb.r), static_cast<double>(srgb.g), static_cast<double>(srgb.b)})
      .cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

void write_picture(const std::filesystem::path& file, const RgbImage& image, Format format) {
  const std::string name = file.string();
  // The format decides the encoder, not the file's extension. GIFs are finished here and never
  // reach libvips.
  if (format == Format::gif89a || format == Format::interlaced_gif) {
    gif87a::Picture p = as_gif(image);
    p.interlaced = format == Format::interlaced_gif;
    std::vector<std::uint8_t> bytes = gif87a::encode(p);
    if (format == Format::gif89a) bytes = gif87a::with_version(bytes, "GIF89a");
    FILE* out = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return;
  }
  VImage v = as_vips(image);
  switch (format) {
    case Format::jpeg:
      v.jpegsave(name.c_str(), VImage::option()->set("Q", 92));
      break;
    case Format::png:
      v.pngsave(name.c_str());
      break;
    case Format::png16:
      // 257 spreads a byte over the full 16 bits: 255 becomes 65535 and 200 becomes 51400. The
      // product is float, so it is cast again.
      v = (v.cast(VIPS_FORMAT_USHORT) * 257)
              .cast(VIPS_FORMAT_USHORT)
              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
      v.pngsave(name.c_str(), VImage::option()->set("bitdepth", 16));
      break;
    case Format::grey_png:
      v.colourspace(VIPS_INTERPRETATION_B_W).pngsave(name.c_str());
      break;
    case Format::alpha_png: {
      // Opaque on the left half, transparent on the right.
      const VImage alpha =
          (VImage::xyz(v.width(), v.height())[0] < v.width() / 2).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR);
      // The colours under the transparent half are kept, so a reader that merely drops the alpha
      // band shows them instead of black.
      v.bandjoin(alpha).pngsave(name.c_str());
      break;
    }
    case Format::webp:
      v.webpsave(name.c_str(), VImage::option()->set("Q", 90));
      break;
    case Format::bmp:
      v.magicksave(name.c_str(), VImage::option()->set("format", "bmp"));
      break;
    case Format::tiff:
      v.tiffsave(name.c_str());
      break;
    // The GIF kinds have returned already; a kind added to Format needs its own case above.
    default:
      break;
  }
}

void write_turned_jpeg(const std::filesystem::path& file, const RgbImage& image) {
  VImage v = as_vips(image);
  // Only the metadata says 6; the pixels are stored as drawn.
  v.set(VIPS_META_ORIENTATION, 6);
  v.jpegsave(file.c_str(), VImage::option()->set("Q", 92));
}

void write_display_p3_png(const std::filesystem::path& file, convert::picture::Rgb srgb) {
  const VImage flat = flat_srgb(srgb);
  flat.icc_transform("p3", VImage::option()->set("input_profile", "srgb")).pngsave(file.c_str());
}

void write_untagged_cmyk_jpeg(const std::filesystem::path& file, convert::picture::Rgb srgb,
                              const std::string& profile) {
  const VImage flat = flat_srgb(srgb);
  // The transform attaches the profile it used, and strip leaves it out of the file, so a reader
  // has to assume one.
  flat.icc_transform(profile.c_str(), VImage::option()->set("input_profile", "srgb"))
      .jpegsave(file.c_str(), VImage::option()->set("Q", 95)->set("strip", true));
}

void write_large_jpeg(const std::filesystem::path& file, int width, int height) {
  convert::picture::start_picture_library();
  const VImage xy = VImage::xyz(width, height);
  // libvips computes these bands in pieces while saving, so the full picture is never held at
  // once.
  const VImage pattern = (xy[0] * (255.0 / width)).bandjoin(xy[1] * (255.0 / height)).bandjoin((xy[0] + xy[1]) % 256);
  pattern.cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
      .jpegsave(file.c_str(), VImage::option()->set("Q", 85));
}

convert::picture::Rgb pixel_of_file(const std::filesystem::path& file, int x, int y) {
  convert::picture::start_picture_library();
  // The conversion also gives a grey file the three bands read below.
  const std::vector<double> p =
      VImage::new_from_file(file.c_str()).colourspace(VIPS_INTERPRETATION_sRGB).getpoint(x, y);
  return {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]), static_cast<std::uint8_t>(p[2])};
}

convert::picture::Rgb stored_pixel(const std::filesystem::path& file, int x, int y) {
  convert::picture::start_picture_library();
  // Without a conversion the file itself must have three bands or more.
  const std::vector<double> p = VImage::new_from_file(file.c_str()).getpoint(x, y);
  return {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]), static_cast<std::uint8_t>(p[2])};
}

DecodedGif decode_gif(const std::filesystem::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error("giflib cannot open " + file.string());
  DecodedGif d;
  char version[7] = {};
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    // The seventh byte stays zero to end the string; a file shorter than six bytes gives an empty
    // version.
    if (std::fread(version, 1, 6, f) != 6) version[0] = 0;
    std::fclose(f);
  }
  d.version = version;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("giflib cannot decode " + file.string());
  }
  d.screen_width = gif->SWidth;
  d.screen_height = gif->SHeight;
  d.images = gif->ImageCount;
  d.global_map = gif->SColorMap != nullptr;
  d.map_size = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
  if (gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    d.interlaced = image.ImageDesc.Interlace;
    d.local_map = image.ImageDesc.ColorMap != nullptr;
    d.picture.width = image.ImageDesc.Width;
    d.picture.height = image.ImageDesc.Height;
    // The pixels and the table are copied out because closing the file frees giflib's own.
    d.picture.pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::ptrdiff_t>(image.ImageDesc.Width) *
                                                                     image.ImageDesc.Height);
  }
  for (int i = 0; i < d.map_size; ++i)
    d.picture.palette.insert(d.picture.palette.end(), {gif->SColorMap->Colors[i].Red, gif->SColorMap->Colors[i].Green,
                                                       gif->SColorMap->Colors[i].Blue});
  DGifCloseFile(gif, &error);
  return d;
}

}  // namespace convert_testing
