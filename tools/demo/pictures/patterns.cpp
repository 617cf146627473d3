/*
 * Draws a plasma, a tunnel and a sunset by computing a level for each pixel and looking it up on
 * the picture's ramp. The stops and the level formulas belong together: moving a stop changes what
 * a range of levels shows. The text pixel is set after the drawing so it keeps its colour.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/palette.h"
#include "demo/pictures.h"

namespace demo {
namespace {

constexpr int width = 640, height = 480;
constexpr double pi = std::numbers::pi;

}  // namespace

gif87a::Picture plasma() {
  gif87a::Picture p = blank_picture(width, height);
  std::vector<Rgb> stops;
  // Thirteen stops cover a full turn, so the last colour equals the first. The offsets 2.1 and 4.2
  // set the components about a third of a turn apart.
  for (int i = 0; i <= 12; ++i) {
    const double a = i * pi / 6.0;
    stops.push_back({0.5 + 0.5 * std::sin(a), 0.5 + 0.5 * std::sin(a + 2.1), 0.5 + 0.5 * std::sin(a + 4.2)});
  }
  p.palette = show_palette(stops, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = x - 420.0, dy = y - 180.0;
      const double v = std::sin(x / 37.0) + std::sin(y / 23.0) + std::sin((x + y) / 41.0) +
                       std::sin(std::sqrt(dx * dx + dy * dy) / 19.0);
      // Four sines add up to -4 to 4, brought here to 0 to 1; a sum of 2 gives 0.75.
      put(p, x, y, ramp_index((v + 4.0) / 8.0));
    }
  put(p, text_x, text_y, 1);
  return p;
}

gif87a::Picture tunnel() {
  gif87a::Picture p = blank_picture(width, height);
  // Two ramps of 112 levels each: dark to light blue, dark to light orange.
  p.palette = show_palette({{0, 0, 0}, {0.2, 0.5, 1}, {0.7, 0.9, 1}, {0, 0, 0}, {1, 0.5, 0.1}, {1, 0.9, 0.6}}, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = x - width / 2.0, dy = (y - height / 2.0) * 1.2;
      // The floor of 1 avoids a division by zero at the centre.
      const double distance = std::max(std::sqrt(dx * dx + dy * dy), 1.0);
      const double depth = 4000.0 / distance;
      const double angle = std::atan2(dy, dx) / pi;  // -1..1
      // Rings and sixteen sectors form a chequerboard, light where their sum is odd. At distance
      // 100 and angle 0, ring 2 plus sector 8 is 10, so dark.
      const bool light = (static_cast<int>(depth / 16.0) + static_cast<int>((angle + 1.0) * 8.0)) % 2 == 1;
      const double shade = std::clamp(distance / 360.0, 0.0, 1.0);
      // Dark tiles use 0 to 0.39 and light ones 0.6 to 0.99, which skips the blend between the two
      // ramps.
      put(p, x, y, ramp_index((light ? 0.6 : 0.0) + shade * 0.39));
    }
  put(p, text_x, text_y, 1);
  return p;
}

gif87a::Picture sunset() {
  constexpr int w = 320, h = 200, horizon = 130;
  gif87a::Picture p = blank_picture(w, h);
  p.palette = show_palette({{0.1, 0, 0.25}, {0.6, 0.1, 0.5}, {1, 0.4, 0.3}, {1, 0.85, 0.3}, {1, 1, 0.8}}, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double level = 0;
      if (y < horizon) {
        level = 0.15 + 0.55 * y / horizon;
        // The sun has radius 50 and its cuts start below row 80: two rows from row 100, five from
        // row 120. A cut row keeps the sky level.
        const double dx = x - w / 2.0, dy = y - 95.0;
        // The sun, cut by bands that widen towards the horizon.
        if (dx * dx + dy * dy < 50.0 * 50.0 && !(y > 80 && (y - 80) % 10 < (y - 80) / 8)) level = 0.8 + dy / 300.0;
      } else {
        const int row = y - horizon;
        const double wave = std::sin(x / 9.0 + row * 0.7) * 0.5 + 0.5;
        // The glitter strip is 40 pixels to either side at the horizon and narrows to about 19 at
        // the bottom row.
        level = 0.1 + 0.25 * row / (h - horizon) + (std::abs(x - w / 2.0) < 40.0 - row * 0.3 ? 0.5 * wave : 0.05);
      }
      put(p, x, y, ramp_index(level));
    }
  put(p, text_x, text_y, 250);
  return p;
}

}  // namespace demo
