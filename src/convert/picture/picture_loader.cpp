#include "convert/picture/picture_loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>
#include <vips/vips8>

#include "convert/picture/enlarge.h"
#include "convert/picture/picture_library.h"

namespace convert::picture {
namespace {

using vips::VImage;

std::string loader_of(const std::filesystem::path& file) {
  const char* name = vips_foreign_find_load(file.c_str());
  vips_error_clear();
  return name != nullptr ? name : "";
}

bool begins_as_bmp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 2> head{};
  in.read(head.data(), head.size());
  return in && head[0] == 'B' && head[1] == 'M';
}

// The loader for the file, or empty when the maker does not read it.
std::string usable_loader(const std::filesystem::path& file) {
  start_picture_library();
  const std::string loader = loader_of(file);
  if (loader.rfind("VipsForeignLoadMagick", 0) == 0 && !begins_as_bmp(file)) return "";
  return loader;
}

std::string vips_reason() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  // The first line names the fault; the rest is libvips' own trail.
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// The kind of picture a loader reads, as the user calls it.
std::string format_of(const std::string& loader) {
  for (const auto& [prefix, name] : {std::pair{"VipsForeignLoadPng", "PNG"}, std::pair{"VipsForeignLoadJpeg", "JPEG"},
                                     std::pair{"VipsForeignLoadWebp", "WebP"}, std::pair{"VipsForeignLoadTiff", "TIFF"},
                                     std::pair{"VipsForeignLoadHeif", "HEIF"}, std::pair{"VipsForeignLoadGif", "GIF"},
                                     std::pair{"VipsForeignLoadMagick", "BMP"}})
    if (loader.rfind(prefix, 0) == 0) return name;
  return "picture";
}

// The pictures being decoded at once hold at most this many pixels between
// them, whatever the number of workers, so that the run's memory stays
// bounded: a worker needs some 30 MiB beside its picture, and libvips up to
// some 2.7 MiB a megapixel of a PNG it streams. A picture larger than the
// budget is decoded alone.
constexpr double pixels_at_once = 200e6;

class PixelBudget {
 public:
  void take(double pixels) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return in_use_ == 0 || in_use_ + pixels <= pixels_at_once; });
    in_use_ += pixels;
  }
  void give_back(double pixels) {
    {
      std::lock_guard lock(mutex_);
      in_use_ -= pixels;
    }
    freed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  double in_use_ = 0;
};

PixelBudget pixel_budget;

// The budget held while a picture is decoded.
class PixelsHeld {
 public:
  explicit PixelsHeld(double pixels) : pixels_(pixels) { pixel_budget.take(pixels_); }
  ~PixelsHeld() { pixel_budget.give_back(pixels_); }
  PixelsHeld(const PixelsHeld&) = delete;
  PixelsHeld& operator=(const PixelsHeld&) = delete;

 private:
  double pixels_;
};

bool orientation_turns(const VImage& image) {
  if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return false;
  const int orientation = image.get_int(VIPS_META_ORIENTATION);
  return orientation >= 5 && orientation <= 8;
}

// How much smaller than the file the decoder may already deliver it (JPEG's
// and WebP's shrink on load): the rest of the way, at least a factor of two,
// is left to the linear-light filter.
double load_reduction(double scale) { return std::clamp(std::floor(1.0 / (2.0 * scale)), 1.0, 8.0); }

VImage open_reduced(const std::filesystem::path& file, const std::string& loader, double scale) {
  auto options = VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  const double reduction = load_reduction(scale);
  if (loader.rfind("VipsForeignLoadJpeg", 0) == 0) {
    int shrink = 1;
    while (shrink * 2 <= reduction) shrink *= 2;
    options->set("shrink", shrink);
  } else if (loader.rfind("VipsForeignLoadWebp", 0) == 0 && reduction > 1.0) {
    options->set("scale", 1.0 / reduction);
  }
  if (loader.rfind("VipsForeignLoadMagick", 0) == 0) return VImage::magickload(file.c_str(), options);
  return VImage::new_from_file(file.c_str(), options);
}

double max_alpha_of(const VImage& image) {
  return image.format() == VIPS_FORMAT_USHORT ? 65535.0 : image.format() == VIPS_FORMAT_FLOAT ? 1.0 : 255.0;
}

// The picture in scRGB: linear light, three float bands.
VImage to_linear(VImage image) {
  if (image.has_alpha())
    image = image.flatten(
        VImage::option()->set("background", std::vector<double>{0.0})->set("max_alpha", max_alpha_of(image)));
  if (image.get_typeof(VIPS_META_ICC_NAME) == 0 && image.interpretation() == VIPS_INTERPRETATION_CMYK) {
    // CMYK numbers mean nothing without the press they were separated for:
    // a file that names none is taken as made for the standard one.
    image = image.icc_import(
        VImage::option()->set("input_profile", standard_cmyk_profile().c_str())->set("intent", VIPS_INTENT_PERCEPTUAL));
  } else if (image.get_typeof(VIPS_META_ICC_NAME) != 0) {
    try {
      // To sRGB through lcms, in 16 bits so that nothing is lost before
      // the linear-light resize.
      image = image.icc_transform(
          "srgb", VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_PERCEPTUAL)->set("depth", 16));
    } catch (const vips::VError&) {
      // A profile that lcms cannot read: the pixels are taken as sRGB.
      vips_error_clear();
      image.remove(VIPS_META_ICC_NAME);
    }
  }
  image = image.colourspace(VIPS_INTERPRETATION_scRGB);
  if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
  return image;
}

// Exactly width x height, cutting or padding (black) evenly on both sides.
VImage to_size(VImage image, int width, int height) {
  if (image.width() > width || image.height() > height) {
    const int w = std::min(width, image.width()), h = std::min(height, image.height());
    image = image.extract_area((image.width() - w) / 2, (image.height() - h) / 2, w, h);
  }
  if (image.width() < width || image.height() < height)
    image = image.embed((width - image.width()) / 2, (height - image.height()) / 2, width, height,
                        VImage::option()->set("extend", VIPS_EXTEND_BLACK));
  return image;
}

FloatImage to_float_image(const VImage& image) {
  FloatImage out;
  out.width = image.width();
  out.height = image.height();
  std::size_t size = 0;
  std::unique_ptr<void, decltype(&g_free)> memory(image.cast(VIPS_FORMAT_FLOAT).write_to_memory(&size), &g_free);
  const auto* floats = static_cast<const float*>(memory.get());
  out.pixels.assign(floats, floats + size / sizeof(float));
  return out;
}

}  // namespace

std::string standard_cmyk_profile() {
  const char* swop = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  std::error_code error;
  return std::filesystem::is_regular_file(swop, error) ? swop : "cmyk";
}

RgbImage centred_on_black(const RgbImage& image, int width, int height) {
  RgbImage out;
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  const int left = (width - image.width) / 2, top = (height - image.height) / 2;
  for (int y = std::max(0, top); y < std::min(height, top + image.height); ++y) {
    const int x0 = std::max(0, left), x1 = std::min(width, left + image.width);
    if (x1 <= x0) break;
    const auto from = image.rgb.begin() + (static_cast<std::ptrdiff_t>(y - top) * image.width + (x0 - left)) * 3;
    std::copy(from, from + (x1 - x0) * 3, out.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + x0) * 3);
  }
  return out;
}

bool is_picture_file(const std::filesystem::path& file) { return !usable_loader(file).empty(); }

RgbImage load_fitted(const std::filesystem::path& file, int box_width, int box_height, Fit fit) {
  const std::string loader = usable_loader(file);
  if (loader.empty()) throw PictureError("not a picture in a format I read");
  try {
    const VImage header = VImage::new_from_file(file.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    // The header alone is read so far: a file of a few bytes can declare
    // billions of pixels, which would take minutes and gigabytes.
    const double pixels = static_cast<double>(header.width()) * header.height();
    if (pixels > max_picture_pixels) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "%d x %d pixels (%.0f megapixels), more than the %.0f megapixels the maker takes", header.width(),
                    header.height(), pixels / 1e6, max_picture_pixels / 1e6);
      throw PictureError(text);
    }
    const PixelsHeld held(pixels);
    const bool turns = orientation_turns(header);
    const double width = turns ? header.height() : header.width();
    const double height = turns ? header.width() : header.height();
    const double sx = box_width / width, sy = box_height / height;
    const double scale = std::min(fit == Fit::whole ? std::min(sx, sy) : std::max(sx, sy), max_enlargement);

    VImage image = open_reduced(file, loader, scale).autorot();
    image = to_linear(image);
    const int out_w =
        std::clamp(static_cast<int>(std::lround(width * scale)), 1, fit == Fit::whole ? box_width : 1 << 20);
    const int out_h =
        std::clamp(static_cast<int>(std::lround(height * scale)), 1, fit == Fit::whole ? box_height : 1 << 20);
    FloatImage enlarged;  // holds the pixels of an enlarged image until they are written out
    if (out_w > image.width() || out_h > image.height()) {
      // libvips enlarges with a bicubic filter whose pixel centres sit half
      // a pixel off those of its Lanczos shrink: enlarged here instead.
      enlarged = enlarge_lanczos3(to_float_image(image), out_w, out_h);
      image = VImage::new_from_memory(enlarged.pixels.data(), enlarged.pixels.size() * sizeof(float), enlarged.width,
                                      enlarged.height, 3, VIPS_FORMAT_FLOAT)
                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
    } else {
      image = image.resize(static_cast<double>(out_w) / image.width(),
                           VImage::option()
                               ->set("vscale", static_cast<double>(out_h) / image.height())
                               ->set("kernel", VIPS_KERNEL_LANCZOS3));
    }
    image = image.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
    if (fit == Fit::fill)
      image = to_size(image, box_width, box_height);
    else
      image = to_size(image, std::min(out_w, box_width), std::min(out_h, box_height));

    RgbImage out;
    out.width = image.width();
    out.height = image.height();
    std::size_t size = 0;
    std::unique_ptr<void, decltype(&g_free)> memory(image.write_to_memory(&size), &g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(memory.get());
    out.rgb.assign(bytes, bytes + size);
    if (out.rgb.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3)
      throw PictureError("the picture came out in an unexpected shape");
    return out;
  } catch (const vips::VError& error) {
    std::string reason = vips_reason();
    if (reason.empty()) reason = error.what();
    // The library's words are kept, after what they mean to the user.
    throw PictureError("cannot read this " + format_of(loader) + ": it is cut off or damaged" +
                       (reason.empty() ? "" : " (" + reason + ")"));
  }
}

}  // namespace convert::picture
