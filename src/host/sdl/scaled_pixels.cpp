#include "host/sdl/scaled_pixels.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace host {

namespace {

// Two pixels at once, wherever the picture starts in the window (a pair
// need not lie at an address divisible by 8).
#if defined(__x86_64__)
void store_pair(std::uint8_t* at, std::uint64_t pixels) {
  _mm_stream_si64(reinterpret_cast<long long*>(at), static_cast<long long>(pixels));
}
void stores_done() { _mm_sfence(); }
#else
void store_pair(std::uint8_t* at, std::uint64_t pixels) { std::memcpy(at, &pixels, sizeof pixels); }
void stores_done() {}
#endif

}  // namespace

void write_scaled(const IndexedScreen& screen, const PixelColours& colours, int scale, std::uint8_t* dst, int pitch) {
  const std::uint8_t* src = screen.pixels.data();
  const auto width = static_cast<std::size_t>(screen.width);
  for (int y = 0; y < screen.height; ++y, src += width, dst += static_cast<std::ptrdiff_t>(scale) * pitch) {
    if (scale == 2) {
      // The common case: both lines of a row at once, straight to memory
      // (the window's pixels are for the display, not for this processor's
      // caches).
      std::uint8_t* line0 = dst;
      std::uint8_t* line1 = dst + pitch;
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint64_t c = colours[src[x]];
        store_pair(line0 + 8 * x, c | c << 32);
        store_pair(line1 + 8 * x, c | c << 32);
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
  stores_done();
}

}  // namespace host
