#pragma once

#include <cstddef>
#include <cstdint>

#include "format/gif87a/gif87a.h"

// A picture of 256 colours with a busy pattern, which compresses about as
// badly as a photograph: the GIF decoder has real work to do.
inline gif87a::Picture busy_picture(int width, int height) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.palette.resize(768);
  for (int i = 0; i < 256; ++i) {
    p.palette[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i);
    p.palette[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(255 - i);
    p.palette[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(i / 2);
  }
  p.pixels.resize(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      p.pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>((x / 3 + y * y / 50 + (x ^ y)) & 0xFF);
  }
  return p;
}
