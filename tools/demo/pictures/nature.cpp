/*
 * Draws a fire, a landscape and a starry sky from formulas and seeded random numbers. Each picture
 * makes its own Dice with a fixed seed, so it comes out the same on every run. The numbers are
 * used in drawing order: one more draw, or loops in another order, changes what follows.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "demo/palette.h"
#include "demo/pictures.h"

namespace demo {
namespace {

constexpr int width = 640, height = 480;

// Raw engine output, so the pictures are the same on every library.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // The engine gives 32 bits and the divisor is 2 to the 32nd, so the result is at least 0 and
  // below 1. That keeps below(n) within 0 to n - 1 for a positive n.
  double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  int below(int n) { return static_cast<int>(unit() * n); }

 private:
  std::mt19937 engine_;
};

}  // namespace

gif87a::Picture fire() {
  gif87a::Picture p = blank_picture(width, height);
  p.palette = show_palette({{0, 0, 0}, {0.5, 0, 0}, {0.9, 0.2, 0}, {1, 0.6, 0}, {1, 0.9, 0.3}, {1, 1, 1}}, false);
  // The two extra rows lie under the picture and hold the heat source. They are not drawn, but the
  // bottom row reads both of them.
  std::vector<double> heat(static_cast<std::size_t>(width * (height + 2)), 0.0);
  const auto at = [&](int x, int y) -> double& {
    // Columns wrap round, so x = -1 reads column 639 and the edges need no special case.
    return heat[static_cast<std::size_t>(y) * width + static_cast<std::size_t>((x + width) % width)];
  };
  Dice dice(1993);
  for (int x = 0; x < width; ++x) {
    at(x, height) = dice.unit() < 0.6 ? 1.0 : 0.3;
    at(x, height + 1) = dice.unit() < 0.6 ? 1.0 : 0.3;
  }
  // One sweep upwards: every cell cools the mean of the cells below it.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const double below = (at(x - 1, y + 1) + at(x, y + 1) + at(x + 1, y + 1) + at(x, y + 2)) / 4.0;
      // The loss per row lies between 0.0008 and 0.0057. The sine makes neighbouring stretches of
      // columns cool at different rates, which gives tall and short flames.
      const double cooling = 0.0008 + 0.0025 * dice.unit() + 0.0012 * (1 + std::sin(x / 23.0));
      at(x, y) = std::max(0.0, below - cooling);
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(p, x, y, ramp_index(at(x, y)));
  put(p, text_x, text_y, text_bright);
  return p;
}

// A landscape of sky, sun, far mountains and green hills, its palette given
// as the VGA colour table takes it, 0..63.
gif87a::Picture canyon() {
  gif87a::Picture p = blank_picture(width, height);
  // 0..0.35 sky, 0.35..0.45 sun, 0.45..0.65 mountains, 0.65..1 hills.
  p.palette = show_palette({{0.2, 0.35, 0.8},
                            {0.6, 0.75, 1},
                            {1, 0.7, 0.45},
                            {1, 1, 0.7},
                            {0.35, 0.3, 0.55},
                            {0.55, 0.45, 0.6},
                            {0.1, 0.35, 0.1},
                            {0.45, 0.75, 0.25},
                            {0.2, 0.5, 0.15}},
                           true);
  Dice dice(42);
  for (int x = 0; x < width; ++x) {
    const double far = 230 + 45 * std::sin(x / 61.0) + 20 * std::sin(x / 17.0 + 1.0) + 8 * std::sin(x / 5.0);
    // near stays between 276 and 364, so height - near below cannot be zero.
    const double near = 320 + 30 * std::sin(x / 97.0 + 2.0) + 14 * std::sin(x / 33.0);
    for (int y = 0; y < height; ++y) {
      double level;
      const double sx = x - 470.0, sy = y - 150.0;
      // The tests run from front to back: hills cover mountains, and both cover the sun. The
      // mountain branch is reached only with far <= y < near, so its divisor is positive even
      // where the two outlines cross.
      if (y >= near) {
        level = 0.65 + 0.33 * (y - near) / (height - near) + 0.02 * dice.unit();
      } else if (y >= far) {
        level = 0.45 + 0.19 * (y - far) / (near - far);
      } else if (sx * sx + sy * sy < 40 * 40) {
        // From 0.44 at the centre down to 0.36 at the rim, inside the sun's stretch of the ramp.
        level = 0.44 - 0.08 * std::sqrt(sx * sx + sy * sy) / 40;
      } else {
        // Ends at 0.33, short of the sun's colours.
        level = 0.33 * y / far;
      }
      put(p, x, y, ramp_index(level));
    }
  }
  put(p, text_x, text_y, text_bright);
  return p;
}

// Deep space in sixteen colours: a faint band of nebula and stars of five
// brightnesses.
gif87a::Picture starfield() {
  gif87a::Picture p = blank_picture(width, height, 4);
  const std::vector<Rgb> colours = {{0, 0, 0},        {0.05, 0.02, 0.15}, {0.1, 0.04, 0.25}, {0.18, 0.06, 0.35},
                                    {0.3, 0.1, 0.45}, {0.45, 0.2, 0.55},  {0.3, 0.3, 0.4},   {0.5, 0.5, 0.6},
                                    {0.7, 0.7, 0.8},  {0.85, 0.85, 1},    {1, 1, 1},         {1, 0.8, 0.5},
                                    {0.6, 0.8, 1},    {1, 0.5, 0.4},      {1, 1, 0.6},       {0.05, 0.05, 0.35}};
  for (const Rgb& c : colours)
    for (double v : {c.r, c.g, c.b}) p.palette.push_back(component(v, false));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The band follows the line y = 0.5 * x + 120 and fades to about 0.37 at 90 pixels above or
      // below it.
      const double band = std::exp(-std::pow((y - 0.5 * x - 120) / 90.0, 2));
      const double swirl = 0.5 + 0.5 * std::sin(x / 29.0 + std::sin(y / 41.0) * 3.0);
      // Both factors are at most 1, so the nebula uses colours 0 to 5 and leaves those from 6 up
      // to the stars and the text.
      put(p, x, y, static_cast<std::uint8_t>(std::lround(band * swirl * 5.0)));
    }
  Dice dice(7);
  for (int star = 0; star < 1400; ++star) {
    const int x = dice.below(width), y = dice.below(height);
    // Gives 6 to 13, which keeps 14 free for the text pixel.
    const int colour = 6 + dice.below(8);
    put(p, x, y, static_cast<std::uint8_t>(colour));
    if (colour >= 10) {  // the bright ones get a cross
      for (int d : {-1, 1}) {
        // Arms that fall outside the picture are dropped by put.
        put(p, x + d, y, 7);
        put(p, x, y + d, 7);
      }
    }
  }
  put(p, text_x, text_y, 14);
  return p;
}

}  // namespace demo
