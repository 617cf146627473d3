// GIF87a pictures: the header and colour map, and drawing.
#include <algorithm>

#include "format/gif87a/gif_reader.h"
#include "machine/pc/pc.h"
#include "machine/svga/dos_file.h"
#include "machine/svga/library.h"

namespace machine::svga {

namespace {

// The library's GIF statuses.
namespace gif_status {
inline constexpr int kGood = 1;
inline constexpr int kCannotOpen = 0;
inline constexpr int kNotGif87a = -1;
inline constexpr int kInterlaced = -2;
inline constexpr int kNoGlobalMap = -3;  // also: a local colour map
inline constexpr int kOtherFault = -4;
}  // namespace gif_status

int status_of(gif87a::ReadResult result) {
  using enum gif87a::ReadResult;
  switch (result) {
    case good:
      return gif_status::kGood;
    case not_gif87a:
      return gif_status::kNotGif87a;
    case interlaced:
      return gif_status::kInterlaced;
    case no_global_map:
    case local_map:
      return gif_status::kNoGlobalMap;
    case broken:
      break;
  }
  return gif_status::kOtherFault;
}

// The picture's file read through DOS into the library's file area.
gif87a::GifReader::ReadBytes bytes_of(DosFile& file) {
  return [&file](std::span<std::uint8_t> out) { return file.read(out); };
}

}  // namespace

int Library::gif_info(const std::string& name, int& width, int& height, int& colours,
                      std::span<std::uint8_t, 768> palette) {
  const std::string opened = name_without_trailing_blanks(name);
  DosFile file(pc_, file_area());
  gif87a::GifReader reader(bytes_of(file));
  const int status = file.open(opened) ? status_of(reader.open()) : gif_status::kCannotOpen;
  if (reader.has_colours()) colours = reader.colours();
  if (reader.has_colour_map()) std::ranges::copy(reader.colour_map(), palette.begin());
  if (reader.has_size()) {
    width = reader.width();
    height = reader.height();
  }
  pc_.trace().event("gif", {Trace::text("name", opened), Trace::number("status", status)});
  return status;
}

int Library::gif_draw(int /*mode*/, int x, int y, const std::string& name) {
  DosFile file(pc_, file_area());
  if (!file.open(name_without_trailing_blanks(name))) return gif_status::kCannotOpen;
  gif87a::GifReader reader(bytes_of(file));
  const int status = status_of(reader.open());
  if (status != gif_status::kGood) return status;
  // Rows below the screen are never decoded; those above it are, and dropped.
  const int wanted = std::max(0, Vga::kHeight - y);
  const int left = std::max(0, x);
  const int right = std::min(Vga::kWidth, x + reader.width());
  Vga& vga = pc_.vga();
  const int result = status_of(reader.decode_rows(wanted, [&](int row, std::span<const std::uint8_t> pixels) {
    const int screen_y = y + row;
    if (screen_y < 0 || left >= right) return;
    std::lock_guard lock(vga.mutex);
    std::copy(pixels.begin() + (left - x), pixels.begin() + (right - x),
              vga.frame.begin() + screen_y * Vga::kWidth + left);
  }));
  vga.changed();
  return result;
}

}  // namespace machine::svga
