// Pictures chosen and dithered for the show's 6-bit DAC.
#include "convert/picture/dac_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "convert/picture/contrast.h"
#include "convert/picture/picture_fixtures.h"
#include "convert/picture/quantiser.h"
#include "convert/picture/show_picture.h"
#include "support/temp_folder.h"

namespace {

using convert::picture::IndexedImage;
using convert::picture::Rgb;
using convert::picture::RgbImage;

// What the screen shows of a pixel: its table entry through the DAC.
Rgb shown_pixel(const std::vector<std::uint8_t>& palette, std::uint8_t index) {
  const std::size_t i = index;
  return convert::picture::shown_colour({palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]});
}

TEST(DacColours, EveryTableByteTruncatesToItsLevelAndShowsNearTheByteMeant) {
  for (int level = 0; level < 64; ++level) {
    const std::uint8_t byte = convert::picture::table_byte_for(static_cast<std::uint8_t>(level));
    EXPECT_EQ(byte >> 2, level);
  }
  for (int v = 0; v < 256; ++v) {
    const auto byte =
        convert::picture::table_byte_for(convert::picture::nearest_dac_level(static_cast<std::uint8_t>(v)));
    // Half of a level's 255/63 either way.
    EXPECT_LE(std::abs(convert::picture::shown_colour({byte, byte, byte}).r - v), 2) << v;
  }
}

struct Gradient {
  const char* name;
  RgbImage image;
};

// Smooth gradients along x, the same in every row: a grey ramp with four
// 8-bit shades to each DAC level, and a dusky sky's glow.
std::vector<Gradient> gradients() {
  return {
      {"grey ramp", convert_testing::drawn(640, 480,
                                           [](int x, int) {
                                             const auto v = static_cast<std::uint8_t>(x * 255 / 639);
                                             return Rgb{v, v, v};
                                           })},
      {"sky glow", convert_testing::drawn(640, 480,
                                          [](int x, int) {
                                            const double t = x / 639.0;
                                            return Rgb{static_cast<std::uint8_t>(40 + 180 * t),
                                                       static_cast<std::uint8_t>(60 + 90 * t),
                                                       static_cast<std::uint8_t>(120 - 40 * t)};
                                          })},
  };
}

// Through the DAC, every column's mean follows the gradient within a third
// of a DAC level (no band: truncation without dithering steps by a whole
// level every few columns and is darker by 1.5 on average), and the whole
// picture is neither darker nor lighter.
TEST(DacColours, SmoothGradientsShowWithoutBandsOrDarkening) {
  for (const Gradient& g : gradients()) {
    SCOPED_TRACE(g.name);
    const IndexedImage q = convert::picture::quantise(g.image, 256);
    double worst = 0, bias = 0;
    for (int x = 0; x < 640; ++x) {
      std::array<double, 3> sum{};
      for (int y = 0; y < 480; ++y) {
        const Rgb c = shown_pixel(q.palette, q.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]);
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      }
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      for (std::size_t k = 0; k < 3; ++k) {
        const double error = sum[k] / 480 - g.image.rgb[at + k];
        worst = std::max(worst, std::fabs(error));
        if (k == 0 && std::getenv("DBG")) std::printf("%d %.2f\n", x, error);
        bias += error / (640 * 3);
      }
    }
    EXPECT_LT(worst, 1.4);
    EXPECT_LT(std::fabs(bias), 0.25);
  }
}

// Few colours that stay apart at 6 bits keep their own look, undithered:
// each block one table entry, shown at the DAC's nearest level.
TEST(DacColours, FewColoursThatStayApartAtSixBitsKeepTheirOwn) {
  const auto& standard = convert::picture::standard_colours();
  const RgbImage blocks = convert_testing::drawn(
      640, 480, [&](int x, int y) { return standard[static_cast<std::size_t>((y / 120) * 4 + x / 160)]; });
  const IndexedImage q = convert::picture::quantise(blocks, 256);
  EXPECT_EQ(q.colours, 16);
  for (std::size_t p = 0; p < q.pixels.size(); ++p) {
    const Rgb meant{blocks.rgb[p * 3], blocks.rgb[p * 3 + 1], blocks.rgb[p * 3 + 2]};
    ASSERT_EQ(shown_pixel(q.palette, q.pixels[p]), convert::picture::shown_colour(meant)) << p;
  }
}

// However dark the picture, its table holds a byte above 63, so that the
// show reads it as 8-bit.
TEST(DacColours, EveryTableHoldsAnEntryAbove63) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> level(0, 63);
  const RgbImage dark = convert_testing::drawn(640, 480, [&](int, int) {
    return Rgb{static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
               static_cast<std::uint8_t>(level(random))};
  });
  struct Case {
    const char* name;
    IndexedImage image;
  };
  IndexedImage few = convert::picture::quantise(convert_testing::flat(640, 480, {20, 30, 40}), 256);
  IndexedImage full = convert::picture::quantise(dark, 256);
  ASSERT_EQ(full.colours, 256);
  for (Case c : {Case{"one colour, free entries", few}, Case{"a full table", full}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::all_of(c.image.palette.begin(), c.image.palette.end(), [](std::uint8_t b) { return b <= 63; }));
    IndexedImage before = c.image;
    before.palette.resize(768, 0);
    convert::picture::keep_table_read_as_eight_bit(c.image, {16, 1});
    ASSERT_EQ(c.image.palette.size(), 768u);
    EXPECT_TRUE(std::any_of(c.image.palette.begin(), c.image.palette.end(), [](std::uint8_t b) { return b > 63; }));
    std::size_t changed = 0;
    for (std::size_t p = 0; p < c.image.pixels.size(); ++p) {
      const Rgb now = shown_pixel(c.image.palette, c.image.pixels[p]);
      ASSERT_LE(std::max({now.r, now.g, now.b}), 63) << "no pixel shows the spent entry";
      if (!(now == shown_pixel(before.palette, before.pixels[p]))) ++changed;
    }
    EXPECT_LE(changed, c.image.pixels.size() / 256);
    for (std::size_t keep : {16u, 1u})
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(c.image.palette[keep * 3 + k], before.palette[keep * 3 + k]);
  }

  // Made pictures: a dark photo, the title picture, the backdrop.
  testing_support::TempFolder folder;
  const auto file = folder.path() / "dark.png";
  convert_testing::write_picture(file, dark, convert_testing::Format::png);
  for (const gif87a::Picture& p :
       {convert::picture::make_show_picture(file, convert::picture::Fit::whole),
        convert::picture::make_title_picture(file), convert::picture::make_backdrop_picture()})
    EXPECT_TRUE(std::any_of(p.palette.begin(), p.palette.end(), [](std::uint8_t b) { return b > 63; }));
}

}  // namespace
