// The mode, single pixels and rectangle outlines.
#include <algorithm>

#include "machine/pc/bios.h"
#include "machine/pc/pc.h"
#include "machine/svga/library.h"
#include "machine/svga/screen.h"

namespace machine::svga {

bool Library::enter_640x480() {
  if (!pc_.settings().vga_present) return false;
  bios::set_mode(pc_, Vga::kMode640x480x256);
  return true;
}

void Library::draw_box(int /*mode*/, int colour, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const std::uint8_t c = colour_byte(colour);
  Vga& vga = pc_.vga();
  {
    std::lock_guard lock(vga.mutex);
    auto plot = [&](int x, int y) {
      if (on_screen(x, y)) vga.frame[pixel_index(x, y)] = c;
    };
    const int from_x = std::max(x1, -1), to_x = std::min(x2, Vga::kWidth);
    for (int x = from_x; x <= to_x; ++x) {
      plot(x, y1);
      plot(x, y2);
    }
    const int from_y = std::max(y1, -1), to_y = std::min(y2, Vga::kHeight);
    for (int y = from_y; y <= to_y; ++y) {
      plot(x1, y);
      plot(x2, y);
    }
  }
  vga.changed();
}

int Library::get_pixel(int x, int y) const {
  if (!on_screen(x, y)) return 0;
  const Vga& vga = pc_.vga();
  std::lock_guard lock(vga.mutex);
  return vga.frame[pixel_index(x, y)];
}

}  // namespace machine::svga
