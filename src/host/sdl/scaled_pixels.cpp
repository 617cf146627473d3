#include "host/sdl/scaled_pixels.h"

#include <cstring>

namespace host {

void write_scaled(const IndexedScreen& screen, const PixelColours& colours, int scale, std::uint8_t* dst, int pitch) {
  const auto row_bytes = static_cast<std::size_t>(screen.width * scale) * sizeof(std::uint32_t);
  const std::uint8_t* src = screen.pixels.data();
  for (int y = 0; y < screen.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dst);
    for (int x = 0; x < screen.width; ++x) {
      const std::uint32_t c = colours[*src++];
      for (int i = 0; i < scale; ++i) *row++ = c;
    }
    // The row's other lines are copies of its first.
    for (int i = 1; i < scale; ++i) std::memcpy(dst + static_cast<std::ptrdiff_t>(i) * pitch, dst, row_bytes);
    dst += static_cast<std::ptrdiff_t>(scale) * pitch;
  }
}

}  // namespace host
