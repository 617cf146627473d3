#include "host/screen/screen_image.h"

#include <algorithm>
#include <mutex>

#include "machine/host_face.h"

namespace host {

namespace {

void read_graphics(const ScreenParts& parts, IndexedScreen& out) {
  out.pixels.assign(parts.frame.begin(), parts.frame.end());
}

// The attribute's low nibble picks the foreground of the 16 text colours,
// bits 4-6 the background; bit 7 is the blink bit, whose blinking the
// picture does not show.
void read_text(const ScreenParts& parts, IndexedScreen& out) {
  const std::uint8_t* font = machine::text_mode_font();
  const auto row_stride = static_cast<std::size_t>(kTextScreenWidth);
  for (int row = 0; row < machine::Vga::kTextRows; ++row) {
    for (int col = 0; col < machine::Vga::kTextColumns; ++col) {
      const auto cell = static_cast<std::size_t>(row * machine::Vga::kTextColumns + col);
      const std::uint8_t* glyph = font + 16 * parts.text_chars[cell];
      const std::uint8_t attr = parts.text_attrs[cell];
      const auto fg = static_cast<std::uint8_t>(attr & 0x0F);
      const auto bg = static_cast<std::uint8_t>((attr >> 4) & 0x07);
      std::uint8_t* cell_origin =
          out.pixels.data() + static_cast<std::size_t>(row * 16) * row_stride + static_cast<std::size_t>(col * 8);
      for (int y = 0; y < 16; ++y) {
        std::uint8_t* dst = cell_origin + static_cast<std::size_t>(y) * row_stride;
        const std::uint8_t bits = glyph[y];
        for (int x = 0; x < 8; ++x) dst[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
      }
    }
  }
}

ScreenParts parts_of(const machine::Vga& vga) {
  return ScreenParts{vga.graphics, vga.refresh_on, vga.frame, vga.text_chars, vga.text_attrs, vga.dac};
}

}  // namespace

void read_screen(const ScreenParts& parts, IndexedScreen& out) {
  out.width = parts.graphics ? machine::Vga::kWidth : kTextScreenWidth;
  out.height = parts.graphics ? machine::Vga::kHeight : kTextScreenHeight;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  if (!parts.refresh_on) {
    std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{0});
    out.colours.fill(0);
    return;
  }
  for (std::size_t i = 0; i < out.colours.size(); ++i) out.colours[i] = dac_to_8bit(parts.dac[i]);
  if (parts.graphics) {
    read_graphics(parts, out);
  } else {
    read_text(parts, out);
  }
}

void read_screen(const machine::Vga& vga, IndexedScreen& out) {
  std::lock_guard lock(vga.mutex);
  read_screen(parts_of(vga), out);
}

void render_screen(const ScreenParts& parts, RgbImage& out) {
  thread_local IndexedScreen screen;
  read_screen(parts, screen);
  to_rgb(screen, out);
}

void render_screen(const machine::Vga& vga, RgbImage& out) {
  thread_local IndexedScreen screen;
  read_screen(vga, screen);
  to_rgb(screen, out);
}

void to_rgb(const IndexedScreen& screen, RgbImage& out) {
  out.width = screen.width;
  out.height = screen.height;
  out.rgb.resize(screen.pixels.size() * 3);
  std::uint8_t* dst = out.rgb.data();
  for (const std::uint8_t index : screen.pixels) {
    const std::uint8_t* c = &screen.colours[static_cast<std::size_t>(index) * 3];
    dst[0] = c[0];
    dst[1] = c[1];
    dst[2] = c[2];
    dst += 3;
  }
}

RgbImage screen_image(const machine::Vga& vga) {
  RgbImage img;
  render_screen(vga, img);
  return img;
}

}  // namespace host
