#pragma once

#include <array>
#include <cstdint>

#include "host/screen/screen_image.h"

namespace host {

// The screen's 256 colours as 32-bit pixels of the window's format.
using PixelColours = std::array<std::uint32_t, 256>;

// Writes the screen, each pixel a `scale` x `scale` block of its colour's
// pixel, into 32-bit pixels at `dst` whose rows lie `pitch` bytes apart: one
// pass from the indices to the window's pixels.
void write_scaled(const IndexedScreen& screen, const PixelColours& colours, int scale, std::uint8_t* dst, int pitch);

}  // namespace host
