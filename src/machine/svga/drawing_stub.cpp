// Placeholder until the drawing half of the library lands.
#include "machine/svga/library.h"

namespace machine::svga {
bool Library::enter_640x480() { return false; }
void Library::draw_box(int, int, int, int, int, int) {}
void Library::fill_area(int, int, int, int) {}
void Library::draw_text(int, int, int, const std::string&, int, int) {}
int Library::get_pixel(int, int) const { return 0; }
int Library::gif_info(const std::string&, int&, int&, int&, std::span<std::uint8_t, 768>) { return 0; }
int Library::gif_draw(int, int, int, const std::string&) { return 0; }
void Library::set_palette(std::span<const std::uint8_t, 768>, int, int) {}
void Library::palette_step(std::span<const std::uint8_t, 768>, int, int, int) {}
}  // namespace machine::svga
