#pragma once

#include <vector>

namespace convert::picture {

// A picture of three float components a pixel (linear light), row by row.
struct FloatImage {
  int width = 0, height = 0;
  std::vector<float> pixels;
};

// Enlarges to width x height (each at least the picture's own) with a
// Lanczos 3 filter, pixel centres aligned as when shrinking: output centre
// j + 0.5 samples the source at (j + 0.5) / scale, the edges extended.
FloatImage enlarge_lanczos3(const FloatImage& image, int width, int height);

}  // namespace convert::picture
