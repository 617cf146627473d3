#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace gif87a {

// How far a picture could be read.
enum class ReadResult {
  good,
  not_gif87a,  // no "GIF87a" signature
  interlaced,
  no_global_map,  // the screen descriptor names none
  local_map,      // the image brings one of its own
  broken,         // cut short, or bytes of no GIF87a picture
};

// One GIF87a picture read from a stream of bytes: the header and the global
// colour map are checked by hand, then giflib walks to the image descriptor
// and decodes the picture one row at a time, so no more than one row of the
// picture is ever held.
class GifReader {
 public:
  // Fills `out` as far as the stream goes; gives the number of bytes read.
  using ReadBytes = std::function<std::size_t(std::span<std::uint8_t> out)>;

  explicit GifReader(ReadBytes read);
  ~GifReader();
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  // Reads from the stream's start up to the image descriptor; the result
  // says how far it got. What was read stays readable below, even on a
  // failure.
  ReadResult open();

  bool has_colours() const { return colours_ > 0; }
  int colours() const { return colours_; }
  // The global colour map as the file has it (8-bit components), once read.
  bool has_colour_map() const { return map_read_; }
  std::span<const std::uint8_t> colour_map() const;
  bool has_size() const { return gif_ != nullptr && described_; }
  int width() const;
  int height() const;

  // Decodes rows 0, 1, ... until `wanted` rows are done, handing each to
  // `row`; gives good, or broken when the data breaks off.
  ReadResult decode_rows(int wanted, const std::function<void(int y, std::span<const std::uint8_t> pixels)>& row);

 private:
  static int feed(GifFileType* gif, GifByteType* out, int length);
  ReadResult walk_to_image();

  ReadBytes read_;
  // The header and colour map read by hand, handed to giflib again first.
  std::vector<std::uint8_t> head_;
  std::size_t replayed_ = 0;
  GifFileType* gif_ = nullptr;
  int colours_ = 0;
  bool map_read_ = false;
  bool described_ = false;
};

}  // namespace gif87a
