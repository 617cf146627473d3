/*
 * Checks how screen_image() turns the state of a Vga into an RGB picture: 640x480 from the
 * graphics frame, or 640x400 from characters, attributes and the font. Both ways end in the colour
 * table, whose six-bit components are widened to eight bits. The tests set up a Vga of their own
 * on a single thread, which is why they write to it without taking its mutex.
 */
#include "host/screen/screen_image.h"

#include <gtest/gtest.h>

#include "machine/pc/console.h"
#include "machine/pc/vga.h"

namespace {

using host::RgbImage;
using host::screen_image;
using machine::Vga;

std::array<std::uint8_t, 3> pixel(const RgbImage& img, int x, int y) {
  const auto i = static_cast<std::size_t>((y * img.width + x) * 3);
  return {img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]};
}

void set_dac(Vga& v, int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto i = static_cast<std::size_t>(index * 3);
  v.dac[i] = r;
  v.dac[i + 1] = g;
  v.dac[i + 2] = b;
}

TEST(ScreenImage, SixBitComponentsScaleToEightBitsAsTheDacDoes) {
  struct Case {
    std::uint8_t in, out;
  };
  // The results are in * 255 / 63 with the fraction dropped: 62 gives 250.95 and so 250. Repeating
  // the top two bits at the bottom would give 251 instead.
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{21, 85}, Case{42, 170}, Case{62, 250}, Case{63, 255}}) {
    EXPECT_EQ(host::dac_to_8bit(c.in), c.out) << int{c.in};
  }
}

TEST(ScreenImage, GraphicsFrameIsShownThroughTheColourTable) {
  Vga v;
  v.graphics = true;
  v.mode = Vga::kMode640x480x256;
  set_dac(v, 0, 0, 0, 0);
  set_dac(v, 7, 63, 0, 21);
  set_dac(v, 200, 1, 42, 63);
  set_dac(v, 255, 10, 20, 30);
  v.frame[0] = 7;                                   // top left
  v.frame[Vga::kWidth - 1] = 200;                   // top right
  v.frame[(Vga::kHeight - 1) * Vga::kWidth] = 255;  // bottom left
  // Row 240, column 320: a pixel inside the frame, to catch a wrong row length that the corners
  // might miss.
  v.frame[240 * Vga::kWidth + 320] = 7;

  const RgbImage img = screen_image(v);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  ASSERT_EQ(img.rgb.size(), 640u * 480u * 3u);
  using P = std::array<std::uint8_t, 3>;
  EXPECT_EQ(pixel(img, 0, 0), (P{255, 0, 85}));
  EXPECT_EQ(pixel(img, 639, 0), (P{4, 170, 255}));
  // Colour 255 is 10, 20, 30 in the table; scaled and cut, that is 40, 80 and 121.
  EXPECT_EQ(pixel(img, 0, 479), (P{40, 80, 121}));
  EXPECT_EQ(pixel(img, 320, 240), (P{255, 0, 85}));
  EXPECT_EQ(pixel(img, 1, 0), (P{0, 0, 0}));

  // The same frame under another colour table is another picture.
  set_dac(v, 7, 0, 63, 0);
  EXPECT_EQ(pixel(screen_image(v), 0, 0), (P{0, 255, 0}));
}

TEST(ScreenImage, TextModeDrawsEachCellWithTheFontInItsAttributeColours) {
  Vga v;
  v.reset_text_screen();
  v.set_default_dac();
  struct Cell {
    int row, col;
    std::uint8_t ch, attr;
  };
  // Three cells lie in corners of the 80 by 25 screen and one lies inside it. 0xDB is the solid
  // block, and 0xF2 has the blink bit set.
  const Cell cells[] = {{0, 0, 'A', 0x07}, {0, 79, 'Z', 0x1E}, {24, 0, 0xDB, 0x4F}, {12, 40, 'g', 0xF2}};
  for (const Cell& c : cells) {
    const auto i = static_cast<std::size_t>(c.row * Vga::kTextColumns + c.col);
    v.text_chars[i] = c.ch;
    v.text_attrs[i] = c.attr;
  }
  const RgbImage img = screen_image(v);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 400);
  const std::uint8_t* font = machine::text_mode_font();
  auto colour = [&](int index) {
    const auto i = static_cast<std::size_t>(index * 3);
    return std::array<std::uint8_t, 3>{host::dac_to_8bit(v.dac[i]), host::dac_to_8bit(v.dac[i + 1]),
                                       host::dac_to_8bit(v.dac[i + 2])};
  };
  for (const Cell& c : cells) {
    // Bit 7 of the attribute blinks; it is not a bright background.
    const auto fg = colour(c.attr & 0x0F);
    // For 0xF2 the mask leaves background 7, with foreground 2; without it the background would be
    // 15.
    const auto bg = colour((c.attr >> 4) & 0x07);
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        // A glyph is 16 bytes, one for each row from the top, with the leftmost pixel in the
        // highest bit.
        const bool on = (font[c.ch * 16 + y] & (0x80 >> x)) != 0;
        lit += on ? 1 : 0;
        ASSERT_EQ(pixel(img, c.col * 8 + x, c.row * 16 + y), on ? fg : bg)
            << "cell " << c.row << "," << c.col << " pixel " << x << "," << y;
      }
    }
    // A glyph without a lit pixel would let the comparison above pass on background alone.
    EXPECT_GT(lit, 0) << "the font has a glyph for " << int{c.ch};
  }
  // A blank cell with attribute 07h is black.
  EXPECT_EQ(pixel(img, 8 * 5, 16 * 5), colour(0));
}

TEST(ScreenImage, RefreshOffShowsBlackInEitherMode) {
  for (const bool graphics : {false, true}) {
    Vga v;
    v.set_default_dac();
    v.graphics = graphics;
    // Both the frame and the text are filled with something visible, so that black can come only
    // from refresh being off.
    std::fill(v.frame.begin(), v.frame.end(), std::uint8_t{15});
    v.text_chars.fill(0xDB);
    v.text_attrs.fill(0x7F);
    v.refresh_on = false;
    const RgbImage img = screen_image(v);
    EXPECT_EQ(img.height, graphics ? 480 : 400);
    EXPECT_TRUE(std::all_of(img.rgb.begin(), img.rgb.end(), [](std::uint8_t b) { return b == 0; }))
        << (graphics ? "graphics" : "text");
    v.refresh_on = true;
    const RgbImage on = screen_image(v);
    // The counterpart: the same content with refresh on must not be black.
    EXPECT_FALSE(std::all_of(on.rgb.begin(), on.rgb.end(), [](std::uint8_t b) { return b == 0; }));
  }
}

}  // namespace
