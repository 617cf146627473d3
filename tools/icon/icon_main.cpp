// tambrix-icon SIZE OUT.png: the program's icon, SIZE x SIZE pixels: the
// tambourine of the demo show's title picture, on a transparent ground.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/pictures.h"
#include "format/png/png_file.h"

namespace {

// Which pixels are ground: colour 0 reached from the picture's edge (the
// holes of the jingles, colour 0 too but enclosed, stay dark).
std::vector<bool> ground_of(const gif87a::Picture& p) {
  std::vector<bool> ground(p.pixels.size(), false);
  std::vector<int> todo;
  const auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const auto i = static_cast<std::size_t>(y * p.width + x);
    if (ground[i] || p.pixels[i] != 0) return;
    ground[i] = true;
    todo.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < p.width; ++x) visit(x, 0), visit(x, p.height - 1);
  for (int y = 0; y < p.height; ++y) visit(0, y), visit(p.width - 1, y);
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % p.width, y = i / p.width;
    visit(x + 1, y), visit(x - 1, y), visit(x, y + 1), visit(x, y - 1);
  }
  return ground;
}

// The square around the picture's middle, averaged down to size x size
// RGBA pixels (colours weighted by their cover, so that edges blend).
std::vector<std::uint8_t> icon_pixels(const gif87a::Picture& p, int size) {
  const std::vector<bool> ground = ground_of(p);
  const int side = std::min(p.width, p.height);
  const int left = (p.width - side) / 2, top = (p.height - side) / 2;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size) * 4);
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      double sum[3] = {0, 0, 0};
      int covered = 0, all = 0;
      for (int y = oy * side / size; y < (oy + 1) * side / size; ++y)
        for (int x = ox * side / size; x < (ox + 1) * side / size; ++x) {
          ++all;
          const auto i = static_cast<std::size_t>((top + y) * p.width + left + x);
          if (ground[i]) continue;
          ++covered;
          for (int c = 0; c < 3; ++c) sum[c] += p.palette[p.pixels[i] * 3u + static_cast<unsigned>(c)];
        }
      std::uint8_t* out = &rgba[static_cast<std::size_t>(oy * size + ox) * 4];
      for (int c = 0; c < 3; ++c) out[c] = covered ? static_cast<std::uint8_t>(sum[c] / covered + 0.5) : 0;
      out[3] = static_cast<std::uint8_t>(all ? 255 * covered / all : 0);
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  const std::string size_text = argc == 3 ? argv[1] : "";
  const auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (argc != 3 || error != std::errc() || end != size_text.data() + size_text.size() || size < 16 || size > 140) {
    std::fputs("usage: tambrix-icon SIZE OUT.png (SIZE 16 to 140)\n", stderr);
    return 2;
  }
  const std::vector<std::uint8_t> rgba = icon_pixels(demo::title_picture(), size);
  std::string why;
  if (!png::write_file(argv[2], {.width = size, .height = size, .pixels = rgba, .alpha = true}, why)) {
    std::fprintf(stderr, "tambrix-icon: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
