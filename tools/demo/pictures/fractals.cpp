/*
 * Draws two fractals by turning pixels into complex numbers and iterating z * z + c in escape. The
 * Mandelbrot picture varies c and starts from zero; the Julia picture fixes c and varies the
 * start. The text pixel is set last so the drawing cannot cover it.
 */
#include <algorithm>
#include <cmath>
#include <complex>

#include "demo/palette.h"
#include "demo/pictures.h"

namespace demo {
namespace {

constexpr int width = 640, height = 480;

// Escape time with a smooth fraction, 0..1; 1 inside the set.
double escape(std::complex<double> z, std::complex<double> c, int limit) {
  for (int i = 0; i < limit; ++i) {
    z = z * z + c;
    const double r2 = std::norm(z);
    // A radius of 16, far beyond the 2 that proves escape, makes the smooth fraction more even.
    if (r2 > 256.0) {
      const double smooth = i + 1 - std::log2(std::log2(r2) / 2.0);
      // Quick escapes can come out negative and become 0. The cap at 0.999 keeps escaped points
      // apart from the 1.0 for points that stay.
      return std::clamp(smooth / limit, 0.0, 0.999);
    }
  }
  return 1.0;
}

}  // namespace

gif87a::Picture mandelbrot() {
  gif87a::Picture p = blank_picture(width, height);
  p.palette =
      show_palette({{0, 0, 0.1}, {0.1, 0.2, 0.7}, {0.9, 0.95, 1}, {1, 0.7, 0.1}, {0.5, 0.1, 0}, {0, 0, 0}}, false);
  const double scale = 3.0 / width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The real part runs from -1.98 to about 1.02, the imaginary part about 1.125 either way.
      const std::complex<double> c((x - width * 0.66) * scale, (y - height / 2.0) * scale);
      const double t = escape({0, 0}, c, 120);
      // The root spreads the low levels over more of the ramp: 0.04 becomes 0.2.
      put(p, x, y, t >= 1.0 ? ramp_index(1.0) : ramp_index(std::sqrt(t)));
    }
  put(p, text_x, text_y, text_bright);
  return p;
}

gif87a::Picture julia() {
  gif87a::Picture p = blank_picture(width, height);
  p.palette = show_palette({{0.05, 0, 0.1}, {0.5, 0.1, 0.6}, {0.2, 0.9, 0.5}, {1, 1, 0.8}, {0.1, 0.3, 0.2}}, false);
  const double scale = 3.2 / width;
  const std::complex<double> c(-0.8, 0.156);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::complex<double> z((x - width / 2.0) * scale, (y - height / 2.0) * scale);
      const double t = escape(z, c, 150);
      put(p, x, y, ramp_index(t >= 1.0 ? 0.0 : std::pow(t, 0.5)));
    }
  put(p, text_x, text_y, 1);
  return p;
}

}  // namespace demo
