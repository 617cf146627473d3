/*
 * Makes GIF test pictures, alters their bytes and reads files back through giflib, so that tests
 * can compare two decoders. A picture is built in memory, encoded by gif87a::encode, and may then
 * be changed at offsets counted from its image descriptor. ImageMagick, run through the shell,
 * supplies files from another encoder; tests ask first whether it is there.
 */
#include "gif_fixtures.h"

#include <gif_lib.h>

#include <cstdlib>

namespace svga_test {

gif87a::Picture patterned_picture(int width, int height, int colour_bits) {
  gif87a::Picture p;
  p.width = width;
  p.height = height;
  p.colour_bits = colour_bits;
  const int colours = 1 << colour_bits;
  for (int k = 0; k < colours; ++k) {
    p.palette.push_back(static_cast<std::uint8_t>(k));
    p.palette.push_back(static_cast<std::uint8_t>(255 - k));
    p.palette.push_back(static_cast<std::uint8_t>(k / 2));
  }
  p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((x * 7 + y * 13) % colours);
    }
  }
  return p;
}

std::size_t image_descriptor_at(const std::vector<std::uint8_t>& gif) {
  std::size_t at = 13;
  // Bit 0x80 of byte 10 says that a global map follows the 13 header bytes, and the low three bits
  // n give its size, 3 * 2^(n + 1) bytes. For 16 colours n is 3, the map 48 bytes and the result
  // 61.
  if (gif[10] & 0x80) at += 3u << ((gif[10] & 7) + 1);
  return at;
}

std::vector<std::uint8_t> with_local_map(std::vector<std::uint8_t> gif) {
  const std::size_t desc = image_descriptor_at(gif);
  const int bits = gif[10] & 7;
  // Byte 9 of the descriptor holds the local map's flag and size. The map goes right behind the
  // 10-byte descriptor, ahead of the image data.
  gif[desc + 9] = static_cast<std::uint8_t>(gif[desc + 9] | 0x80 | bits);
  const std::vector<std::uint8_t> map(3u << (bits + 1), 0x11);
  gif.insert(gif.begin() + static_cast<std::ptrdiff_t>(desc + 10), map.begin(), map.end());
  return gif;
}

Decoded decode_independently(const std::filesystem::path& file) {
  Decoded d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (!gif) return d;
  // A file that opens but does not decode leaves the result empty and is still closed below.
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
    const SavedImage& image = gif->SavedImages[0];
    d.width = image.ImageDesc.Width;
    d.height = image.ImageDesc.Height;
    d.pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::ptrdiff_t>(d.width) * d.height);
  }
  DGifCloseFile(gif, &error);
  return d;
}

bool have_convert() { return std::system("convert -version > /dev/null 2>&1") == 0; }

bool convert_to_gif87(const std::string& arguments, const std::filesystem::path& out) {
  // The arguments stay unquoted so that the shell splits them into options. The GIF87 prefix fixes
  // the version whatever the file's name suggests.
  const std::string command = "convert " + arguments + " GIF87:'" + out.string() + "' > /dev/null 2>&1";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

}  // namespace svga_test
