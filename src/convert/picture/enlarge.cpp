#include "convert/picture/enlarge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace convert::picture {
namespace {

constexpr int lobes = 3;

double lanczos3(double x) {
  if (x == 0.0) return 1.0;
  if (std::fabs(x) >= lobes) return 0.0;
  const double px = std::numbers::pi * x;
  return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// For each output position along one axis: the first source index and the
// normalised weights of the taps from it (indices clamped to the edge).
struct Taps {
  std::vector<int> first;
  std::vector<float> weights;  // 2 * lobes a position
};

Taps taps_for(int in_size, int out_size) {
  Taps taps;
  const double scale = static_cast<double>(out_size) / in_size;
  for (int j = 0; j < out_size; ++j) {
    const double centre = (j + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::floor(centre)) - lobes + 1;
    double sum = 0;
    std::array<double, 2 * lobes> w{};
    for (int t = 0; t < 2 * lobes; ++t) sum += w[static_cast<std::size_t>(t)] = lanczos3(centre - (first + t));
    taps.first.push_back(first);
    for (const double v : w) taps.weights.push_back(static_cast<float>(v / sum));
  }
  return taps;
}

// One pass along x of every row, writing the result transposed, so that the
// second pass is the same code.
FloatImage pass_transposed(const FloatImage& in, int out_width) {
  const Taps taps = taps_for(in.width, out_width);
  FloatImage out;
  out.width = in.height;
  out.height = out_width;
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0.0f);
  for (int y = 0; y < in.height; ++y) {
    const float* row = &in.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width) * 3];
    for (int j = 0; j < out_width; ++j) {
      float acc[3] = {0, 0, 0};
      for (int t = 0; t < 2 * lobes; ++t) {
        const int x = std::clamp(taps.first[static_cast<std::size_t>(j)] + t, 0, in.width - 1);
        const float w = taps.weights[static_cast<std::size_t>(j * 2 * lobes + t)];
        for (int k = 0; k < 3; ++k) acc[k] += w * row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(k)];
      }
      float* to = &out.pixels[(static_cast<std::size_t>(j) * static_cast<std::size_t>(out.width) +
                               static_cast<std::size_t>(y)) *
                              3];
      for (int k = 0; k < 3; ++k) to[k] = std::max(0.0f, acc[k]);
    }
  }
  return out;
}

}  // namespace

FloatImage enlarge_lanczos3(const FloatImage& image, int width, int height) {
  return pass_transposed(pass_transposed(image, width), height);
}

}  // namespace convert::picture
