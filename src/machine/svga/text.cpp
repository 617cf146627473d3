// Text in the current font: opaque cells side by side.
#include <algorithm>

#include "machine/pc/pc.h"
#include "machine/svga/library.h"
#include "machine/svga/screen.h"

namespace machine::svga {

namespace {
constexpr int kMaxTextPixels = 1024;
constexpr int kSlotRows = 16;
}  // namespace

void Library::draw_text(int /*mode*/, int fg, int bg, const std::string& text, int x, int y) {
  pc_.trace().event("draw_text", {Trace::number("x", x), Trace::number("y", y), Trace::number("fg", fg),
                                  Trace::number("bg", bg), Trace::text("text", text)});
  const int cell_width = std::min<int>(font_[0], 8);
  const int cell_height = std::min<int>(font_[1], kSlotRows);
  if (text.empty() || cell_width == 0 || cell_height == 0) return;
  const std::size_t cells = std::min(text.size(), static_cast<std::size_t>(kMaxTextPixels / cell_width));
  const std::uint8_t set = colour_byte(fg);
  const std::uint8_t clear = colour_byte(bg);
  Vga& vga = pc_.vga();
  {
    std::lock_guard lock(vga.mutex);
    for (std::size_t i = 0; i < cells; ++i) {
      const auto code = static_cast<std::uint8_t>(text[i]);
      const std::size_t slot = 2 + std::size_t{code} * kSlotRows;
      const int cell_x = x + static_cast<int>(i) * cell_width;
      for (int row = 0; row < cell_height; ++row) {
        const std::uint8_t bits = font_[slot + static_cast<std::size_t>(row)];
        for (int col = 0; col < cell_width; ++col) {
          const int px = cell_x + col;
          const int py = y + row;
          if (!on_screen(px, py)) continue;
          vga.frame[pixel_index(px, py)] = (bits & (0x80 >> col)) ? set : clear;
        }
      }
    }
  }
  vga.changed();
}

}  // namespace machine::svga
