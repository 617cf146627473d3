#include "convert/picture/dac_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace convert::picture {
namespace {

constexpr int table_size = 256;

int squared_distance(const std::vector<std::uint8_t>& palette, int a, int b) {
  int sum = 0;
  for (int k = 0; k < 3; ++k) {
    const int d = palette[static_cast<std::size_t>(a * 3 + k)] - palette[static_cast<std::size_t>(b * 3 + k)];
    sum += d * d;
  }
  return sum;
}

bool kept(std::initializer_list<int> keep, int entry) {
  return std::find(keep.begin(), keep.end(), entry) != keep.end();
}

// The level that shows nearest to v (any real value).
int level_nearest(float v) {
  int level = std::clamp(static_cast<int>(std::lround(v * 63.0f / 255.0f)), 0, 63);
  for (const int other : {level - 1, level + 1})
    if (other >= 0 && other <= 63 &&
        std::fabs(v - static_cast<float>(shown_of_dac_level(other))) <
            std::fabs(v - static_cast<float>(shown_of_dac_level(level))))
      level = other;
  return level;
}

// Where the picture is smooth (no component differs from a neighbour's by
// more than this), only dithering among the DAC's levels shows what lies
// between them; elsewhere the picture's own detail hides the steps, and
// libimagequant's dithering, which keeps off edges, does better.
constexpr int smooth_step = 1;

bool smooth_at(const RgbImage& image, std::size_t x, std::size_t y) {
  const std::size_t width = static_cast<std::size_t>(image.width), height = static_cast<std::size_t>(image.height);
  const std::uint8_t* p = &image.rgb[(y * width + x) * 3];
  const auto near = [&](std::size_t nx, std::size_t ny) {
    const std::uint8_t* q = &image.rgb[(ny * width + nx) * 3];
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - q[k]) > smooth_step) return false;
    return true;
  };
  return (x == 0 || near(x - 1, y)) && (x + 1 == width || near(x + 1, y)) && (y == 0 || near(x, y - 1)) &&
         (y + 1 == height || near(x, y + 1));
}

}  // namespace

void dither_to_dac_levels(RgbImage& image) {
  const std::size_t width = static_cast<std::size_t>(image.width), height = static_cast<std::size_t>(image.height);
  // The error carried to this row and to the next, per component, with a
  // spare column at each end.
  std::vector<float> here((width + 2) * 3, 0.0f), next((width + 2) * 3, 0.0f);
  const RgbImage original = image;
  for (std::size_t y = 0; y < height; ++y) {
    const bool forward = y % 2 == 0;
    std::fill(next.begin(), next.end(), 0.0f);
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t x = forward ? i : width - 1 - i;
      if (!smooth_at(original, x, y)) continue;
      for (std::size_t k = 0; k < 3; ++k) {
        std::uint8_t& byte = image.rgb[(y * width + x) * 3 + k];
        const std::size_t at = (x + 1) * 3 + k;
        // A table byte already means its level's shown colour.
        const int meant =
            table_byte_for(static_cast<std::uint8_t>(byte >> 2)) == byte ? shown_of_dac_level(byte >> 2) : byte;
        const float wanted = static_cast<float>(meant);
        const float v = wanted + here[at];
        const int level = level_nearest(v);
        byte = table_byte_for(static_cast<std::uint8_t>(level));
        const float error = v - static_cast<float>(shown_of_dac_level(level));
        const std::size_t ahead = forward ? at + 3 : at - 3, behind = forward ? at - 3 : at + 3;
        here[ahead] += error * 7.0f / 16.0f;
        next[behind] += error * 3.0f / 16.0f;
        next[at] += error * 5.0f / 16.0f;
        next[ahead] += error * 1.0f / 16.0f;
      }
    }
    std::swap(here, next);
  }
}

int shown_of_dac_level(int level) { return level * 255 / 63; }

std::uint8_t nearest_dac_level(std::uint8_t component) {
  return static_cast<std::uint8_t>((component * 63 + 127) / 255);
}

std::uint8_t table_byte_for(std::uint8_t level) {
  const int six = std::min<int>(level, 63);
  return static_cast<std::uint8_t>(six << 2 | six >> 4);
}

int free_least_used_entry(IndexedImage& image, std::initializer_list<int> keep) {
  std::array<std::size_t, table_size> uses{};
  for (std::uint8_t p : image.pixels) ++uses[p];
  int least = -1;
  for (int i = 0; i < image.colours; ++i)
    if (!kept(keep, i) && (least < 0 || uses[static_cast<std::size_t>(i)] < uses[static_cast<std::size_t>(least)]))
      least = i;
  if (least < 0 || uses[static_cast<std::size_t>(least)] == 0) return least;
  int nearest = -1, nearest_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < image.colours; ++i) {
    if (i == least) continue;
    const int d = squared_distance(image.palette, least, i);
    if (d < nearest_distance) nearest = i, nearest_distance = d;
  }
  for (std::uint8_t& p : image.pixels)
    if (p == least) p = static_cast<std::uint8_t>(nearest);
  return least;
}

void keep_table_read_as_eight_bit(IndexedImage& image, std::initializer_list<int> keep) {
  image.palette.resize(table_size * 3, 0);
  image.colours = table_size;
  if (std::any_of(image.palette.begin(), image.palette.end(), [](std::uint8_t c) { return c > 63; })) return;
  const int spent = free_least_used_entry(image, keep);
  std::fill_n(image.palette.begin() + spent * 3, 3, std::uint8_t{255});
}

}  // namespace convert::picture
