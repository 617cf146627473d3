#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machine/svga/dos_file.h"

namespace machine::svga {

// The library's GIF statuses.
namespace gif_status {
inline constexpr int kGood = 1;
inline constexpr int kCannotOpen = 0;
inline constexpr int kNotGif87a = -1;
inline constexpr int kInterlaced = -2;
inline constexpr int kNoGlobalMap = -3;  // also: a local colour map
inline constexpr int kOtherFault = -4;
}  // namespace gif_status

// One GIF87a picture read from a DOS file: the header and the global colour
// map are checked by hand (the library's own rules), then giflib walks to the
// image descriptor and decodes the picture one row at a time, so no more than
// one row of the picture is ever held.
class GifReader {
 public:
  explicit GifReader(DosFile& file);
  ~GifReader();
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  // Opens the file and reads up to the image descriptor; the status says how
  // far it got. What was read stays readable below, even on a failure.
  int open(const std::string& name);

  bool has_colours() const { return colours_ > 0; }
  int colours() const { return colours_; }
  // The global colour map as the file has it (8-bit components), once read.
  bool has_colour_map() const { return map_read_; }
  std::span<const std::uint8_t> colour_map() const;
  bool has_size() const { return gif_ != nullptr && described_; }
  int width() const;
  int height() const;

  // Decodes rows 0, 1, ... until `wanted` rows are done, handing each to
  // `row`; gives kGood, or kOtherFault when the data breaks off.
  int decode_rows(int wanted, const std::function<void(int y, std::span<const std::uint8_t> pixels)>& row);

 private:
  static int feed(GifFileType* gif, GifByteType* out, int length);
  int walk_to_image();

  DosFile& file_;
  // The header and colour map read by hand, handed to giflib again first.
  std::vector<std::uint8_t> head_;
  std::size_t replayed_ = 0;
  GifFileType* gif_ = nullptr;
  int colours_ = 0;
  bool map_read_ = false;
  bool described_ = false;
};

}  // namespace machine::svga
