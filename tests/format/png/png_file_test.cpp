#include "format/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/image_compare.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

TEST(PngFile, APictureReadsBackPixelForPixel) {
  TempFolder tmp;
  // Three columns and two rows, every byte different, so a row or a
  // component out of place shows.
  std::vector<std::uint8_t> rgb(3 * 2 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 13 + 7);
  std::string error;
  ASSERT_TRUE(png::write_file(tmp.path() / "p.png", {3, 2, rgb}, error)) << error;
  // The header's bit depth and colour type: 8-bit RGB, no alpha.
  const std::string file = tmp.read("p.png");
  ASSERT_GT(file.size(), 26u);
  EXPECT_EQ(file.substr(12, 4), "IHDR");
  EXPECT_EQ(file[24], 8);
  EXPECT_EQ(file[25], 2);
  const auto back = testing_support::read_png(tmp.path() / "p.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgb, rgb);
}

TEST(PngFile, FailuresSayWhyAndLeaveNoPictureBehind) {
  TempFolder tmp;
  const std::vector<std::uint8_t> six(6, 0x80);
  struct Case {
    const char* what;
    std::filesystem::path file;
    int width, height;
    std::string said;  // in the error
    bool file_made;
  };
  const Case cases[] = {
      {"too few bytes for its size", tmp.path() / "short.png", 2, 2, "6 bytes are no 2x2 RGB picture", false},
      {"too many bytes for its size", tmp.path() / "long.png", 1, 1, "6 bytes are no 1x1 RGB picture", false},
      {"no size at all", tmp.path() / "empty.png", 0, 2, "6 bytes are no 0x2 RGB picture", false},
      {"a folder that is not there", tmp.path() / "none" / "p.png", 2, 1, "cannot create", false},
      {"a device that takes nothing", "/dev/full", 2, 1, "cannot write /dev/full: No space left on device", true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(png::write_file(c.file, {c.width, c.height, six}, error)) << c.what;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    if (!c.file_made) {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.what;
    }
  }
}

}  // namespace
