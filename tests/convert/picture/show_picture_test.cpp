/*
 * Runs generated files through the show and title picture makers and checks what comes out: size,
 * colours at chosen points, black margins and the reasons given for refusals. Each test writes its
 * sources into a temporary folder of its own, hands the maker a path, and looks pixels up through
 * the returned palette. The sample points follow from the fit arithmetic, so changing a source's
 * size means working them out again. Tolerances differ with how much the source format, the
 * profile conversion and dithering may move a colour.
 */
#include "convert/picture/show_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "convert/picture/announcement_colours.h"
#include "convert/picture/picture_fixtures.h"
#include "support/temp_folder.h"

namespace {

using convert::picture::Fit;
using convert::picture::Rgb;
using convert_testing::Format;
using testing_support::TempFolder;

// Gives the table bytes as they stand, without the DAC's truncation. The point must lie inside the
// picture, since nothing checks it.
Rgb colour_at(const gif87a::Picture& p, int x, int y) {
  const std::size_t i =
      p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
  return {p.palette[i * 3], p.palette[i * 3 + 1], p.palette[i * 3 + 2]};
}

// Dithering moves single pixels; a small block's mean is the colour seen.
Rgb mean_around(const gif87a::Picture& p, int x, int y) {
  // Averages 7 x 7 = 49 pixels, so (x, y) must be at least 3 pixels from the picture's edge, and
  // from a colour border if the mean is to be of one colour. The division truncates, so a mean can
  // come out just under 1 too low.
  int r = 0, g = 0, b = 0, n = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx, ++n) {
      const Rgb c = colour_at(p, x + dx, y + dy);
      r += c.r, g += c.g, b += c.b;
    }
  return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)};
}

// Each channel must be within the tolerance by itself; a large error in one is not evened out by
// the others.
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The table index of the pixel at the announcement's position, which the contrast check takes
// together with the palette.
std::uint8_t announcement_index(const gif87a::Picture& p) {
  return p.pixels[static_cast<std::size_t>(convert::picture::announcement_y) * static_cast<std::size_t>(p.width) +
                  convert::picture::announcement_x];
}

// Checks the written file through giflib rather than the picture in memory, so the encoder is
// tested too. A file that cannot be decoded throws and fails the test.
void expect_show_gif(const std::filesystem::path& file) {
  const convert_testing::DecodedGif d = convert_testing::decode_gif(file);
  EXPECT_EQ(d.version, "GIF87a");
  EXPECT_EQ(d.screen_width, 640);
  EXPECT_EQ(d.screen_height, 480);
  EXPECT_EQ(d.images, 1);
  EXPECT_FALSE(d.interlaced);
  EXPECT_TRUE(d.global_map);
  EXPECT_FALSE(d.local_map);
  EXPECT_EQ(d.map_size, 256);
}

struct FormatCase {
  const char* name;
  Format format;
  // Set where the format drops colour, so that the expected look is read from the file instead of
  // the drawn quarters.
  bool grey;
};

TEST(ShowPicture, EveryCommonFormatBecomesAShowPictureOfTheSameLook) {
  const FormatCase cases[] = {
      {"a.jpg", Format::jpeg, false},    {"b.png", Format::png, false},    {"c.png", Format::png16, false},
      {"d.png", Format::grey_png, true}, {"e.webp", Format::webp, false},  {"f.bmp", Format::bmp, false},
      {"g.tif", Format::tiff, false},    {"h.gif", Format::gif89a, false}, {"i.gif", Format::interlaced_gif, false},
  };
  TempFolder folder;
  // Four flat quarters: their colours must come through every format.
  const Rgb quarters[] = {{200, 40, 40}, {40, 180, 60}, {30, 60, 200}, {230, 230, 230}};
  // The two comparisons add up to the quarter's number: (200, 50) gives 1, (50, 200) gives 2 and
  // (200, 200) gives 3.
  const auto source =
      convert_testing::drawn(320, 240, [&](int x, int y) { return quarters[(x >= 160) + 2 * (y >= 120)]; });
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder.path() / c.name;
    convert_testing::write_picture(file, source, c.format);
    const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
    // Stops here on failure, because the next check needs the file.
    ASSERT_TRUE(gif87a::write_file(folder.path() / "out.gif", gif));
    expect_show_gif(folder.path() / "out.gif");
    // 320 x 240 fills 640 x 480 whole: quarter (0,0) spans 0..319 x 0..239.
    for (int q = 0; q < 4; ++q) {
      // The source is shown at twice its size, so its quarter centres (80, 60) to (240, 180) match
      // the output points (160, 120) to (480, 360) sampled below.
      const Rgb want =
          c.grey ? convert_testing::pixel_of_file(file, 80 + 160 * (q % 2), 60 + 120 * (q / 2)) : quarters[q];
      // The GIF sources are already rounded to the colour cube: 230 becomes 255, 25 away. That
      // leaves 5 for the maker itself; the other formats get 12 for compression and dithering.
      const int tolerance = c.format == Format::gif89a || c.format == Format::interlaced_gif ? 30 : 12;
      EXPECT_TRUE(near(mean_around(gif, 160 + 320 * (q % 2), 120 + 240 * (q / 2)), want, tolerance)) << "quarter " << q;
    }
    EXPECT_GE(convert::picture::announcement_contrast_of(gif.palette, announcement_index(gif)), 4.5);
  }
}

TEST(ShowPicture, FitsWholeOnBlackOrFillsByCropping) {
  TempFolder folder;
  const auto file = folder.path() / "wide.png";
  convert_testing::write_picture(file, convert_testing::flat(400, 200, Rgb{250, 200, 0}), Format::png);
  // 2:1 fitted whole: 640 x 320, rows 80..399.
  const gif87a::Picture whole = convert::picture::make_show_picture(file, Fit::whole);
  // Row 20 lies in the black band above the picture and row 460 in the one below.
  EXPECT_EQ(colour_at(whole, 320, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(colour_at(whole, 320, 460), (Rgb{0, 0, 0}));
  EXPECT_TRUE(near(colour_at(whole, 320, 240), Rgb{250, 200, 0}, 4));
  EXPECT_TRUE(near(colour_at(whole, 5, 85), Rgb{250, 200, 0}, 4));
  // Filling scales by 480 / 200 = 2.4 to 960 x 480 and cuts 320 columns, so the rows that were
  // black above now carry the colour.
  const gif87a::Picture fill = convert::picture::make_show_picture(file, Fit::fill);
  EXPECT_TRUE(near(colour_at(fill, 320, 20), Rgb{250, 200, 0}, 4));
  EXPECT_TRUE(near(colour_at(fill, 639, 479), Rgb{250, 200, 0}, 4));

  // A tiny picture is enlarged at most four times, whole or filling:
  // 40 x 30 becomes 160 x 120 in the middle, columns 240..399.
  const auto tiny = folder.path() / "tiny.png";
  convert_testing::write_picture(tiny, convert_testing::flat(40, 30, Rgb{250, 200, 0}), Format::png);
  for (const Fit fit : {Fit::whole, Fit::fill}) {
    const gif87a::Picture p = convert::picture::make_show_picture(tiny, fit);
    // The enlarged picture covers columns 240 to 399 and rows 180 to 299. These two points are 2
    // pixels inside opposite corners; the two black ones are 3 pixels outside the left and bottom
    // edges.
    EXPECT_TRUE(near(colour_at(p, 242, 182), Rgb{250, 200, 0}, 4));
    EXPECT_TRUE(near(colour_at(p, 397, 297), Rgb{250, 200, 0}, 4));
    EXPECT_EQ(colour_at(p, 237, 240), (Rgb{0, 0, 0}));
    EXPECT_EQ(colour_at(p, 320, 302), (Rgb{0, 0, 0}));
  }
}

TEST(ShowPicture, TurnsAsTheExifOrientationSays) {
  TempFolder folder;
  const auto file = folder.path() / "turned.jpg";
  // Stored landscape, red left and blue right; shown turned clockwise, so
  // red on top and blue below, portrait.
  convert_testing::write_turned_jpeg(file, convert_testing::drawn(200, 100, [](int x, int) {
                                       return x < 100 ? Rgb{220, 20, 20} : Rgb{20, 20, 220};
                                     }));
  const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
  // Turned, the picture is 100 x 200 and is scaled by 2.4, so red covers rows 0 to 239 and blue
  // 240 to 479. A turn the other way would swap the two.
  EXPECT_TRUE(near(mean_around(gif, 320, 100), Rgb{220, 20, 20}, 20));
  EXPECT_TRUE(near(mean_around(gif, 320, 380), Rgb{20, 20, 220}, 20));
  // Portrait 1:2 fitted whole: 240 wide, black beside it.
  EXPECT_EQ(colour_at(gif, 100, 240), (Rgb{0, 0, 0}));
  // The picture spans columns 200 to 439. If the orientation were ignored it would be 640 wide and
  // cover both of these points.
  EXPECT_EQ(colour_at(gif, 540, 240), (Rgb{0, 0, 0}));
}

TEST(ShowPicture, ColoursComeThroughTheFilesProfile) {
  TempFolder folder;
  const auto file = folder.path() / "p3.png";
  const Rgb red{200, 30, 30};
  convert_testing::write_display_p3_png(file, red);
  // Stored as other numbers (the wider space's) ...
  const Rgb stored = convert_testing::stored_pixel(file, 10, 10);
  // Guards the test itself: were the stored numbers close to the sRGB ones, the check below would
  // pass even with the profile ignored.
  EXPECT_FALSE(near(stored, red, 8)) << int(stored.r) << " " << int(stored.g) << " " << int(stored.b);
  // ... and shown as the same red.
  const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
  EXPECT_TRUE(near(mean_around(gif, 320, 240), red, 4));
}

TEST(ShowPicture, ACmykPictureWithoutAProfileIsReadAsMadeForTheStandardPress) {
  TempFolder folder;
  for (const Rgb colour : {Rgb{200, 40, 40}, Rgb{180, 160, 150}, Rgb{90, 140, 90}}) {
    const auto file = folder.path() / "cmyk.jpg";
    // The file is separated through the very profile the maker is expected to assume, so the
    // colour survives the round trip only if the two agree. Each turn overwrites the same file.
    convert_testing::write_untagged_cmyk_jpeg(file, colour, convert::picture::standard_cmyk_profile());
    const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
    const Rgb seen = mean_around(gif, 320, 240);
    EXPECT_TRUE(near(seen, colour, 6)) << int(seen.r) << " " << int(seen.g) << " " << int(seen.b);
  }
}

TEST(ShowPicture, TransparentPartsBecomeBlack) {
  TempFolder folder;
  const auto file = folder.path() / "alpha.png";
  // Twice enlarged, the alpha edge at column 160 lands at 320, between the two points checked. The
  // hidden half is light grey too, so black there shows that the alpha was applied.
  convert_testing::write_picture(file, convert_testing::flat(320, 240, Rgb{240, 240, 240}), Format::alpha_png);
  const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
  EXPECT_TRUE(near(colour_at(gif, 100, 240), Rgb{240, 240, 240}, 4));
  EXPECT_EQ(colour_at(gif, 540, 240), (Rgb{0, 0, 0}));
}

TEST(ShowPicture, AHugePictureIsMadeToo) {
  TempFolder folder;
  const auto file = folder.path() / "huge.jpg";
  // 24 megapixels, well under the limit of 150. The picture itself fits as 640 x 427, so a height
  // of 480 means the black bands are included.
  convert_testing::write_large_jpeg(file, 6000, 4000);
  const gif87a::Picture gif = convert::picture::make_show_picture(file, Fit::whole);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
}

TEST(ShowPicture, RefusesWhatIsNoPictureWithItsReason) {
  TempFolder folder;
  convert_testing::write_picture(folder.path() / "whole.jpg", convert_testing::photo_like(400, 300), Format::jpeg);
  const std::string jpeg = folder.read("whole.jpg");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Covers no bytes at all, bytes of no known format, text under a picture's name, a real JPEG cut
  // in half and a PNG signature with nothing after it.
  const Case cases[] = {
      {"empty.jpg", ""},
      {"noise.jpg", std::string(3000, '\x5a')},
      {"text.png", "not a picture at all\n"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"header.png", std::string("\x89PNG\r\n\x1a\n", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder.write(c.name, c.bytes);
    try {
      (void)convert::picture::make_show_picture(file, Fit::whole);
      // Reached only if no exception came. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "made a picture of " << c.name;
    } catch (const convert::picture::PictureError& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
    }
  }
}

// A PNG's header (IHDR) made to declare another size, its CRC put right.
std::string with_declared_size(std::string png, std::uint32_t width, std::uint32_t height) {
  // After the 8-byte signature come the chunk's length and type, 4 bytes each, so the width starts
  // at byte 16 and the height at 20, highest byte first: 100000 is stored as 00 01 86 A0.
  for (int i = 0; i < 4; ++i) {
    png[static_cast<std::size_t>(16 + i)] = static_cast<char>(width >> (24 - 8 * i));
    png[static_cast<std::size_t>(20 + i)] = static_cast<char>(height >> (24 - 8 * i));
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  // The CRC covers the chunk's type and its 13 data bytes, 12 to 28, but not its length. With a
  // stale CRC the file could be refused as damaged rather than for its size.
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<std::uint8_t>(png[i]);
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only when a one is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[static_cast<std::size_t>(29 + i)] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// A few bytes may declare billions of pixels: refused from the header, at
// once; a picture under the limit is read (here it fails as damaged, which
// it is), and a damaged one says so in the user's words before the
// library's.
TEST(ShowPicture, APictureOverThePixelLimitIsRefusedFromItsHeaderAndADamagedOneSaysSo) {
  TempFolder folder;
  const auto small = folder.path() / "small.png";
  convert_testing::write_picture(small, convert_testing::photo_like(64, 64), Format::png);
  const std::string png = testing_support::read_file(small);
  struct Case {
    std::string name, bytes, says;
  };
  // 150001 x 1000 is just 1000 pixels over the limit, while 12000 x 12000 is 144 megapixels and
  // passes it, then fails because the data is only enough for 64 x 64.
  for (const Case& c :
       {Case{"huge.png", with_declared_size(png, 100000, 100000),
             "100000 x 100000 pixels (10000 megapixels), more than the 150 megapixels the maker takes"},
        Case{"wide.png", with_declared_size(png, 150001, 1000), "more than the 150 megapixels"},
        Case{"under.png", with_declared_size(png, 12000, 12000), "cannot read this PNG: it is cut off or damaged ("},
        Case{"cut.png", png.substr(0, png.size() / 2), "cannot read this PNG: it is cut off or damaged ("}}) {
    SCOPED_TRACE(c.name);
    const auto file = folder.write(c.name, c.bytes);
    try {
      (void)convert::picture::make_show_picture(file, Fit::whole);
      ADD_FAILURE() << "made a picture of " << c.name;
    } catch (const convert::picture::PictureError& error) {
      // Looks for a part of the message only; the damaged cases end at the bracket, where the
      // library's own words begin.
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

TEST(TitlePicture, FitsBesideTheTitleLinesWithTheStandardColoursFirst) {
  TempFolder folder;
  struct Case {
    int width, height, want_width, want_height;
  };
  // The picture must fit in 190 x 160. 1000 x 500 is held by the width: 0.19 gives 190 x 95. 300 x
  // 900 is held by the height: 53.3 rounds to 53. 100 x 80 is enlarged by 1.9.
  for (const Case c : {Case{1000, 500, 190, 95}, Case{300, 900, 53, 160}, Case{100, 80, 190, 152}}) {
    SCOPED_TRACE(c.width);
    const auto file = folder.path() / "photo.png";
    convert_testing::write_picture(file, convert_testing::photo_like(c.width, c.height), Format::png);
    const gif87a::Picture title = convert::picture::make_title_picture(file);
    EXPECT_EQ(title.width, c.want_width);
    EXPECT_EQ(title.height, c.want_height);
    // The loop below indexes the palette directly, so a short one must stop the test here.
    ASSERT_EQ(title.palette.size(), 768u);
    const auto& standard = convert::picture::standard_colours();
    for (std::size_t i = 0; i < standard.size(); ++i)
      EXPECT_EQ((Rgb{title.palette[i * 3], title.palette[i * 3 + 1], title.palette[i * 3 + 2]}), standard[i]);
    // The picture may use only entries from 16 up, which keeps it apart from the standard colours.
    // The assertion stops at the first bad pixel instead of reporting thousands.
    for (std::uint8_t p : title.pixels) ASSERT_GE(p, 16);
  }
}

}  // namespace
