#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gif87a {

// One picture as a GIF87a file holds it: a single image, its colour map and
// its pixels as indices into that map.
struct Picture {
  int width = 0, height = 0;
  int colour_bits = 8;                // 1..8
  std::vector<std::uint8_t> palette;  // 8-bit RGB, 3 << colour_bits bytes
  std::vector<std::uint8_t> pixels;   // width*height indices, row by row
  int left = 0, top = 0;              // image position on the logical screen
  bool interlaced = false;
  bool local_map = false;  // map as a local one, none global
};

// The GIF87a bytes of the picture; empty if giflib refuses it.
std::vector<std::uint8_t> encode(const Picture& picture);

bool write_file(const std::filesystem::path& path, const Picture& picture);

// The same bytes with the 6-byte signature replaced, e.g. by "GIF89a".
std::vector<std::uint8_t> with_version(std::vector<std::uint8_t> gif, const char* six);

}  // namespace gif87a
