/*
 * Checks that write_scaled() turns each indexed pixel into a square block of its 32-bit colour and
 * leaves the rest of the destination untouched.
 */
#include "host/sdl/scaled_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(ScaledPixels, EachPixelBecomesABlockOfItsColourWhereverThePictureStarts) {
  host::IndexedScreen screen;
  screen.width = 5;
  screen.height = 3;
  // Steps of 17 give 15 different indices from 0 to 238, so a misplaced pixel shows.
  for (int i = 0; i < 15; ++i) screen.pixels.push_back(static_cast<std::uint8_t>(i * 17));
  host::PixelColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
  for (const int scale : {1, 2, 3}) {
    for (const int left : {0, 1}) {  // a picture that starts on an odd pixel of its row
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", left " << left);
      // The three spare pixels make the pitch wider than the picture; with left at 1, two of them
      // still guard its right edge.
      const int row_pixels = screen.width * scale + 3;
      const int pitch = row_pixels * 4;
      // The filler's top byte is not FF, so it cannot be mistaken for a colour of the table.
      std::vector<std::uint32_t> window(static_cast<std::size_t>(row_pixels * screen.height * scale), 0x12345678u);
      host::write_scaled(screen, colours, scale, reinterpret_cast<std::uint8_t*>(window.data() + left), pitch);
      for (int y = 0; y < screen.height * scale; ++y) {
        for (int x = 0; x < row_pixels; ++x) {
          const std::uint32_t got = window[static_cast<std::size_t>(y * row_pixels + x)];
          const int sx = x - left;
          if (sx < 0 || sx >= screen.width * scale) {
            EXPECT_EQ(got, 0x12345678u) << "outside the picture at " << x << "," << y;
          } else {
            // Whole-number division leads back to the source: at scale 3, sx 6 to 8 all come from
            // column 2.
            const std::uint8_t index = screen.pixels[static_cast<std::size_t>((y / scale) * screen.width + sx / scale)];
            EXPECT_EQ(got, colours[index]) << "at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
