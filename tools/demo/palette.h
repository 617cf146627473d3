#pragma once

#include <cstdint>
#include <vector>

#include "format/gif87a/gif87a.h"

namespace demo {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..1
};

// The layout of the show's 256-colour pictures: 0..15 the sixteen standard
// VGA colours (the show's own texts use some of them), 16..239 the picture's
// ramp, 240..255 text shades from near black to bright.
inline constexpr int ramp_first = 16;
inline constexpr int ramp_size = 224;
inline constexpr int text_dark = 240;
inline constexpr int text_bright = 255;

// A ramp through the stops, evenly spaced. With `six_bit` every component
// is 0..63, as the VGA colour table takes it; otherwise 0..255.
std::vector<std::uint8_t> show_palette(const std::vector<Rgb>& stops, bool six_bit);

// The sixteen standard VGA colours, 8-bit.
const std::vector<Rgb>& vga_colours();

Rgb blend(const std::vector<Rgb>& stops, double at);  // at 0..1
std::uint8_t component(double value, bool six_bit);

// The ramp index for a level 0..1.
std::uint8_t ramp_index(double level);

// A blank picture of the given size and colour depth.
gif87a::Picture blank_picture(int width, int height, int colour_bits = 8);

inline void put(gif87a::Picture& p, int x, int y, std::uint8_t index) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] = index;
}

inline std::uint8_t get(const gif87a::Picture& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

// The show draws a song's texts in the colour of the pixel at (50, 100).
inline constexpr int text_x = 50;
inline constexpr int text_y = 100;

}  // namespace demo
