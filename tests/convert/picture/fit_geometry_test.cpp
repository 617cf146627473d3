// The fitted picture's size and where its content lands, measured on a test
// card of 1-pixel lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "convert/picture/picture_fixtures.h"
#include "convert/picture/picture_loader.h"
#include "support/temp_folder.h"

namespace {

using convert::picture::Fit;
using convert::picture::Rgb;
using convert::picture::RgbImage;

double linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The centre of the light around `expected` along a row (or a column):
// the mean position weighted by linear light, within `reach` pixels.
double centre_of_line(const RgbImage& image, bool along_x, int other, double expected, double reach) {
  double sum = 0, weighted = 0;
  const int size = along_x ? image.width : image.height;
  for (int i = static_cast<int>(std::floor(expected - reach)); i <= static_cast<int>(std::ceil(expected + reach));
       ++i) {
    if (i < 0 || i >= size) continue;
    const int x = along_x ? i : other, y = along_x ? other : i;
    const double l = linear(
        image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
                  3]);
    sum += l;
    weighted += l * i;
  }
  return sum > 0 ? weighted / sum : -1;
}

struct Card {
  int width, height, want_width, want_height;
};

// White lines of one pixel on black, a column every `gap` pixels and a row
// every `gap` pixels, away from the edges; each lands where the pixel
// centres say: source centre c + 0.5 at (c + 0.5) * scale - 0.5.
TEST(FitGeometry, ATestCardOfOnePixelLinesLandsWhereTheFitRuleSays) {
  testing_support::TempFolder folder;
  const Card cards[] = {
      {1280, 960, 640, 480},  // halved
      {1000, 700, 640, 448},  // shrunk by 0.64
      {600, 400, 640, 427},   // enlarged by 1.0667: 426.67 rounds to 427
      {200, 150, 640, 480},   // enlarged by 3.2
      {40, 30, 160, 120},     // 16 times would be mush: at most 4 times
  };
  for (const Card& c : cards) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const int gap = std::max(8, c.width / 8);
    const auto on_line = [&](int v) { return v >= gap / 2 && (v - gap / 2) % gap == 0; };
    const RgbImage card = convert_testing::drawn(c.width, c.height, [&](int x, int y) {
      return on_line(x) || on_line(y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    const auto file = folder.path() / "card.png";
    convert_testing::write_picture(file, card, convert_testing::Format::png);
    const RgbImage fitted = convert::picture::load_fitted(file, 640, 480, Fit::whole);
    ASSERT_EQ(fitted.width, c.want_width);
    ASSERT_EQ(fitted.height, c.want_height);
    const double sx = static_cast<double>(fitted.width) / c.width, sy = static_cast<double>(fitted.height) / c.height;
    // Measured between the rows (columns) of lines, where only one line shines.
    const int quiet_y = static_cast<int>((gap / 2 + gap / 2.0 + 0.5) * sy),
              quiet_x = static_cast<int>((gap + 0.5) * sx);
    for (int v = gap / 2; v < c.width - 2; v += gap) {
      const double want = (v + 0.5) * sx - 0.5;
      EXPECT_NEAR(centre_of_line(fitted, true, quiet_y, want, std::max(2.0, 2 * sx)), want, 0.1) << "column " << v;
    }
    for (int v = gap / 2; v < c.height - 2; v += gap) {
      const double want = (v + 0.5) * sy - 0.5;
      EXPECT_NEAR(centre_of_line(fitted, false, quiet_x, want, std::max(2.0, 2 * sy)), want, 0.1) << "row " << v;
    }
  }
}

}  // namespace
