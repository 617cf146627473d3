// Flood fill of a 4-connected region, span by span with an explicit stack,
// so that even a fill of the whole screen needs no deep recursion.
#include <vector>

#include "machine/pc/pc.h"
#include "machine/svga/library.h"
#include "machine/svga/screen.h"

namespace machine::svga {

namespace {

struct Seed {
  int x;
  int y;
};

void fill_region(std::vector<std::uint8_t>& frame, int x0, int y0, std::uint8_t old_colour, std::uint8_t new_colour) {
  auto at = [&](int x, int y) -> std::uint8_t& { return frame[pixel_index(x, y)]; };
  std::vector<Seed> stack{{x0, y0}};
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (at(s.x, s.y) != old_colour) continue;
    int left = s.x;
    while (left > 0 && at(left - 1, s.y) == old_colour) --left;
    int right = s.x;
    while (right + 1 < Vga::kWidth && at(right + 1, s.y) == old_colour) ++right;
    for (int x = left; x <= right; ++x) at(x, s.y) = new_colour;
    // One seed per run of the old colour in the rows above and below.
    for (const int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= Vga::kHeight) continue;
      bool in_run = false;
      for (int x = left; x <= right; ++x) {
        const bool old_here = at(x, ny) == old_colour;
        if (old_here && !in_run) stack.push_back({x, ny});
        in_run = old_here;
      }
    }
  }
}

}  // namespace

void Library::fill_area(int x, int y, int old_colour, int new_colour) {
  if (!on_screen(x, y) || old_colour < 0 || old_colour > 255) return;
  const std::uint8_t old_c = colour_byte(old_colour);
  const std::uint8_t new_c = colour_byte(new_colour);
  Vga& vga = pc_.vga();
  {
    std::lock_guard lock(vga.mutex);
    if (vga.frame[pixel_index(x, y)] != old_c || old_c == new_c) return;
    fill_region(vga.frame, x, y, old_c, new_c);
  }
  vga.changed();
}

}  // namespace machine::svga
