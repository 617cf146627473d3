#include <cmath>
#include <numbers>

#include "demo/palette.h"
#include "demo/pictures.h"

namespace demo {

// A tambourine seen from above, touching the top and bottom edges: a
// wooden ring with six jingles, a skin in the middle. Around it colour 0,
// which the title screen fills with its background; the holes in the
// jingles are colour 0 too, but enclosed, so they stay dark.
gif87a::Picture title_picture() {
  constexpr int w = 180, h = 140;
  gif87a::Picture p = blank_picture(w, h);
  // Ramp: 0..0.3 wood, 0.3..0.6 skin, 0.6..1 metal.
  p.palette = show_palette(
      {{0.35, 0.15, 0.05}, {0.75, 0.45, 0.2}, {0.8, 0.7, 0.5}, {1, 0.95, 0.8}, {0.5, 0.5, 0.55}, {0.95, 0.95, 1}},
      false);
  const double cx = w / 2.0, cy = h / 2.0;
  const double outer = 70.5, inner = 58;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r < inner) {
        const double light = 0.5 + 0.5 * (-dx - dy) / (inner * 1.5);
        put(p, x, y, ramp_index(0.3 + 0.3 * light));
      } else if (r < outer) {
        const double grain = 0.5 + 0.5 * std::sin(std::atan2(dy, dx) * 40.0 + r);
        put(p, x, y, ramp_index(0.05 + 0.2 * grain));
      }
    }
  for (int j = 0; j < 6; ++j) {
    const double a = j * std::numbers::pi / 3.0 + 0.3;
    const double jx = cx + 64 * std::cos(a), jy = cy + 64 * std::sin(a);
    for (int y = -9; y <= 9; ++y)
      for (int x = -9; x <= 9; ++x) {
        const double r = std::sqrt(x * x + y * y);
        if (r > 8.5) continue;
        const int px = static_cast<int>(jx) + x, py = static_cast<int>(jy) + y;
        put(p, px, py, r < 2.0 ? std::uint8_t{0} : ramp_index(0.65 + 0.35 * (1 - r / 8.5)));
      }
  }
  return p;
}

}  // namespace demo
