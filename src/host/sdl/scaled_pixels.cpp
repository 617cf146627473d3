#include "host/sdl/scaled_pixels.h"

#include <cstring>

namespace host {

void write_scaled(const IndexedScreen& screen, const PixelColours& colours, int scale, std::uint8_t* dst, int pitch) {
  const std::uint8_t* src = screen.pixels.data();
  const auto width = static_cast<std::size_t>(screen.width);
  for (int y = 0; y < screen.height; ++y, src += width, dst += static_cast<std::ptrdiff_t>(scale) * pitch) {
    if (scale == 2) {
      // The common case: both lines of a row at once.
      auto* line0 = reinterpret_cast<std::uint64_t*>(dst);
      auto* line1 = reinterpret_cast<std::uint64_t*>(dst + pitch);
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint64_t c = colours[src[x]];
        line0[x] = line1[x] = c | c << 32;
      }
      continue;
    }
    auto* line = reinterpret_cast<std::uint32_t*>(dst);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t c = colours[src[x]];
      for (int i = 0; i < scale; ++i) *line++ = c;
    }
    // The row's other lines are copies of its first.
    const std::size_t line_bytes = width * static_cast<std::size_t>(scale) * sizeof(std::uint32_t);
    for (int i = 1; i < scale; ++i) std::memcpy(dst + static_cast<std::ptrdiff_t>(i) * pitch, dst, line_bytes);
  }
}

}  // namespace host
