#include "format/gif87a/gif87a.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

struct MemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

int read_memory(GifFileType* gif, GifByteType* into, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->at;
  const std::size_t n = std::min(left, static_cast<std::size_t>(length));
  std::memcpy(into, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

gif87a::Picture sample(int width, int height, int bits) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = bits;
  const int colours = 1 << bits;
  for (int i = 0; i < colours; ++i) {
    p.palette.push_back(static_cast<std::uint8_t>(i * 7));
    p.palette.push_back(static_cast<std::uint8_t>(255 - i));
    p.palette.push_back(static_cast<std::uint8_t>(i * 3 + 1));
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(static_cast<std::uint8_t>((x * 3 + y * 5) % colours));
  return p;
}

struct Case {
  const char* name;
  int width, height, bits;
  bool interlaced, local_map;
  int left, top;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Gif87aRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(Gif87aRoundTrip, DecodesBackToTheSamePicture) {
  const Case c = GetParam();
  gif87a::Picture p = sample(c.width, c.height, c.bits);
  p.interlaced = c.interlaced;
  p.local_map = c.local_map;
  p.left = c.left;
  p.top = c.top;
  const std::vector<std::uint8_t> bytes = gif87a::encode(p);
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");

  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 1);
  const SavedImage& image = gif->SavedImages[0];
  EXPECT_EQ(image.ImageDesc.Width, c.width);
  EXPECT_EQ(image.ImageDesc.Height, c.height);
  EXPECT_EQ(image.ImageDesc.Left, c.left);
  EXPECT_EQ(image.ImageDesc.Top, c.top);
  EXPECT_EQ(image.ImageDesc.Interlace, c.interlaced);
  const ColorMapObject* map = c.local_map ? image.ImageDesc.ColorMap : gif->SColorMap;
  EXPECT_EQ(c.local_map ? gif->SColorMap : image.ImageDesc.ColorMap, nullptr);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->ColorCount, 1 << c.bits);
  for (int i = 0; i < map->ColorCount; ++i) {
    const auto at = static_cast<std::size_t>(i) * 3;
    EXPECT_EQ(map->Colors[i].Red, p.palette[at]);
    EXPECT_EQ(map->Colors[i].Green, p.palette[at + 1]);
    EXPECT_EQ(map->Colors[i].Blue, p.palette[at + 2]);
  }
  const std::vector<std::uint8_t> decoded(image.RasterBits, image.RasterBits + c.width * c.height);
  EXPECT_EQ(decoded, p.pixels);
  DGifCloseFile(gif, &error);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Gif87aRoundTrip,
    testing::Values(Case{"full", 64, 48, 8, false, false, 0, 0}, Case{"sixteen_colours", 33, 17, 4, false, false, 0, 0},
                    Case{"two_colours", 9, 5, 1, false, false, 0, 0}, Case{"interlaced", 20, 21, 8, true, false, 0, 0},
                    Case{"local_map", 16, 16, 8, false, true, 0, 0}, Case{"offset", 10, 12, 8, false, false, 5, 3}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Gif87a, HeaderHasTheLogicalScreenAndGlobalMapFlag) {
  gif87a::Picture p = sample(300, 200, 8);
  const std::vector<std::uint8_t> bytes = gif87a::encode(p);
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(bytes[6] | bytes[7] << 8, 300);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 200);
  EXPECT_EQ(bytes[10] & 0x80, 0x80);  // global colour map present
  EXPECT_EQ(bytes[10] & 0x07, 7);     // 2^(7+1) entries
  EXPECT_EQ(bytes.back(), 0x3B);      // trailer
}

TEST(Gif87a, RefusesPixelsThatDoNotFillThePicture) {
  gif87a::Picture p = sample(8, 8, 8);
  p.pixels.pop_back();
  EXPECT_TRUE(gif87a::encode(p).empty());
}

TEST(Gif87a, WithVersionPatchesOnlyTheSignature) {
  const std::vector<std::uint8_t> bytes = gif87a::encode(sample(4, 4, 2));
  const std::vector<std::uint8_t> patched = gif87a::with_version(bytes, "GIF89a");
  ASSERT_EQ(patched.size(), bytes.size());
  EXPECT_EQ(std::string(patched.begin(), patched.begin() + 6), "GIF89a");
  EXPECT_TRUE(std::equal(bytes.begin() + 6, bytes.end(), patched.begin() + 6));
}

TEST(Gif87a, WriteFileStoresTheEncodedBytes) {
  testing_support::TempFolder folder;
  const gif87a::Picture p = sample(12, 7, 8);
  ASSERT_TRUE(gif87a::write_file(folder.path() / "PIC.GIF", p));
  const std::vector<std::uint8_t> expected = gif87a::encode(p);
  EXPECT_EQ(folder.read("PIC.GIF"), std::string(expected.begin(), expected.end()));
}

}  // namespace
