/*
 * Writes 8-bit RGB or RGBA pictures as PNG through libpng's row interface, and reads PNG files
 * through its simplified png_image interface. Both report failure with a sentence in the caller's
 * string. While writing, libpng's error callback fills that string and jumps back into write_file,
 * so the objects that need cleaning up are made before the jump point. Reading needs no jump,
 * since png_image reports by return value and message.
 */
#include "format/png/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace png {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Also serves the early returns of write_file, where one or both pointers are still null.
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// libpng requires that an error handler does not return; the jump lands in write_file's setjmp
// branch.
void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

bool write_file(const std::filesystem::path& file, const Picture& image, std::string& error) {
  const std::size_t components = image.alpha ? 4 : 3;
  // The product is taken in 64 bits, where even two INT_MAX sides times 4 fit. A 2x2 RGB picture
  // must bring exactly 12 bytes, which keeps the row pointers below inside the span.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          components * static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height)) {
    error = "cannot write " + file.string() + ": " + std::to_string(image.pixels.size()) + " bytes are no " +
            std::to_string(image.width) + "x" + std::to_string(image.height) + (image.alpha ? " RGBA" : " RGB") +
            " picture";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) {
    error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // libpng's row pointers are not const; it only reads through them.
    rows[y] = const_cast<png_bytep>(image.pixels.data() + y * static_cast<std::size_t>(image.width) * components);
  }
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (w.png == nullptr) {
    error = "libpng cannot start";
    return false;
  }
  w.info = png_create_info_struct(w.png);
  if (w.info == nullptr) {
    error = "libpng cannot start";
    return false;
  }
  // libpng reports its errors by longjmp; nothing with a destructor is made
  // between here and the end of the writing. A write that failed is
  // libpng's "Write Error"; the system says why.
  if (setjmp(png_jmpbuf(w.png))) {
    error = "cannot write " + file.string() + ": " + (errno != 0 ? std::strerror(errno) : error.c_str());
    return false;
  }
  // Cleared so that the branch above does not blame a stale system error; while it stays 0,
  // libpng's own message is used.
  errno = 0;
  png_init_io(w.png, out.get());
  // Frames come often while a picture fades; speed matters more than size.
  png_set_compression_level(w.png, 1);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(w.png, w.info, rows.data());
  png_write_png(w.png, w.info, PNG_TRANSFORM_IDENTITY, nullptr);
  // stdio may still hold the last bytes, so a full disk can show up as late as this.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()) != 0) {
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  // release() keeps the unique_ptr from closing the file a second time.
  if (std::fclose(out.release()) != 0) {
    error = "cannot close " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::optional<Image> read_file(const std::filesystem::path& file, bool alpha, std::string& error) {
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&in, file.c_str()) == 0) {
    error = "cannot read " + file.string() + ": " + in.message;
    return std::nullopt;
  }
  in.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const std::uint64_t bytes = std::uint64_t{alpha ? 4u : 3u} * in.width * in.height;
  // Checked before the allocation: 16384x16384 RGBA is exactly 2^30 bytes and passes, one more row
  // does not.
  if (bytes > kLargestImageBytes) {
    png_image_free(&in);
    error = "cannot read " + file.string() + ": " + std::to_string(in.width) + "x" + std::to_string(in.height) +
            " pixels, more than a picture read whole may hold";
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(in.width);
  image.height = static_cast<int>(in.height);
  image.alpha = alpha;
  image.pixels.resize(static_cast<std::size_t>(bytes));
  // Stride 0 means tightly packed rows. With no background given, dropping the opacity blends onto
  // what the buffer holds, here the zeros from resize, so transparent areas come out black.
  if (png_image_finish_read(&in, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    error = "cannot read " + file.string() + ": " + in.message;
    png_image_free(&in);
    return std::nullopt;
  }
  return image;
}

}  // namespace png
