#include "convert/picture/announcement_colours.h"

#include <gtest/gtest.h>

#include <random>

#include "convert/picture/picture_fixtures.h"
#include "convert/picture/quantiser.h"
#include "convert/picture/show_picture.h"
#include "support/temp_folder.h"

namespace {

using convert::picture::IndexedImage;
using convert::picture::Rgb;
using convert::picture::RgbImage;

constexpr std::size_t announcement_pixel = 100 * 640 + 50;

Rgb colour_of(const IndexedImage& image, std::size_t pixel) {
  const std::size_t i = image.pixels[pixel];
  return {image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2]};
}

RgbImage flat(Rgb c) { return convert_testing::flat(640, 480, c); }

RgbImage noise(std::uint32_t seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> level(low, high);
  return convert_testing::drawn(640, 480, [&](int, int) {
    return Rgb{static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
               static_cast<std::uint8_t>(level(random))};
  });
}

RgbImage grey_noise(std::uint32_t seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> level(low, high);
  return convert_testing::drawn(640, 480, [&](int, int) {
    const auto v = static_cast<std::uint8_t>(level(random));
    return Rgb{v, v, static_cast<std::uint8_t>(std::min(255, v + level(random) % 7))};
  });
}

struct PictureCase {
  const char* name;
  RgbImage image;
};

// The rule holds for every picture made, and the picture still looks as it
// did: the table's order is free, and at most one entry is spent.
TEST(AnnouncementColours, EveryPictureGetsAReadableAnnouncementAndKeepsItsLook) {
  const PictureCase cases[] = {
      {"white", flat({255, 255, 255})},
      {"black", flat({0, 0, 0})},
      {"mid grey", flat({118, 118, 118})},
      {"single red", flat({200, 30, 30})},
      {"colour noise", noise(7, 0, 255)},
      {"grey fog", grey_noise(9, 100, 140)},
      {"gradient",
       convert_testing::drawn(
           640, 480,
           [](int x, int y) {
             return Rgb{static_cast<std::uint8_t>(x * 255 / 639), static_cast<std::uint8_t>(y * 255 / 479), 128};
           })},
      {"photo", convert_testing::photo_like(640, 480)},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexedImage before = convert::picture::quantise(c.image, 256);
    IndexedImage after = before;
    convert::picture::arrange_for_announcement(after);
    ASSERT_EQ(after.palette.size(), 768u);
    EXPECT_GE(convert::picture::announcement_contrast_of(after.palette, after.pixels[announcement_pixel]), 4.5);
    std::size_t changed = 0;
    for (std::size_t p = 0; p < before.pixels.size(); ++p)
      if (!(colour_of(before, p) == colour_of(after, p))) ++changed;
    // The least used of 256 entries holds at most 1/256 of the pixels.
    EXPECT_LE(changed, before.pixels.size() / 256);
    EXPECT_EQ(colour_of(before, announcement_pixel), colour_of(after, announcement_pixel));
  }
}

TEST(AnnouncementColours, ReordersOnlyWhenThePictureHasAPartner) {
  IndexedImage image;
  image.width = 640;
  image.height = 480;
  image.colours = 3;
  image.palette = {10, 10, 60, 240, 240, 200, 120, 0, 0};
  image.pixels.assign(640 * 480, 2);
  image.pixels[announcement_pixel] = 0;
  for (std::size_t i = 0; i < 1000; ++i) image.pixels[i] = 1;
  const IndexedImage before = image;
  convert::picture::arrange_for_announcement(image);
  for (std::size_t p = 0; p < image.pixels.size(); ++p) ASSERT_EQ(colour_of(before, p), colour_of(image, p)) << p;
  EXPECT_EQ(image.pixels[announcement_pixel], 16);
  // The box is entry 1: the light yellow, the colour of the picture that
  // contrasts most with the dark blue.
  EXPECT_EQ((Rgb{image.palette[3], image.palette[4], image.palette[5]}), (Rgb{240, 240, 200}));
}

// Mid grey text: the picture's darkest colour gives 6.2:1, black gives 7.1:1.
TEST(AnnouncementColours, PrefersABlackOrWhiteBoxThatReaches7To1) {
  IndexedImage image;
  image.width = 640;
  image.height = 480;
  image.colours = 2;
  image.palette = {150, 150, 150, 20, 20, 20};
  image.pixels.assign(640 * 480, 1);
  image.pixels[announcement_pixel] = 0;
  const double partner = convert::picture::contrast_ratio(convert::picture::shown_colour({150, 150, 150}),
                                                          convert::picture::shown_colour({20, 20, 20}));
  ASSERT_GT(partner, 4.5);
  ASSERT_LT(partner, 7.0);
  convert::picture::arrange_for_announcement(image);
  EXPECT_EQ((Rgb{image.palette[3], image.palette[4], image.palette[5]}), (Rgb{0, 0, 0}));
  EXPECT_GE(convert::picture::announcement_contrast_of(image.palette, image.pixels[announcement_pixel]), 7.0);
}

TEST(AnnouncementColours, SpendsTheLeastUsedEntryOfAFullTable) {
  // 256 greys between 100 and 155: none contrasts 4.5:1 with another.
  IndexedImage image;
  image.width = 640;
  image.height = 480;
  image.colours = 256;
  for (int i = 0; i < 256; ++i)
    image.palette.insert(image.palette.end(),
                         {static_cast<std::uint8_t>(100 + i / 5), static_cast<std::uint8_t>(100 + i / 5),
                          static_cast<std::uint8_t>(100 + i / 5 + i % 5)});
  for (std::size_t p = 0; p < 640 * 480; ++p)
    image.pixels.push_back(static_cast<std::uint8_t>(p % 255));  // entry 255 unused
  image.pixels[announcement_pixel] = 40;
  const IndexedImage before = image;
  convert::picture::arrange_for_announcement(image);
  EXPECT_GE(convert::picture::announcement_contrast_of(image.palette, image.pixels[announcement_pixel]), 4.5);
  for (std::size_t p = 0; p < image.pixels.size(); ++p) ASSERT_EQ(colour_of(before, p), colour_of(image, p)) << p;
  const Rgb box{image.palette[3], image.palette[4], image.palette[5]};
  EXPECT_TRUE(box == (Rgb{0, 0, 0}) || box == (Rgb{255, 255, 255}));
}

TEST(AnnouncementColours, BoxIndexFollowsTheShowsRule) {
  EXPECT_EQ(convert::picture::announcement_box_index(15), 15);
  EXPECT_EQ(convert::picture::announcement_box_index(0), 15);
  EXPECT_EQ(convert::picture::announcement_box_index(16), 1);
  EXPECT_EQ(convert::picture::announcement_box_index(255), 240);
}

TEST(AnnouncementColours, ContrastIsJudgedOnTheColoursTheScreenShows) {
  // 8-bit entries reach the screen through the card's 6 bits.
  EXPECT_EQ(convert::picture::shown_colour({255, 3, 130}), (Rgb{255, 0, 129}));
  EXPECT_NEAR(convert::picture::contrast_ratio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(convert::picture::contrast_ratio({255, 255, 255}, {255, 255, 255}), 1.0, 1e-9);
  // WCAG's own figure for #777777 on white.
  EXPECT_NEAR(convert::picture::contrast_ratio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
}

}  // namespace
