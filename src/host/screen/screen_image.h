#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace machine {
struct Vga;
}

namespace host {

// A picture as the monitor shows it: 8-bit RGB triples, rows top to bottom.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  bool operator==(const RgbImage&) const = default;
};

// The screen as the card sends it to its colour table: one index a pixel,
// and the table as 8-bit RGB. Black while refresh is off.
struct IndexedScreen {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;             // width * height indices, rows top to bottom
  std::array<std::uint8_t, 256 * 3> colours{};  // 8-bit red, green, blue of each index

  bool operator==(const IndexedScreen&) const = default;
};

// The text mode's picture: 80x25 cells of 8x16 pixels.
inline constexpr int kTextScreenWidth = 640;
inline constexpr int kTextScreenHeight = 400;

// What of the card's state the monitor shows, as views of the card (under
// its lock) or of a copy taken earlier.
struct ScreenParts {
  bool graphics = false;
  bool refresh_on = true;
  std::span<const std::uint8_t> frame;       // 640x480 colour indices
  std::span<const std::uint8_t> text_chars;  // 80x25 cells
  std::span<const std::uint8_t> text_attrs;
  std::span<const std::uint8_t> dac;  // 256 colours of three 6-bit components
};

// What the monitor shows of the video card's state: the frame buffer in a
// graphics mode, the text screen drawn with the text-mode font in the text
// mode, black while refresh is off. Reuses `out`'s storage. The card's
// overloads take its lock while they read.
void read_screen(const ScreenParts& parts, IndexedScreen& out);
void read_screen(const machine::Vga& vga, IndexedScreen& out);
// The same through the colour table, as RGB.
void render_screen(const ScreenParts& parts, RgbImage& out);
void render_screen(const machine::Vga& vga, RgbImage& out);
// An indexed screen through its colour table.
void to_rgb(const IndexedScreen& screen, RgbImage& out);
RgbImage screen_image(const machine::Vga& vga);

// A 6-bit DAC component as an 8-bit intensity.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) { return static_cast<std::uint8_t>((v & 0x3F) * 255 / 63); }

}  // namespace host
