// The GIF87a reader on pictures that the writer made: what it gives of a
// good one, and how far it gets in one it refuses.
#include "format/gif87a/gif_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/gif87a/gif87a.h"

namespace {

using gif87a::GifReader;
using gif87a::ReadResult;
using Bytes = std::vector<std::uint8_t>;

// A picture whose colour k is (k, 255 - k, 2k) and whose pixel (x, y) is
// (x + 3y) modulo the colours.
gif87a::Picture picture(int width, int height, int bits) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = bits;
  for (int k = 0; k < 1 << bits; ++k) {
    for (int c : {k, 255 - k, 2 * k}) p.palette.push_back(static_cast<std::uint8_t>(c));
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back(static_cast<std::uint8_t>((x + 3 * y) % (1 << bits)));
  }
  return p;
}

// The bytes as a stream, counting what was taken of them.
struct Stream {
  Bytes bytes;
  std::size_t at = 0;
  GifReader::ReadBytes reader() {
    return [this](std::span<std::uint8_t> out) {
      const std::size_t n = std::min(out.size(), bytes.size() - at);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
      at += n;
      return n;
    };
  }
};

TEST(GifReader, GivesTheWritersPictureBackRowByRow) {
  const gif87a::Picture p = picture(19, 7, 5);
  Stream stream{gif87a::encode(p)};
  GifReader reader(stream.reader());
  ASSERT_EQ(reader.open(), ReadResult::good);
  EXPECT_EQ(reader.colours(), 32);
  EXPECT_EQ(Bytes(reader.colour_map().begin(), reader.colour_map().end()), p.palette);
  EXPECT_EQ(reader.width(), 19);
  EXPECT_EQ(reader.height(), 7);
  Bytes pixels;
  int next_row = 0;
  EXPECT_EQ(reader.decode_rows(100,
                               [&](int y, std::span<const std::uint8_t> row) {
                                 EXPECT_EQ(y, next_row++);
                                 pixels.insert(pixels.end(), row.begin(), row.end());
                               }),
            ReadResult::good);
  EXPECT_EQ(pixels, p.pixels) << "as many rows as the picture has, however many are wanted";
}

TEST(GifReader, RowsNotWantedAreNeitherDecodedNorRead) {
  // A picture large enough that its last rows lie well past what giflib
  // takes ahead of the row it decodes.
  const gif87a::Picture p = picture(400, 300, 8);
  Stream stream{gif87a::encode(p)};
  GifReader reader(stream.reader());
  ASSERT_EQ(reader.open(), ReadResult::good);
  int rows = 0;
  EXPECT_EQ(reader.decode_rows(10, [&](int, std::span<const std::uint8_t>) { ++rows; }), ReadResult::good);
  EXPECT_EQ(rows, 10);
  EXPECT_LT(stream.at, stream.bytes.size() / 2);
}

Bytes with_byte(Bytes b, std::size_t at, std::uint8_t value) {
  b.at(at) = value;
  return b;
}

Bytes cut(Bytes b, std::size_t length) {
  b.resize(length);
  return b;
}

TEST(GifReader, SaysHowFarItGotInAPictureItRefuses) {
  const Bytes good = gif87a::encode(picture(20, 10, 4));
  gif87a::Picture interlaced = picture(20, 10, 4), local = picture(20, 10, 4);
  interlaced.interlaced = true;
  local.local_map = true;
  struct Case {
    const char* what;
    Bytes bytes;
    ReadResult result;
    bool colour_map, size;  // read before it stopped
  };
  const Case cases[] = {
      {"GIF89a", gif87a::with_version(good, "GIF89a"), ReadResult::not_gif87a, false, false},
      {"three bytes", cut(good, 3), ReadResult::not_gif87a, false, false},
      {"cut inside the header", cut(good, 11), ReadResult::broken, false, false},
      {"a thirteenth byte not zero", with_byte(good, 12, 1), ReadResult::broken, false, false},
      {"cut inside the colour map", cut(good, 13 + 20), ReadResult::broken, false, false},
      {"nothing after the colour map", cut(good, 13 + 48), ReadResult::broken, true, false},
      {"interlaced", gif87a::encode(interlaced), ReadResult::interlaced, true, true},
      {"only a local colour map", gif87a::encode(local), ReadResult::no_global_map, false, false},
  };
  for (const Case& c : cases) {
    Stream stream{c.bytes};
    GifReader reader(stream.reader());
    EXPECT_EQ(reader.open(), c.result) << c.what;
    EXPECT_EQ(reader.has_colour_map(), c.colour_map) << c.what;
    EXPECT_EQ(reader.has_size(), c.size) << c.what;
  }
}

TEST(GifReader, APictureCutInsideItsPixelsBreaksOffThere) {
  const gif87a::Picture p = picture(64, 64, 8);
  Bytes bytes = gif87a::encode(p);
  Stream stream{cut(bytes, bytes.size() / 2)};
  GifReader reader(stream.reader());
  ASSERT_EQ(reader.open(), ReadResult::good);
  int rows = 0;
  EXPECT_EQ(reader.decode_rows(64, [&](int, std::span<const std::uint8_t>) { ++rows; }), ReadResult::broken);
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, 64);
}

}  // namespace
