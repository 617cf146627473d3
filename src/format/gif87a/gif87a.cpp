/*
 * Turns a picture into GIF87a bytes through giflib, which hands its output to a callback that
 * appends to a vector. The picture is checked first, then the screen descriptor, the image
 * descriptor and the rows are written in the order the format needs. A failed step skips those
 * after it, but the encoder is still closed, and the caller gets an empty vector. Writing to disk
 * builds on the same encoding.
 */
#include "format/gif87a/gif87a.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <memory>

namespace gif87a {
namespace {

// giflib takes a returned count other than the length asked for as a failed write, so the full
// length is reported.
int append_to_vector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

// Palette bytes that are not there become 0, so a short palette is accepted: with 7 bytes, entry 2
// keeps its red and gets green and blue 0. The entry count is a power of two, as giflib demands.
MapPtr make_map(const Picture& picture) {
  const int count = 1 << picture.colour_bits;
  MapPtr map(GifMakeMapObject(count, nullptr));
  if (!map) return map;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i) * 3;
    GifColorType& c = map->Colors[i];
    c.Red = at + 0 < picture.palette.size() ? picture.palette[at + 0] : 0;
    c.Green = at + 1 < picture.palette.size() ? picture.palette[at + 1] : 0;
    c.Blue = at + 2 < picture.palette.size() ? picture.palette[at + 2] : 0;
  }
  return map;
}

// Rows in the order an interlaced image stores them: every 8th from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int starts[] = {0, 4, 2, 1};
  constexpr int steps[] = {8, 8, 4, 2};
  // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. A pass that starts beyond
  // the last row adds nothing.
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
  return rows;
}

// The pixel count must match exactly, since encode copies whole rows without further bounds
// checks. The factors are widened before the multiplication so that the product is not formed in
// int.
bool valid(const Picture& p) {
  return p.width > 0 && p.height > 0 && p.colour_bits >= 1 && p.colour_bits <= 8 &&
         p.pixels.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
}

}  // namespace

std::vector<std::uint8_t> encode(const Picture& picture) {
  std::vector<std::uint8_t> out;
  if (!valid(picture)) return out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_to_vector, &error);
  if (gif == nullptr) return {};
  EGifSetGifVersion(gif, false);

  MapPtr map = make_map(picture);
  bool ok = map != nullptr;
  // Just one of the two pointers is set, and the map itself stays owned by the MapPtr until the
  // function returns.
  ColorMapObject* global = picture.local_map ? nullptr : map.get();
  ColorMapObject* local = picture.local_map ? map.get() : nullptr;
  // The logical screen is made just large enough to hold the image at its position.
  ok = ok && EGifPutScreenDesc(gif, picture.left + picture.width, picture.top + picture.height, picture.colour_bits, 0,
                               global) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height, picture.interlaced,
                              local) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(picture.width));
  for (int y : row_order(picture.height, picture.interlaced)) {
    if (!ok) break;
    const auto from = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    // The picture is const and giflib wants a row it may modify, so each row goes through this
    // buffer.
    std::copy(from, from + picture.width, line.begin());
    ok = EGifPutLine(gif, line.data(), picture.width) == GIF_OK;
  }
  // Closing writes the GIF trailer and frees the encoder, so it runs even after a failure, and the
  // bytes are complete only once it succeeds.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return {};
  return out;
}

bool write_file(const std::filesystem::path& path, const Picture& picture) {
  const std::vector<std::uint8_t> bytes = encode(picture);
  // Returning before the file is opened leaves an existing file untouched when the picture cannot
  // be encoded.
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Stops at the end of a shorter text: "GIF" would leave the old version digits in place.
std::vector<std::uint8_t> with_version(std::vector<std::uint8_t> gif, const char* six) {
  for (std::size_t i = 0; i < 6 && i < gif.size() && six[i] != '\0'; ++i) gif[i] = static_cast<std::uint8_t>(six[i]);
  return gif;
}

}  // namespace gif87a
