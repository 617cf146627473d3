#pragma once

#include <cstdint>
#include <vector>

#include "convert/picture/picture_loader.h"

namespace convert::picture {

// A picture in at most 256 colours: its colour table (8-bit RGB, three bytes
// an entry, `colours` entries) and one index a pixel.
struct IndexedImage {
  int width = 0, height = 0;
  int colours = 0;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> pixels;
};

// The picture in at most max_colours colours (2..256) as the show's 6-bit
// DAC shows them: its own colours where it has no more and they stay apart
// at 6 bits, else a table made for it and error-diffusion dithering among
// the DAC's levels. Every table byte is one that the DAC's truncation turns
// into the level meant. Throws PictureError.
IndexedImage quantise(const RgbImage& image, int max_colours);

}  // namespace convert::picture
