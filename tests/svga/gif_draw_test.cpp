// Drawing GIF pictures: pixel agreement with an independent decoder at
// every colour depth, clipping, and what stays on the screen when the data
// breaks off.
#include <gtest/gtest.h>

#include "gif_fixtures.h"
#include "support/machine_fixture.h"

namespace {

using svga_test::patterned_picture;

// The mode is entered first because pictures are drawn into its frame. Expected pixels come from
// giflib's reading of the same file, so an error in the library's decoder cannot hide in the
// expectation.
class GifDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.svga().enter_640x480()); }

  // Every screen pixel against the decoded picture placed at (x, y); colour
  // 0 where the picture does not reach.
  void expect_screen_shows(const svga_test::Decoded& d, int x, int y) {
    int wrong = 0;
    for (int sy = 0; sy < 480; ++sy) {
      for (int sx = 0; sx < 640; ++sx) {
        const int px = sx - x, py = sy - y;
        const bool inside = px >= 0 && py >= 0 && px < d.width && py < d.height;
        const int want = inside ? d.pixels[static_cast<std::size_t>(py * d.width + px)] : 0;
        // The counter goes up on mismatches alone, and the first four are reported in detail. The
        // rest are still counted, so a badly wrong picture does not flood the log with up to
        // 307,200 messages.
        if (m.svga().get_pixel(sx, sy) != want && ++wrong < 5) {
          ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") is " << m.svga().get_pixel(sx, sy) << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  testing_support::MachineFixture m;
};

TEST_F(GifDrawTest, OutsideEncoderPictureLargerThanTheScreenIsCutAtRightAndBottom) {
  // The picture comes from an encoder other than the project's own. Without that tool the test is
  // skipped, not failed.
  if (!svga_test::have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto file = m.folder().path() / "BIG.GIF";
  ASSERT_TRUE(svga_test::convert_to_gif87("-size 700x520 plasma:fractal -seed 7 -colors 200", file));
  const auto decoded = svga_test::decode_independently(file);
  // A failed decode gives a width of 0, and the comparison would then expect a blank screen. This
  // check stops the test before that can mislead.
  ASSERT_EQ(decoded.width, 700);
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  ASSERT_EQ(m.svga().gif_info("BIG.GIF", width, height, colours, palette), 1);
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 520);
  // 60 columns and 40 rows of the picture do not fit. The status is still 1, as clipping is no
  // error.
  ASSERT_EQ(m.svga().gif_draw(1, 0, 0, "BIG.GIF"), 1);
  expect_screen_shows(decoded, 0, 0);
}

TEST_F(GifDrawTest, OutsideEncoderPictureSmallerThanTheScreenLeavesTheRestCleared) {
  if (!svga_test::have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto file = m.folder().path() / "SMALL.GIF";
  ASSERT_TRUE(svga_test::convert_to_gif87("-size 96x64 gradient:red-blue -colors 16", file));
  const auto decoded = svga_test::decode_independently(file);
  ASSERT_EQ(decoded.width, 96);
  // The picture covers x = 10 to 105 and y = 10 to 73; the comparison expects 0 everywhere else.
  ASSERT_EQ(m.svga().gif_draw(1, 10, 10, "SMALL.GIF"), 1);
  expect_screen_shows(decoded, 10, 10);
}

TEST_F(GifDrawTest, OriginsPlaceTheTopLeftPixelAndClipOnEverySide) {
  m.folder().write("P.GIF", gif87a::encode(patterned_picture(50, 40, 8)));
  const auto decoded = svga_test::decode_independently(m.folder().path() / "P.GIF");
  // The picture is 50 by 40. (-7, -3) cuts left and top, and (610, 450) leaves 30 by 30 pixels at
  // the bottom right. (700, 0) and (0, -40) put all of it off the screen, which must still
  // succeed.
  for (const auto& [x, y] : {std::pair{0, 0}, {10, 10}, {-7, -3}, {610, 450}, {700, 0}, {0, -40}}) {
    SCOPED_TRACE(::testing::Message() << "origin " << x << ", " << y);
    // Entering the mode again clears the picture of the origin before, which would otherwise count
    // as wrong pixels.
    ASSERT_TRUE(m.svga().enter_640x480());
    ASSERT_EQ(m.svga().gif_draw(1, x, y, "P.GIF"), 1);
    expect_screen_shows(decoded, x, y);
  }
}

TEST_F(GifDrawTest, RowsDecodedBeforeTheDataBreaksOffStay) {
  auto picture = patterned_picture(64, 64, 8);
  std::vector<std::uint8_t> bytes = gif87a::encode(picture);
  // Half the file still holds the header, the 768-byte colour map and some of the image data, so
  // decoding starts and then runs dry.
  bytes.resize(bytes.size() / 2);
  m.folder().write("CUT.GIF", bytes);
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  EXPECT_EQ(m.svga().gif_info("CUT.GIF", width, height, colours, palette), 1) << "the header is whole";
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "CUT.GIF"), -4);
  // Compared with the source picture, since decode_independently gives nothing when giflib fails
  // on the file.
  for (int x = 0; x < 64; ++x) ASSERT_EQ(m.svga().get_pixel(x, 0), picture.pixels[static_cast<std::size_t>(x)]);
  for (int x = 0; x < 64; ++x) ASSERT_EQ(m.svga().get_pixel(x, 63), 0) << "the last row was never decoded";
  // The failing path has to close the file too.
  EXPECT_EQ(m.pc().dos().open_count(), 0u);
}

TEST_F(GifDrawTest, HugeDeclaredSizeNeitherAllocatesNorHangs) {
  std::vector<std::uint8_t> bytes = gif87a::encode(patterned_picture(8, 8, 2));
  const std::size_t desc = svga_test::image_descriptor_at(bytes);
  // The sizes are two little-endian 16-bit fields, width at 5 and height at 7 from the
  // descriptor's start. The image data still hold just 64 pixels, so the drawing must end with -4
  // when they run out and not work through the more than four thousand million pixels declared.
  for (std::size_t i = 5; i <= 8; ++i) bytes[desc + i] = 0xFF;  // width and height 65535
  m.folder().write("HUGE.GIF", bytes);
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  ASSERT_EQ(m.svga().gif_info("HUGE.GIF", width, height, colours, palette), 1);
  EXPECT_EQ(width, 65535);
  EXPECT_EQ(height, 65535);
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "HUGE.GIF"), -4);
}

TEST_F(GifDrawTest, DrawingDoesNotSetThePalette) {
  m.folder().write("P.GIF", gif87a::encode(patterned_picture(8, 8, 8)));
  // This is a copy, taken before the drawing. The trace is checked as well because a palette write
  // with unchanged values would not show in the comparison.
  const auto dac_before = m.pc().vga().dac;
  ASSERT_EQ(m.svga().gif_draw(1, 0, 0, "P.GIF"), 1);
  EXPECT_EQ(m.pc().vga().dac, dac_before);
  EXPECT_TRUE(m.trace("palette").empty());
}

// Every code size the format has (colour maps of 2 to 256), each picture
// filling the screen, so that the decoder's string table fills and is
// cleared again many times over.
TEST_F(GifDrawTest, EveryColourDepthDrawsPixelForPixelOverTheWholeScreen) {
  // The same file name is written anew for each depth. At 1 bit the pattern is a checkerboard, (x
  // + y) modulo 2; at 8 bits it runs through all 256 values.
  for (int bits = 1; bits <= 8; ++bits) {
    SCOPED_TRACE(::testing::Message() << bits << "-bit colours");
    m.folder().write("D.GIF", gif87a::encode(patterned_picture(640, 480, bits)));
    ASSERT_TRUE(m.svga().enter_640x480());
    ASSERT_EQ(m.svga().gif_draw(1, 0, 0, "D.GIF"), 1);
    expect_screen_shows(svga_test::decode_independently(m.folder().path() / "D.GIF"), 0, 0);
  }
}

}  // namespace
