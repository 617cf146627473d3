#include "format/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

TEST(PngFile, APictureIsWrittenIn8BitRgbOrRgbaAndReadsBackPixelForPixel) {
  for (const bool alpha : {false, true}) {
    TempFolder tmp;
    // Three columns and two rows, every byte different, so that a row or a
    // component out of place shows.
    std::vector<std::uint8_t> pixels(3 * 2 * (alpha ? 4 : 3));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13 + 7);
    std::string error;
    ASSERT_TRUE(
        png::write_file(tmp.path() / "p.png", {.width = 3, .height = 2, .pixels = pixels, .alpha = alpha}, error))
        << error;
    // The header: 3 x 2, bit depth 8, colour type RGB (2) or RGBA (6).
    const std::string file = tmp.read("p.png");
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file.substr(12, 4), "IHDR");
    EXPECT_EQ(file.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));
    EXPECT_EQ(file[24], 8);
    EXPECT_EQ(file[25], alpha ? 6 : 2);
    const auto back = png::read_file(tmp.path() / "p.png", alpha, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, pixels) << (alpha ? "RGBA" : "RGB");
  }
}

TEST(PngFile, FailuresSayWhyAndLeaveNoPictureBehind) {
  TempFolder tmp;
  const std::vector<std::uint8_t> six(6, 0x80);
  struct Case {
    const char* what;
    std::filesystem::path file;
    int width, height;
    bool alpha;
    std::string said;  // in the error
    bool file_made;
  };
  const Case cases[] = {
      {"too few bytes for its size", tmp.path() / "short.png", 2, 2, false, "6 bytes are no 2x2 RGB picture", false},
      {"too many bytes for its size", tmp.path() / "long.png", 1, 1, false, "6 bytes are no 1x1 RGB picture", false},
      {"RGB bytes for RGBA", tmp.path() / "rgba.png", 2, 1, true, "6 bytes are no 2x1 RGBA picture", false},
      {"no size at all", tmp.path() / "empty.png", 0, 2, false, "6 bytes are no 0x2 RGB picture", false},
      {"a folder that is not there", tmp.path() / "none" / "p.png", 2, 1, false, "cannot create", false},
      {"a device that takes nothing", "/dev/full", 2, 1, false, "cannot write /dev/full: No space left on device",
       true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(
        png::write_file(c.file, {.width = c.width, .height = c.height, .pixels = six, .alpha = c.alpha}, error))
        << c.what;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    if (!c.file_made) {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.what;
    }
  }
}

// What libpng cannot read as a PNG is refused with the file's name and why.
TEST(PngFile, WhatIsNoPngIsNotReadAsOne) {
  TempFolder tmp;
  tmp.write("text.png", std::string("hello, no picture"));
  for (const char* name : {"text.png", "missing.png"}) {
    std::string error;
    EXPECT_FALSE(png::read_file(tmp.path() / name, false, error)) << name;
    EXPECT_NE(error.find(std::string("cannot read ") + (tmp.path() / name).string() + ": "), std::string::npos)
        << error;
  }
}

}  // namespace
