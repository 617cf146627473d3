/*
 * Builds the colour tables of the pictures and turns levels of 0 to 1 into pixel indices.
 * show_palette spreads the stops over the ramp with blend, and ramp_index maps a level to the same
 * place on that ramp, so the two must agree on its start and size.
 */
#include "demo/palette.h"

#include <algorithm>
#include <cmath>

namespace demo {

const std::vector<Rgb>& vga_colours() {
  static const std::vector<Rgb> colours = [] {
    const double lo = 0x55 / 255.0, mid = 0xAA / 255.0;
    // Entry 6 has its green lowered to lo, which makes it brown instead of dark yellow.
    return std::vector<Rgb>{{0, 0, 0},    {0, 0, mid},     {0, mid, 0},  {0, mid, mid}, {mid, 0, 0}, {mid, 0, mid},
                            {mid, lo, 0}, {mid, mid, mid}, {lo, lo, lo}, {lo, lo, 1},   {lo, 1, lo}, {lo, 1, 1},
                            {1, lo, lo},  {1, lo, 1},      {1, 1, lo},   {1, 1, 1}};
  }();
  return colours;
}

Rgb blend(const std::vector<Rgb>& stops, double at) {
  // At least one stop is required. A single stop has no neighbour to blend with, and size() - 2
  // would wrap.
  if (stops.size() == 1) return stops[0];
  const double scaled = std::clamp(at, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
  // The cap keeps i + 1 valid at the top end, where f becomes 1. With three stops, 0.75 scales to
  // 1.5 and gives the middle of the second and third.
  const auto i = std::min(static_cast<std::size_t>(scaled), stops.size() - 2);
  const double f = scaled - static_cast<double>(i);
  const Rgb& a = stops[i];
  const Rgb& b = stops[i + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

std::uint8_t component(double value, bool six_bit) {
  const double top = six_bit ? 63.0 : 255.0;
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * top));
}

std::uint8_t ramp_index(double level) {
  // Level 0.5 gives 111.5, rounded to 112, so index 128.
  const double at = std::clamp(level, 0.0, 1.0) * (ramp_size - 1);
  return static_cast<std::uint8_t>(ramp_first + static_cast<int>(std::lround(at)));
}

std::vector<std::uint8_t> show_palette(const std::vector<Rgb>& stops, bool six_bit) {
  std::vector<std::uint8_t> palette;
  // 16 + 224 + 16 colours of three bytes.
  palette.reserve(768);
  const auto add = [&](Rgb c) {
    palette.push_back(component(c.r, six_bit));
    palette.push_back(component(c.g, six_bit));
    palette.push_back(component(c.b, six_bit));
  };
  for (const Rgb& c : vga_colours()) add(c);
  for (int i = 0; i < ramp_size; ++i) add(blend(stops, i / static_cast<double>(ramp_size - 1)));
  const std::vector<Rgb> shades = {{0.02, 0.02, 0.12}, {0.35, 0.2, 0.5}, {1.0, 0.95, 0.6}};
  for (int i = 0; i < 16; ++i) add(blend(shades, i / 15.0));
  return palette;
}

gif87a::Picture blank_picture(int width, int height, int colour_bits) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = colour_bits;
  p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return p;
}

}  // namespace demo
